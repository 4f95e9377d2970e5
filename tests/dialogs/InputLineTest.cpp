// Input-line editing: keys by table, the length limit, overwrite mode, the
// selection, mouse selection and arrow scrolling, and the data record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>

namespace qv::test {
namespace {

// Drives real input lines on a headless screen and checks their public fields after each step.
// Tests build a focused line inside a dialog on the desktop, then either hand key events straight
// to it or queue mouse events on the host, fetch them through the application and pass on the
// press. The two table tests build a new dialog for every row and destroy it at the end of the
// row. The clipboard is one global string, so tests that copy or paste set or clear it themselves.
constexpr uint16_t KbCtrlS = 0x1F13; // left
constexpr uint16_t KbCtrlG = 0x2207; // delete
constexpr uint16_t KbCtrlY = 0x1519; // clear

class InputLineTest : public DialogTest {
protected:
  // A focused line at dialog (2,2), so at screen (2,3).
  InputLine* makeLine(int width, uint16_t maxLength, const std::string& text) {
    // The dialog is reachable afterwards as the desktop's first subview, which is how the table
    // tests destroy it together with the line.
    auto* d = new Dialog(Rect(0, 0, 40, 6), "Edit");
    auto* line = new InputLine(Rect(2, 2, 2 + width, 3), maxLength);
    d->addSubview(line);
    theDesktop->addSubview(d);
    // Setting the text also selects all of it and leaves the cursor at 0, so a test that wants no
    // selection must press Home or End first.
    line->setText(text);
    return line;
  }
  // Delivers a key to the line alone; answers whether it consumed it.
  static bool key(InputLine* line, uint16_t code) {
    Event e;
    e.what = KeyPress;
    // No code point is set, so the typed character has to come from the key code's low byte:
    // 0x2C7A ends in 0x7A and types "z".
    e.keyCode = code;
    line->onEvent(e);
    // A handler marks an event as consumed by turning it into NoEvent.
    return e.what == NoEvent;
  }
  static std::vector<uint16_t> typed(const std::string& s) {
    std::vector<uint16_t> keys;
    for (char c : s) {
      keys.push_back(HeadlessHost::keyCodeOf(c));
    }
    return keys;
  }
};

struct EditCase {
  const char* name;
  // Counted in bytes of text, not in characters.
  uint16_t maxLength;
  const char* start; // entering the line selects all of it
  std::vector<uint16_t> keys;
  const char* text;
  // A byte offset into the text: three two-byte characters typed into an empty line leave it at 6.
  int cursor;
};

TEST_F(InputLineTest, EditingKeys) {
  const std::vector<EditCase> cases = {
      {"typing replaces the selection", 20, "hello", typed("xy"), "xy", 2},
      {"a full line drops what is typed", 5, "abcde", {KbEnd, 0x2C7A}, "abcde", 5},
      {"overwrite makes room in a full line", 5, "abcde", {KbHome, KbIns, 0x2C7A}, "zbcde", 1},
      {"Del without a selection deletes at the cursor", 20, "abc", {KbHome, KbDel}, "bc", 0},
      {"Del deletes the selection", 20, "abc", {KbDel}, "", 0},
      {"Backspace at the start changes nothing", 20, "abc", {KbHome, KbBack}, "abc", 0},
      {"Backspace deletes before the cursor", 20, "abc", {KbEnd, KbCtrlS, KbBack}, "ac", 1},
      {"Ctrl-G deletes at the cursor", 20, "abc", {KbHome, KbRight, KbCtrlG}, "ac", 1},
      {"Ctrl-Y empties the line", 20, "abc", {KbEnd, KbCtrlY}, "", 0},
      {"a paste longer than the line keeps what fits", 5, "", typed("abcdefgh"), "abcde", 5},
      {"inserting moves the rest right", 20, "ad", {KbHome, KbRight, 0x3062, 0x2E63}, "abcd", 3},
      {"a code page key types its glyph as UTF-8",
       20,
       "",
       {0x0082, 0x00E1, 0x00FF},
       "\xC3\xA9\xC3\x9F\xC2\xA0",
       6},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputLine* line = makeLine(12, c.maxLength, c.start);
    for (uint16_t k : c.keys) {
      // Editing keys are consumed even when they change nothing, such as Backspace at the start or
      // a character refused by a full line.
      EXPECT_TRUE(key(line, k));
    }
    EXPECT_EQ(line->text, c.text);
    EXPECT_EQ(line->cursor, c.cursor);
    // Each row must end with an empty selection; where it sits is not checked.
    EXPECT_EQ(line->selectionStart, line->selectionEnd);
    // The dialog in front is the one this row added; removing it keeps rows from piling up on the
    // desktop.
    theDesktop->firstSubview()->destroy();
  }
}

struct ClipboardCase {
  const char* name;
  uint16_t maxLength;
  const char* start;
  // Differs from the text wherever a copy or cut is tried, so an unwanted or absent copy shows up
  // in clipboardAfter.
  const char* clipboardBefore;
  std::vector<uint16_t> keys; // after entering the line, which selects all of it
  const char* text;
  int cursor;
  const char* clipboardAfter;
};

TEST_F(InputLineTest, ClipboardKeys) {
  const std::vector<ClipboardCase> cases = {
      {"Ctrl-Ins copies and keeps the line", 20, "hello", "old", {KbCtrlIns}, "hello", 0, "hello"},
      {"Shift-Del cuts", 20, "hello", "old", {KbShiftDel}, "", 0, "hello"},
      {"copying without a selection keeps the clipboard",
       20,
       "abc",
       "old",
       {KbEnd, KbCtrlIns},
       "abc",
       3,
       "old"},
      {"cutting without a selection deletes nothing",
       20,
       "abc",
       "old",
       {KbEnd, KbShiftDel},
       "abc",
       3,
       "old"},
      {"Shift-Ins inserts at the cursor",
       20,
       "ad",
       "bc",
       {KbHome, KbRight, KbShiftIns},
       "abcd",
       3,
       "bc"},
      {"a paste replaces the selection", 20, "abc", "xy", {KbShiftIns}, "xy", 2, "xy"},
      {"a paste keeps what fits", 5, "ab", "123456", {KbEnd, KbShiftIns}, "ab123", 5, "123456"},
      {"a paste into a full line adds nothing", 3, "abc", "z", {KbEnd, KbShiftIns}, "abc", 3, "z"},
      {"control characters are not pasted",
       20,
       "",
       "a\r\nb\tc",
       {KbShiftIns},
       "abc",
       3,
       "a\r\nb\tc"},
  };
  for (const ClipboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    inputLineClipboard = c.clipboardBefore;
    InputLine* line = makeLine(12, c.maxLength, c.start);
    for (uint16_t k : c.keys) {
      // Copy, cut and paste keys are consumed even with nothing selected or no room left.
      EXPECT_TRUE(key(line, k));
    }
    EXPECT_EQ(line->text, c.text);
    EXPECT_EQ(line->cursor, c.cursor);
    EXPECT_EQ(inputLineClipboard, c.clipboardAfter);
    theDesktop->firstSubview()->destroy();
  }
  // The string outlives the fixture, so it is emptied here to keep the last row's contents from
  // reaching later tests.
  inputLineClipboard.clear();
}

TEST_F(InputLineTest, CopyKeepsTheSelectionAndAPasteScrollsToItsEnd) {
  InputLine* line = makeLine(8, 40, "abcdef");
  EXPECT_TRUE(key(line, KbCtrlIns));
  EXPECT_EQ(line->selectionEnd, 6);
  // End drops the selection that the copy kept; otherwise the paste would replace "abcdef" with
  // itself instead of appending to it.
  EXPECT_TRUE(key(line, KbEnd));
  EXPECT_TRUE(key(line, KbShiftIns));
  EXPECT_EQ(line->text, "abcdefabcdef");
  EXPECT_EQ(line->cursor, 12);
  EXPECT_EQ(line->scroll, 6); // the cursor stays inside the 6 columns shown
  inputLineClipboard.clear();
}

TEST_F(InputLineTest, KeysItDoesNotEditAreLeftForOthers) {
  InputLine* line = makeLine(12, 20, "abc");
  // The dialog needs these keys to arrive unconsumed, for instance Enter for its default button.
  EXPECT_FALSE(key(line, KbF1));
  EXPECT_FALSE(key(line, KbEnter));
  EXPECT_FALSE(key(line, KbTab));
  EXPECT_EQ(line->selectionEnd, 3); // nothing handled: the selection stays
}

TEST_F(InputLineTest, LongTextScrollsToKeepTheCursorShown) {
  InputLine* line = makeLine(12, 40, "");
  for (uint16_t k : typed("abcdefghijklmno")) {
    key(line, k);
  }
  EXPECT_EQ(line->scroll, 5);
  EXPECT_TRUE(line->canScroll(-1));
  EXPECT_FALSE(line->canScroll(1));
  key(line, KbHome);
  EXPECT_EQ(line->scroll, 0);
  EXPECT_TRUE(line->canScroll(1));
  // At scroll 0 the cursor fits at positions 0 to 10, so only the eleventh step scrolls, and by
  // just one.
  for (int i = 0; i < 11; ++i) {
    key(line, KbRight);
  }
  EXPECT_EQ(line->scroll, 1);
}

TEST_F(InputLineTest, MouseDragSelectsAndDoubleClickSelectsAll) {
  InputLine* line = makeLine(12, 40, "abcdefghij");
  // Clears the initial selection, so what is checked below comes from the mouse alone.
  key(line, KbHome);
  Event e;
  // Press on column 3 of the line (position 2), drag to column 6, release.
  const uint16_t t = now();
  // The whole gesture is queued before the press is delivered, because the line fetches the drag
  // and release itself while handling the press. Column 3 less the arrow's column gives position
  // 2, and column 6 gives 5.
  host().mouseTo(t, LeftButton, 2 + 3, 3);
  host().mouseTo(static_cast<uint16_t>(t + 1), LeftButton, 2 + 6, 3);
  host().mouseTo(static_cast<uint16_t>(t + 2), 0, 2 + 6, 3);
  app->fetchEvent(e);
  while (e.what != MousePress) {
    app->fetchEvent(e);
  }
  line->onEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  EXPECT_EQ(line->selectionStart, 2);
  EXPECT_EQ(line->selectionEnd, 5);
  EXPECT_EQ(line->cursor, 5);

  // A double click selects everything.
  click(static_cast<uint16_t>(t + 3), 2 + 4, 3);
  click(static_cast<uint16_t>(t + 5), 2 + 4, 3);
  // Both presses must reach the line, since only the second makes a double click; other events
  // fetched here are dropped.
  for (int presses = 0; presses < 2;) {
    app->fetchEvent(e);
    if (e.what == MousePress) {
      ++presses;
      line->onEvent(e);
    }
  }
  EXPECT_EQ(line->selectionStart, 0);
  EXPECT_EQ(line->selectionEnd, 10);
}

TEST_F(InputLineTest, HoldingTheMouseOnAnArrowScrolls) {
  InputLine* line = makeLine(12, 40, "abcdefghijklmnopqrst");
  ASSERT_TRUE(line->canScroll(1));
  const uint16_t t = now();
  // Press on the right arrow; repeats follow while it is held.
  host().mouseTo(t, LeftButton, 2 + 11, 3);
  // The release comes late enough for the repeats in between to scroll to the end of the text, so
  // the text's length and not the release sets the final scroll.
  host().mouseTo(static_cast<uint16_t>(t + 30), 0, 2 + 11, 3);
  Event e;
  do {
    app->fetchEvent(e);
  } while (e.what != MousePress);
  line->onEvent(e);
  // 20 characters in a 12-wide line scroll at most 10.
  EXPECT_EQ(line->scroll, 10);
  EXPECT_FALSE(line->canScroll(1));
}

TEST_F(InputLineTest, DataRecordIsLengthByteAndPaddedCharacters) {
  InputLine* line = makeLine(12, 6, "abc");
  // One length byte plus maxLength 6. This is an assertion because the export below writes into an
  // array of exactly 7 bytes.
  ASSERT_EQ(line->dataLength(), 7);
  uint8_t rec[7];
  // A nonzero fill shows that the export writes the padding zeros itself.
  std::memset(rec, 0xEE, sizeof rec);
  line->exportData(rec);
  const uint8_t expected[7] = {3, 'a', 'b', 'c', 0, 0, 0};
  EXPECT_EQ(std::memcmp(rec, expected, sizeof rec), 0);

  const uint8_t incoming[7] = {4, 'w', 'x', 'y', 'z', 0, 0};
  line->importData(incoming);
  EXPECT_EQ(line->text, "wxyz");
  // Importing selects the new text, as setText does.
  EXPECT_EQ(line->selectionEnd, 4);

  // A length byte beyond maxLength keeps only what the line can hold.
  const uint8_t tooLong[7] = {200, '1', '2', '3', '4', '5', '6'};
  line->importData(tooLong);
  EXPECT_EQ(line->text, "123456");
}

} // namespace
} // namespace qv::test
