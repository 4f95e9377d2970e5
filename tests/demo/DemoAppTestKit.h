// The demo application on the headless host, with the resources of the built
// program (the block appended to qvdemo) and its help file beside it. Each test
// runs in a folder of its own, so desktop files never meet. A modal run reaches
// `atIdle` at every idle pass, where a test reads the screen and ends the run
// with a key; a run that starves for input is ended with Esc and counted.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemoApp.h"
#include "FileViewer.h"
#include "Puzzle.h"
#include "support/DeviceSession.h"
#include "support/ScriptedApplication.h"
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/views/Window.h>

namespace qv::test {

inline const std::string BuiltProgram = std::string(QV_BINARY_DIR) + "/demo/qvdemo";

// A run that starves for input is left with Esc, as a user would leave it.
class TestDemoApp : public test::Scripted<DemoApp> {
public:
  TestDemoApp() { idleLimit = 300; }

protected:
  void starved() override { static_cast<HeadlessHost*>(host())->pressKey(KbEsc); }
};

// The whole screen as one text, rows joined by line ends.
inline std::string screenString() {
  std::string all;
  for (const std::string& row : screenText()) {
    all += row;
    all += '\n';
  }
  return all;
}

// The texts of the running modal view (a message box), joined: its words as
// written, whatever the box's width did to them (a long path wraps mid-name).
inline std::string modalText() {
  std::string all;
  if (auto* g = dynamic_cast<Group*>(modalTopView)) {
    g->forEachSubview([&](View* p) {
      if (auto* t = dynamic_cast<StaticText*>(p)) {
        all += t->getText();
        all += '\n';
      }
    });
  }
  return all;
}

class DemoAppTest : public ::testing::Test {
protected:
  explicit DemoAppTest(uint16_t width = 80, uint16_t height = 25, uint8_t mode = 3)
      : width_(width), height_(height), mode_(mode) {}

  void SetUp() override {
    if (!std::filesystem::exists(BuiltProgram)) {
      GTEST_SKIP() << BuiltProgram << " is not built (its resources are needed)";
    }
    const char* tmp = std::getenv("QV_TEST_TMP");
    folder_ = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
              ("demoapp-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);

    session_ = std::make_unique<test::DeviceSession>(width_, height_,
                                                     test::DeviceSession::Start::LayerOnly, mode_);
    exeFileName = BuiltProgram;
    registerDemoTypes();
    std::string message;
    ASSERT_TRUE(openDemoResources(exeFileName, message)) << message;
    puzzleSeed = 1234;
    app = makeApplication<TestDemoApp>();
    app->insertGadgets();
  }

  void TearDown() override {
    if (app != nullptr) {
      EXPECT_EQ(app->starvedRuns, 0) << "a modal run ran out of scripted input";
      app->destroy();
      app = nullptr;
    }
    closeDemoResources();
    puzzleSeed.reset();
    session_.reset();
    if (!previous_.empty()) {
      std::filesystem::current_path(previous_);
      std::filesystem::remove_all(folder_);
    }
  }

  HeadlessHost& host() { return session_->host(); }

  void command(uint16_t cmd) {
    Event e;
    e.what = CommandEvent;
    e.message.command = cmd;
    e.message.infoPtr = nullptr;
    app->onEvent(e);
  }

  // Runs `cmd`; at its first idle pass the screen is taken and `key` pressed.
  std::string screenDuring(uint16_t cmd, uint16_t key = KbEsc) {
    std::string shot;
    app->atIdle = [&] {
      shot = screenString();
      app->atIdle = nullptr;
      host().pressKey(key);
    };
    command(cmd);
    app->atIdle = nullptr;
    return shot;
  }

  // Fetches and handles events as the main loop does until `done` says so (at most
  // `limit` rounds).
  void runUntil(const std::function<bool()>& done, int limit = 400) {
    for (int i = 0; i < limit && !done(); ++i) {
      Event e;
      app->fetchEvent(e);
      if (e.what != NoEvent) {
        app->onEvent(e);
      }
    }
  }

  // A text file in the test's folder; answers its full path.
  std::string writeFile(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
    return (folder_ / name).string();
  }

  std::vector<View*> desktopWindows() const {
    std::vector<View*> windows;
    theDesktop->forEachSubview([&](View* p) {
      if (p != theDesktop->last) {
        windows.push_back(p);
      }
    });
    return windows;
  }

  static std::string titleOf(View* v) {
    auto* w = dynamic_cast<Window*>(v);
    return w != nullptr ? w->title : std::string();
  }

  // The file a viewer window shows ("" for another window); its title may be cut.
  static std::string viewedFile(View* v) {
    std::string name;
    if (auto* g = dynamic_cast<Group*>(v)) {
      g->forEachSubview([&](View* p) {
        if (auto* viewer = dynamic_cast<FileViewer*>(p)) {
          name = viewer->fileName;
        }
      });
    }
    return name;
  }

  TestDemoApp* app = nullptr;
  std::filesystem::path folder_;

private:
  uint16_t width_, height_;
  uint8_t mode_;
  std::filesystem::path previous_;
  std::unique_ptr<test::DeviceSession> session_;
};

} // namespace qv::test
