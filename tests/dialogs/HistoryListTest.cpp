// The history drop-down of an input line: what it lists and focuses, what Esc,
// Enter and a double click do to the line, and when lines are recorded.
#include <gtest/gtest.h>

#include <string>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/HistoryStore.h>
#include <quillview/dialogs/InputLine.h>

namespace qv::test {
namespace {

constexpr uint16_t NamesId = 5;
constexpr uint16_t OtherId = 6;

class HistoryListTest : public DialogTest {
protected:
  HistoryListTest() {
    clearHistory();
    historyAdd(NamesId, "alpha");
    historyAdd(NamesId, "beta");
    historyAdd(OtherId, "other");
    // Dialog at the desktop's top-left: screen row = dialog row + 1.
    dialog = new Dialog(Rect(0, 0, 40, 14), "Find");
    line = new InputLine(Rect(11, 2, 31, 3), 4);
    dialog->addSubview(line);
    button = new HistoryButton(Rect(31, 2, 34, 3), line, NamesId);
    dialog->addSubview(button);
    otherLine = new InputLine(Rect(11, 4, 31, 5), 20);
    dialog->addSubview(otherLine);
    dialog->addSubview(new HistoryButton(Rect(31, 4, 34, 5), otherLine, OtherId));
    dialog->addSubview(new Button(Rect(2, 10, 12, 12), "O~K~", OkCmd, IsDefault));
    theDesktop->addSubview(dialog);
    line->makeCurrent();
    line->setText("gam");
  }

  // Opens the list with Down and, at its first idle pass, records what it shows
  // and queues `keys`.
  void openList(std::initializer_list<uint16_t> keys) {
    app->atIdle = [this, keys] {
      auto* popup = dynamic_cast<HistoryPopup*>(dialog->current);
      if (popup != nullptr && rows.empty()) {
        rows = screenRows(host(), Rect(10, 2, 32, 10));
        focused = popup->viewer->focused;
        range = popup->viewer->range;
        for (uint16_t k : keys) {
          host().pressKey(k);
        }
      }
    };
    sendKey(KbDown);
    app->atIdle = nullptr;
  }

  Dialog* dialog = nullptr;
  InputLine* line = nullptr;
  InputLine* otherLine = nullptr;
  HistoryButton* button = nullptr;
  std::vector<std::string> rows;
  int focused = -1;
  int range = -1;
};

TEST_F(HistoryListTest, ListShowsTheCurrentTextFirstAndFocusesTheNext) {
  openList({KbEnter});
  EXPECT_EQ(range, 3);
  EXPECT_EQ(focused, 1);
  ASSERT_EQ(rows.size(), 8u);
  // Inside the active popup's frame, newest first.
  EXPECT_TRUE(rows[1].starts_with("║ gam  ")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("║ beta ")) << rows[2];
  EXPECT_TRUE(rows[3].starts_with("║ alpha")) << rows[3];
  // Enter copied the focused entry and selected it all.
  EXPECT_EQ(line->text, "beta");
  EXPECT_EQ(line->selectionEnd, 4);
  EXPECT_EQ(dialog->current, line);
}

TEST_F(HistoryListTest, ButtonShowsAnArrowBetweenHalfBlocks) {
  expectScreen(host(), {"▐↓▌"}, Rect(31, 3, 34, 4));
  expectAttributes(host(), {"sas"}, {{'s', 0x72}, {'a', 0x20}}, Rect(31, 3, 34, 4));
}

TEST_F(HistoryListTest, EscLeavesTheLineUnchanged) {
  openList({KbDown, KbEsc});
  EXPECT_EQ(line->text, "gam");
  EXPECT_EQ(historyText(NamesId, 0), "gam");
}

TEST_F(HistoryListTest, PickedEntryIsCutToTheLinesLength) {
  openList({KbDown, KbEnter}); // "alpha" into a 4-character line
  EXPECT_EQ(line->text, "alph");
}

TEST_F(HistoryListTest, DoubleClickPicksTheEntryUnderTheMouse) {
  // The list's rows start at screen row 3 (popup at dialog row 1, plus its frame).
  app->atIdle = [this] {
    if (dynamic_cast<HistoryPopup*>(dialog->current) != nullptr && rows.empty()) {
      rows.push_back("open");
      const uint16_t t = now();
      click(static_cast<uint16_t>(t + 1), 14, 3 + 2);
      click(static_cast<uint16_t>(t + 3), 14, 3 + 2);
    }
  };
  sendKey(KbDown);
  app->atIdle = nullptr;
  EXPECT_EQ(line->text, "alph");
}

TEST_F(HistoryListTest, ClickOnTheButtonOpensTheList) {
  app->atIdle = [this] {
    if (dynamic_cast<HistoryPopup*>(dialog->current) != nullptr && rows.empty()) {
      rows.push_back("open");
      host().pressKey(KbEsc);
    }
  };
  click(static_cast<uint16_t>(now() + 1), 32, 3);
  routeNextPress();
  app->atIdle = nullptr;
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(dialog->current, line);
}

TEST_F(HistoryListTest, ButtonPressesAndLeavingTheLineRecordIt) {
  otherLine->setText("second");
  // Any button press records every line of the dialog.
  Event e;
  e.what = KeyPress;
  e.keyCode = KbEnter;
  dialog->onEvent(e); // posts the default-button broadcast
  app->fetchEvent(e);
  app->onEvent(e);
  EXPECT_EQ(historyText(NamesId, 0), "gam");
  EXPECT_EQ(historyText(OtherId, 0), "second");
  EXPECT_EQ(historyCount(OtherId), 2);
  // Leaving a line records it under its own id only.
  line->setText("ga");
  otherLine->makeCurrent();
  EXPECT_EQ(historyText(NamesId, 0), "ga");
  EXPECT_EQ(historyCount(NamesId), 4);
  EXPECT_EQ(historyCount(OtherId), 2);
}

TEST_F(HistoryListTest, DownOpensTheListOnlyForTheFocusedLine) {
  otherLine->makeCurrent();
  Event e;
  e.what = KeyPress;
  e.keyCode = KbDown;
  button->onEvent(e);
  EXPECT_EQ(e.what, KeyPress); // not for this button's line
}

} // namespace
} // namespace qv::test
