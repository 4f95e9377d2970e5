// The demo with a file viewer focused: its keys on the status line and what
// they open, help on the viewer's dialogs, and a big file read on while idle.
#include <gtest/gtest.h>

#include "DemoAppTestKit.h"
#include "FileViewer.h"
#include <quillview/menus/StatusLine.h>

namespace qv::test {
namespace {

class DemoAppViewer : public DemoAppTest {
protected:
  FileViewer* openViewer(const std::string& text) {
    app->viewFile(writeFile("view.txt", text));
    auto* window = dynamic_cast<Group*>(theDesktop->current);
    return window != nullptr ? dynamic_cast<FileViewer*>(window->current) : nullptr;
  }
  // Presses `key`; at the first idle pass of the modal run it starts, the screen is
  // taken and the keys `then` are pressed.
  std::string screenAfter(uint16_t key, std::vector<uint16_t> then = {KbEsc}) {
    std::string shot;
    app->atIdle = [&, then] {
      shot = screenString();
      app->atIdle = nullptr;
      for (uint16_t k : then) {
        host().pressKey(k);
      }
    };
    host().pressKey(key);
    Event e;
    app->fetchEvent(e);
    if (e.what != NoEvent) {
      app->onEvent(e);
    }
    app->atIdle = nullptr;
    return shot;
  }
};

TEST_F(DemoAppViewer, AFocusedViewerShowsItsKeysAfterTheStoredOnes) {
  std::string text;
  for (int i = 1; i <= 100; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  FileViewer* v = openViewer(text);
  ASSERT_NE(v, nullptr);
  app->onIdle();
  const std::vector<std::string> rows = screenText();
  EXPECT_EQ(
      rows[24].rfind(" F1 Help  F3 Open  Alt-F3 Close  F5 Zoom  F7 Find  F8 Next  F9 Line ", 0), 0u)
      << rows[24];

  // F9 through the status line: the dialog, a number, Enter.
  const std::string shot = screenAfter(KbF9, {0x0433 /* '3' */, KbEnter});
  EXPECT_NE(shot.find("Go to line"), std::string::npos) << shot;
  EXPECT_EQ(v->topLine, 2);
  // Without a viewer the stored entries stand alone.
  command(CloseCmd);
  app->onIdle();
  EXPECT_EQ(screenText()[24].find("F7 Find"), std::string::npos);
}

TEST_F(DemoAppViewer, HelpInTheViewersDialogsShowsTheirTopics) {
  ASSERT_NE(openViewer("text\n"), nullptr);
  struct Case {
    uint16_t key;
    const char* topic;
  };
  for (const Case& c : {Case{KbF7, "Find looks for a text"}, Case{KbF9, "Go to line shows"}}) {
    SCOPED_TRACE(c.topic);
    app->onIdle(); // the status line follows the focus at an idle pass
    std::string help;
    int step = 0;
    app->atIdle = [&] {
      if (step == 0) {
        host().pressKey(KbF1);
      } else if (step == 2) {
        help = screenString();
        host().pressKey(KbEsc);
      } else if (step == 4) {
        host().pressKey(KbEsc);
        app->atIdle = nullptr;
      }
      ++step;
    };
    host().pressKey(c.key);
    Event e;
    app->fetchEvent(e);
    if (e.what != NoEvent) {
      app->onEvent(e);
    }
    app->atIdle = nullptr;
    EXPECT_NE(help.find(c.topic), std::string::npos) << help;
  }
}

TEST_F(DemoAppViewer, ABigFileIsReadOnWhileTheProgramIsIdle) {
  std::string text;
  for (int i = 1; i <= 400000; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  FileViewer* v = openViewer(text);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->text.complete());
  runUntil([&] { return v->text.complete(); });
  EXPECT_TRUE(v->text.complete());
  EXPECT_EQ(v->text.lineCount(), 400000);
}

} // namespace
} // namespace qv::test
