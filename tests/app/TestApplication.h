// A small application for the application and menu tests: a desktop, a menu
// bar with "File" and "Window" menus, and a status line with two definitions.
// Tests drive it with a script: each idle pass runs the next step (a step may
// look at the screen and queue input); with the script done the application quits.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>

namespace qv::test {

constexpr uint16_t OpenCmd = 100;
constexpr uint16_t SaveCmd = 101; // disabled at start
constexpr uint16_t TileCmd = 102;
constexpr uint16_t CascadeCmd = 103;
constexpr uint16_t HiddenCmd = 110;
constexpr uint16_t HelpOneCmd = 111;
constexpr uint16_t EditorHelpContext = 150;

class TestApplication : public Application {
public:
  using Step = std::function<void()>;

  void createMenuBar() override {
    Rect r = extent();
    r.b.y = static_cast<int16_t>(r.a.y + 1);
    theMenuBar = new MenuBar(
        r, makeMenu(makeSubMenu(
               "~F~ile", 0,
               makeMenu(
                   makeMenuItem("~O~pen", "F3", KbF3, OpenCmd, 1001,
                                makeMenuItem("~S~ave", "F2", KbF2, SaveCmd, 1002,
                                             makeSeparator(makeMenuItem("E~x~it", "Alt-X", KbAltX,
                                                                        QuitCmd, 1003, nullptr))))),
               makeSubMenu(
                   "~W~indow", 0,
                   makeMenu(makeMenuItem("~T~ile", "", 0, TileCmd, 0,
                                         makeMenuItem("~C~ascade", "", 0, CascadeCmd, 0, nullptr))),
                   nullptr))));
  }

  void createStatusLine() override {
    Rect r = extent();
    r.a.y = static_cast<int16_t>(r.b.y - 1);
    theStatusLine = new StatusLine(
        r, makeStatusRange(
               0, 99,
               makeStatusEntry("~Alt-X~ Exit", KbAltX, QuitCmd,
                               makeStatusEntry("~F10~ Menu", KbF10, MenuCmd,
                                               makeStatusEntry("", KbF5, HiddenCmd, nullptr))),
               makeStatusRange(100, 199, makeStatusEntry("~F1~ Help", KbF1, HelpOneCmd, nullptr),
                               nullptr)));
  }

  void onIdle() override {
    Application::onIdle();
    ++idlePasses;
    if (!script.empty()) {
      Step step = std::move(script.front());
      script.pop_front();
      step();
    } else if (idlePasses < 1000) {
      Event quit;
      quit.what = CommandEvent;
      quit.message.command = QuitCmd;
      postEvent(quit);
    } else {
      // A test whose menus never close must still end.
      endState = QuitCmd;
    }
  }

  void onEvent(Event& e) override {
    if (e.what == CommandEvent && e.message.command != QuitCmd) {
      commands.push_back(e.message.command);
    }
    Application::onEvent(e);
  }

  std::deque<Step> script;
  std::vector<uint16_t> commands;
  int idlePasses = 0;
};

// An application session on a headless screen: the device layer is started
// and the application starts the rest.
class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override { start(80, 25, Colour80); }
  void TearDown() override { stop(); }

  template <class App = TestApplication> void start(uint16_t width, uint16_t height, uint8_t mode) {
    stop();
    session_ =
        std::make_unique<DeviceSession>(width, height, DeviceSession::Start::LayerOnly, mode);
    View::replaceCommands(initialCommands());
    View::forbidCommand(SaveCmd);
    commandSetChanged = false;
    pendingEvent = Event();
    app = makeApplication<App>();
  }
  void stop() {
    if (app != nullptr) {
      app->destroy();
      app = nullptr;
    }
    session_.reset();
  }

  HeadlessHost& host() { return session_->host(); }
  // Runs the application loop with the steps, one per idle pass, then quits.
  void run(std::initializer_list<TestApplication::Step> steps) {
    for (auto& s : steps) {
      app->script.push_back(s);
    }
    app->runApplication();
  }
  void key(uint16_t code) { host().pressKey(code); }
  // A press and a release at cell (x, y).
  void click(int x, int y) {
    host().mouseNow(LeftButton, static_cast<int16_t>(x), static_cast<int16_t>(y));
    host().mouseNow(0, static_cast<int16_t>(x), static_cast<int16_t>(y));
  }

  TestApplication* app = nullptr;

private:
  std::unique_ptr<DeviceSession> session_;
};

} // namespace qv::test
