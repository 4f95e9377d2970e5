// A real application on the headless host for the dialog tests. Its idle pass
// moves the clock one tick (so scripted mouse reports arrive), runs the test's
// `atIdle` step (which may look at the screen and queue more input), and ends a
// run that starves for input with CancelCmd instead of spinning for ever.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include "support/ScriptedApplication.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/host/Host.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {

// The stream types the stored-form tests load, registered once per test program.
inline void registerStreamTypes() {
  static const bool registered = [] {
    registerCollections();
    registerViews();
    registerDialogs();
    return true;
  }();
  (void)registered;
}

class TestApplication : public ScriptedApplication {};

class DialogTest : public ::testing::Test {
protected:
  DialogTest() : session_(80, 25, DeviceSession::Start::LayerOnly) {
    app = makeApplication<TestApplication>();
  }
  ~DialogTest() override {
    EXPECT_EQ(app->starvedRuns, 0) << "a modal run ran out of scripted input";
    app->destroy();
  }

  HeadlessHost& host() { return session_.host(); }

  // Routes one event through the application as the main loop would.
  void send(Event e) { app->onEvent(e); }
  void sendKey(uint16_t keyCode) {
    Event e;
    e.what = KeyPress;
    e.keyCode = keyCode;
    send(e);
  }
  // A click (press, then release one tick later) at screen cell (x, y) from tick `at`.
  void click(uint16_t at, int x, int y, uint8_t buttons = LeftButton) {
    host().mouseTo(at, buttons, static_cast<int16_t>(x), static_cast<int16_t>(y));
    host().mouseTo(static_cast<uint16_t>(at + 1), 0, static_cast<int16_t>(x),
                   static_cast<int16_t>(y));
  }
  uint16_t now() { return host().tickTime(); }
  // Fetches events (the clock moving on while idle) until a mouse press, and routes
  // that press through the application; the view it reaches follows the rest itself.
  void routeNextPress() {
    Event e;
    do {
      app->fetchEvent(e);
    } while (e.what != MousePress);
    app->onEvent(e);
  }

  TestApplication* app = nullptr;

private:
  DeviceSession session_;
};

// Attributes of the colour palette the dialog controls map to.
inline const AttributeLegend dialogLegend = {
    {'b', 0x7F}, // dialog background
    {'g', 0x20}, // button normal
    {'d', 0x2B}, // button default
    {'s', 0x2F}, // button selected
    {'x', 0x78}, // button disabled
    {'h', 0x2E}, // button shortcut
    {'w', 0x70}, // button shadow, static text, label normal
    {'c', 0x30}, // cluster normal
    {'C', 0x3F}, // cluster selected
    {'k', 0x3E}, // cluster shortcut
    {'i', 0x1F}, // input normal
    {'I', 0x2F}, // input selected
    {'a', 0x1A}, // input arrow
};

} // namespace qv::test
