// The designer on the headless host, working on a copy of the demo's resource
// file in a folder of the test's own, with keys pressed and events pumped.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DesignerApp.h"
#include "support/DeviceSession.h"
#include "support/ScriptedApplication.h"
#include "support/TestFolder.h"
#include <quillview/devices/host/HeadlessHost.h>

namespace qv::test {

class DesignerTestKit : public ::testing::Test {
protected:
  // `prefix` names the test's folder.
  explicit DesignerTestKit(const std::string& prefix)
      : session_(80, 25, DeviceSession::Start::LayerOnly) {
    registerDesignerTypes();
    path_ = testFolder(prefix) + "/QVRDEMO.REZ";
    std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/rezgen/QVRDEMO.REZ", path_,
                               std::filesystem::copy_options::overwrite_existing);
    app = makeApplication<Scripted<DesignerApp>>();
    std::string error;
    EXPECT_TRUE(app->openFile(path_, error)) << error;
  }
  ~DesignerTestKit() override { app->destroy(); }

  HeadlessHost& host() { return session_.host(); }
  // Fetches events, the clock moving while idle, until `passes` idle passes
  // went by after the last event.
  void pump(int passes = 6) {
    app->idlePasses = 0;
    while (app->idlePasses < passes) {
      Event e;
      app->fetchEvent(e);
      if (e.what != NoEvent) {
        app->onEvent(e);
      }
    }
  }
  void key(uint16_t code, uint8_t shift = 0) {
    host().pressKey(code, shift);
    pump();
  }

  Scripted<DesignerApp>* app = nullptr;
  std::string path_;

private:
  DeviceSession session_;
};

} // namespace qv::test
