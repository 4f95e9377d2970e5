// A dialog typed at and clicked as a terminal does it: the bytes go through the
// real input decoder (HeadlessHost::feedBytes) and on through the event source,
// so escape sequences, UTF-8, bracketed paste and SGR mouse reports arrive as the
// keys and mouse events a program on a terminal gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// An SGR mouse report for screen cell (x, y): button code, 1-based position, and
// 'M' for a press or a wheel notch, 'm' for a release.
std::string sgr(int code, int x, int y, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" +
         std::to_string(y + 1) + final;
}

class TerminalBytesTest : public DialogTest {
protected:
  // Fetches and routes events as the main loop does while typed keys remain; each
  // event's shift state as the view handling it reads it goes to `shifts`.
  std::vector<Event> routeTypedKeys(std::vector<uint8_t>* shifts = nullptr) {
    std::vector<Event> seen;
    while (host().keysWaiting() > 0) {
      Event e;
      app->fetchEvent(e);
      if (e.what != NoEvent) {
        seen.push_back(e);
        if (shifts != nullptr) {
          shifts->push_back(host().readShiftState());
        }
        send(e);
      }
    }
    return seen;
  }
};

TEST_F(TerminalBytesTest, CtrlLeftAsATerminalSendsItMovesAWordBack) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 7), "Name");
  auto* line = new InputLine(Rect(2, 2, 36, 3), 40);
  dialog->addSubview(line);
  theDesktop->addSubview(dialog);
  line->makeCurrent();

  host().feedBytes("alpha b\xc3\xa9ta", now());
  host().feedBytes("\x1b[1;5D", now());
  // Shift-X: the Shift of a key typed later must not turn the move into a selection.
  host().feedBytes("X", now());
  std::vector<uint8_t> shifts;
  const std::vector<Event> seen = routeTypedKeys(&shifts);

  ASSERT_EQ(seen.size(), 12U);
  EXPECT_EQ(seen[10].what, KeyPress);
  EXPECT_EQ(seen[10].keyCode, KbCtrlLeft);
  EXPECT_EQ(shifts[10], CtrlDown);
  EXPECT_NE(shifts[11] & ShiftDown, 0);
  EXPECT_EQ(seen[7].codePoint, U'é') << "two UTF-8 bytes make one character";
  EXPECT_EQ(line->text, "alpha Xb\xc3\xa9ta");
}

TEST_F(TerminalBytesTest, APastedTabStaysInTheLineAndDoesNotMoveTheFocus) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 7), "Two lines");
  auto* first = new InputLine(Rect(2, 2, 36, 3), 40);
  dialog->addSubview(first);
  auto* second = new InputLine(Rect(2, 4, 36, 5), 40);
  dialog->addSubview(second);
  theDesktop->addSubview(dialog);
  first->makeCurrent();

  host().feedBytes("\x1b[200~a\tb\x1b[201~", now());
  const std::vector<Event> seen = routeTypedKeys();

  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[1].keyCode, 0x0009) << "character 9, not the Tab key";
  EXPECT_EQ(dialog->current, first);
  EXPECT_EQ(first->text.front(), 'a');
  EXPECT_EQ(first->text.back(), 'b');
  EXPECT_TRUE(second->text.empty());
}

TEST_F(TerminalBytesTest, AnSgrClickOnAButtonEndsTheDialogWithItsCommand) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 9), "Question");
  dialog->addSubview(new Button(Rect(4, 5, 16, 7), "~Y~es", YesCmd, 0));
  dialog->addSubview(new Button(Rect(20, 5, 32, 7), "~N~o", NoCmd, IsDefault));
  // The desktop starts on screen row 1: "Yes" is on row 1 + 5.
  const auto at = static_cast<uint16_t>(now() + 2);
  host().feedBytes(sgr(0, 8, 6, 'M'), at);
  host().feedBytes(sgr(0, 8, 6, 'm'), static_cast<uint16_t>(at + 1));
  EXPECT_EQ(theDesktop->execModal(dialog), YesCmd);
  dialog->destroy();
}

TEST_F(TerminalBytesTest, AnSgrWheelNotchScrollsTheListUnderThePointer) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 10), "List");
  auto* bar = new ScrollBar(Rect(20, 2, 21, 7));
  dialog->addSubview(bar);
  auto* list = new ListBox(Rect(2, 2, 20, 7), 1, bar);
  dialog->addSubview(list);
  auto* items = new StringCollection(20, 4);
  for (int i = 0; i < 20; ++i) {
    items->insertString("item " + std::to_string(i));
  }
  list->newList(items);
  theDesktop->addSubview(dialog);

  // 64 is a notch up, 65 a notch down; screen row 4 is the list's third row.
  host().feedBytes(sgr(65, 6, 4, 'M'), now());
  Event e;
  do {
    app->fetchEvent(e);
  } while (e.what == NoEvent);
  EXPECT_EQ(e.what, MouseWheel);
  EXPECT_EQ(e.mouse.wheel, WheelDown);
  EXPECT_EQ(e.mouse.where.x, 6);
  EXPECT_EQ(e.mouse.where.y, 4);
  send(e);
  EXPECT_EQ(list->firstShown, 3);
  EXPECT_EQ(list->focused, 0) << "the wheel scrolls, the focus stays";
  list->newList(nullptr); // a list box does not own its list: this frees it
}

TEST_F(TerminalBytesTest, ALoneEscIsTheEscKeyOnceItsWaitIsOver) {
  host().feedBytes("\x1b", now());
  EXPECT_EQ(host().keysWaiting(), 0U) << "an Esc may still begin a sequence";
  host().advanceTicks(1);
  host().pumpInput();
  ASSERT_EQ(host().keysWaiting(), 1U);
  EXPECT_EQ(host().readKey(), KbEsc);
}

} // namespace
} // namespace qv::test
