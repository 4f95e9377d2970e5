// A real application on the headless host for the form tests. Message boxes
// run modally on its desktop: each idle pass inside one records what the box
// says and answers it with the next scripted command, so a test sees every box
// a form showed and chooses the user's reply. A box nobody scripted an answer
// for is cancelled and counted as unexpected.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/DeviceSession.h"
#include "support/ScriptedApplication.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/StaticText.h>

namespace qv::test {

// What a message box showed: its title, its text and its buttons' captions.
struct ShownBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
};

class FormApplication : public test::ScriptedApplication {
public:
  FormApplication() {
    idleLimit = 1000;
    atIdle = [this] { answerBox(); };
  }
  void fetchEvent(Event& e) override {
    ScriptedApplication::fetchEvent(e);
    if (e.what != NoEvent) {
      // The answer arrived: a later box may reuse the same memory.
      answered_ = nullptr;
    }
  }
  void reportLowMemory() override { ++lowMemoryReports; }

  std::deque<uint16_t> answers;
  std::vector<ShownBox> boxes;
  int unexpectedBoxes = 0;
  int lowMemoryReports = 0;

protected:
  // A run that starves for input waited for a box nobody showed.
  void starved() override {
    ++unexpectedBoxes;
    ScriptedApplication::starved();
  }

private:
  void answerBox() {
    auto* box = dynamic_cast<Dialog*>(modalTopView);
    if (box == nullptr || answered_ == box) {
      return;
    }
    answered_ = box;
    ShownBox shown;
    shown.title = box->title;
    box->forEachSubview([&](View* v) {
      if (auto* t = dynamic_cast<StaticText*>(v)) {
        shown.text = t->text;
      } else if (auto* b = dynamic_cast<Button*>(v)) {
        shown.buttons.insert(shown.buttons.begin(), b->title);
      }
    });
    boxes.push_back(shown);
    Event e;
    e.what = CommandEvent;
    if (answers.empty()) {
      ++unexpectedBoxes;
      e.message.command = CancelCmd;
    } else {
      e.message.command = answers.front();
      answers.pop_front();
    }
    postEvent(e);
  }

  const Dialog* answered_ = nullptr;
};

class FormTest : public ::testing::Test {
protected:
  FormTest() : session_(80, 25, test::DeviceSession::Start::LayerOnly) {
    app = makeApplication<FormApplication>();
  }
  ~FormTest() override {
    EXPECT_EQ(app->unexpectedBoxes, 0) << "a message box came up that the test did not expect";
    app->destroy();
  }

  // Routes one event to `v` as its owner would.
  static void send(View* v, uint16_t what, uint16_t command, void* info = nullptr) {
    Event e;
    e.what = what;
    e.message.command = command;
    e.message.infoPtr = info;
    v->onEvent(e);
  }
  static void sendKey(View* v, uint16_t keyCode) {
    Event e;
    e.what = KeyPress;
    e.keyCode = keyCode;
    v->onEvent(e);
  }
  // Whether `v` is still one of the desktop's windows.
  static bool onDesktop(const View* v) {
    bool found = false;
    theDesktop->forEachSubview([&](View* p) { found = found || p == v; });
    return found;
  }

  FormApplication* app = nullptr;

private:
  test::DeviceSession session_;
};

// A folder of this test process's own under the test temporary folder.
inline std::string processFolder(const std::string& name) {
  const char* base = std::getenv("QV_TEST_TMP");
  const std::string folder =
      std::string(base != nullptr ? base : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
  const std::string command = "mkdir -p '" + folder + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return folder;
}

} // namespace qv::test
