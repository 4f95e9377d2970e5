// Input lines holding UTF-8: typed characters become their UTF-8 bytes, the
// byte maximum refuses a character that does not fit whole, every move,
// deletion, selection and paste goes by cluster, and the field shows and
// scrolls by columns with wide characters never cut in half.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/objects/MemoryStream.h>

namespace qv::test {
namespace {

// A key as the terminal host sends it: the cp437 key code where the character
// has one, else KbCodePoint; the code point always.
struct Key {
  uint16_t code;
  char32_t codePoint = 0;
  uint8_t shift = 0;
};

constexpr Key eAcute{0x0082, 0xE9};
constexpr Key euro{KbCodePoint, 0x20AC};
constexpr Key han{KbCodePoint, 0x4E2D};
constexpr Key grin{KbCodePoint, 0x1F600};
constexpr Key combiningAcute{KbCodePoint, 0x0301};
constexpr Key left{KbLeft};
constexpr Key right{KbRight};
constexpr Key home{KbHome};
constexpr Key end{KbEnd};
constexpr Key back{KbBack};
constexpr Key del{KbDel};
constexpr Key ins{KbIns};
constexpr Key shiftLeft{KbLeft, 0, ShiftDown};
constexpr Key shiftRight{KbRight, 0, ShiftDown};
constexpr Key shiftHome{KbHome, 0, ShiftDown};
constexpr Key ctrlLeft{KbCtrlLeft};
constexpr Key ctrlRight{KbCtrlRight};
constexpr Key shiftCtrlRight{KbCtrlRight, 0, ShiftDown};
constexpr Key letterZ{0x2C7A, 'z'};

// e + combining acute (3 bytes), x, the ZWJ sequence woman + laptop (11 bytes), y.
const std::string marked = "e\xCC\x81";
const std::string technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
const std::string clusters = marked + "x" + technologist + "y"; // boundaries 0 3 4 15 16

class InputLineTextTest : public DialogTest {
protected:
  // A focused line at dialog (2,2), so at screen (2,3), holding `text`, all selected.
  InputLine* makeLine(int width, uint16_t maxLength, const std::string& text) {
    auto* d = new Dialog(Rect(0, 0, 40, 6), "Edit");
    auto* line = new InputLine(Rect(2, 2, 2 + width, 3), maxLength);
    d->addSubview(line);
    theDesktop->addSubview(d);
    line->setText(text);
    return line;
  }
  void press(InputLine* line, const Key& k) {
    host().setShiftState(k.shift);
    Event e;
    e.what = KeyPress;
    e.keyCode = k.code;
    e.codePoint = k.codePoint;
    line->onEvent(e);
    host().setShiftState(0);
    EXPECT_EQ(e.what, NoEvent) << "key " << k.code << " not consumed";
  }
  void press(InputLine* line, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      press(line, k);
    }
  }
};

TEST_F(InputLineTextTest, TypedCharactersAreStoredAsTheirUtf8Bytes) {
  InputLine* line = makeLine(20, 20, "");
  // é from its cp437 key code alone (as an old script sends it) and with its code point.
  press(line, {{0x0082}, eAcute, euro, han, grin});
  const std::string expected = "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80";
  EXPECT_EQ(line->text, expected);
  EXPECT_EQ(line->cursor, 14);
  std::vector<uint8_t> record(line->dataLength(), 0xEE);
  line->exportData(record);
  EXPECT_EQ(record[0], 14);
  EXPECT_EQ(std::memcmp(record.data() + 1, expected.data(), expected.size()), 0);
  for (size_t i = 15; i < record.size(); ++i) {
    EXPECT_EQ(record[i], 0) << i;
  }
}

struct TextEditCase {
  const char* name;
  uint16_t maxLength;
  std::string start; // entering the line selects all of it
  std::vector<Key> keys;
  std::string text;
  int cursor;
  int selectionStart = 0;
  int selectionEnd = 0;
};

TEST_F(InputLineTextTest, EditingGoesByWholeCharacters) {
  const std::vector<TextEditCase> cases = {
      {"a 4-byte character one byte short of room is refused", 6, "abc", {end, grin}, "abc", 3},
      {"a character that fits exactly is taken", 7, "abc", {end, grin}, "abc\xF0\x9F\x98\x80", 7},
      {"at the maximum a 2-byte character is refused", 5, "abcd", {end, eAcute}, "abcd", 4},
      {"overwrite keeps a character it cannot replace whole",
       4,
       "abcd",
       {home, ins, grin},
       "abcd",
       0},
      {"overwrite replaces a whole cluster",
       20,
       clusters,
       {home, ins, letterZ},
       "zx" + technologist + "y",
       1},
      {"a refused character keeps the selection's text", 3, "abc", {grin}, "abc", 0},
      {"Right steps over a combining mark and a ZWJ sequence",
       40,
       clusters,
       {home, right, right, right},
       clusters,
       15},
      {"Left steps back over them", 40, clusters, {end, left, left}, clusters, 4},
      {"Backspace deletes a whole ZWJ sequence", 40, clusters, {end, left, back}, marked + "xy", 4},
      {"Backspace deletes a base with its mark",
       40,
       clusters,
       {home, right, back},
       "x" + technologist + "y",
       0},
      {"Del deletes a base with its mark", 40, clusters, {home, del}, "x" + technologist + "y", 0},
      {"Del deletes a whole ZWJ sequence",
       40,
       clusters,
       {home, right, right, del},
       marked + "xy",
       4},
      {"a mark typed after a letter joins it", 40, "e", {end, combiningAcute}, marked, 3},
      {"Shift-Right selects a whole cluster",
       40,
       clusters,
       {home, right, shiftRight, shiftRight},
       clusters,
       15,
       3,
       15},
      {"Shift-Left selects back from the end",
       40,
       clusters,
       {end, shiftLeft},
       clusters,
       15,
       15,
       16},
      {"Shift-Home selects to the start",
       40,
       "ab\xE4\xB8\xAD",
       {end, shiftHome},
       "ab\xE4\xB8\xAD",
       0,
       0,
       5},
      {"typing replaces a Shift selection",
       40,
       clusters,
       {home, shiftRight, shiftRight, han},
       "\xE4\xB8\xAD" + technologist + "y",
       3},
      {"Ctrl-Right goes to the next word",
       40,
       "ab \xE4\xB8\xAD\xC3\xA9 cd",
       {home, ctrlRight, ctrlRight},
       "ab \xE4\xB8\xAD\xC3\xA9 cd",
       9},
      {"Ctrl-Left goes to the word's start",
       40,
       "ab \xE4\xB8\xAD\xC3\xA9 cd",
       {end, left, left, ctrlLeft},
       "ab \xE4\xB8\xAD\xC3\xA9 cd",
       3},
      {"Shift-Ctrl-Right selects a word", 40, "ab cd", {home, shiftCtrlRight}, "ab cd", 3, 0, 3},
  };
  for (const TextEditCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputLine* line = makeLine(12, c.maxLength, c.start);
    press(line, c.keys);
    EXPECT_EQ(line->text, c.text);
    EXPECT_EQ(line->cursor, c.cursor);
    EXPECT_EQ(line->selectionStart, c.selectionStart);
    EXPECT_EQ(line->selectionEnd, c.selectionEnd);
    theDesktop->firstSubview()->destroy();
  }
}

TEST_F(InputLineTextTest, PastesAndCutsKeepWholeCharacters) {
  struct Case {
    const char* name;
    uint16_t maxLength;
    std::string clipboard;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a wide character that fits exactly", 5, "ab\xE4\xB8\xAD", "ab\xE4\xB8\xAD"},
      {"a wide character one byte short is left out", 5, "abc\xE4\xB8\xAD", "abc"},
      {"a base without room for its mark is left out", 5, "abcd" + marked, "abcd"},
      {"a ZWJ sequence without room is left out whole", 14, "abcd" + technologist, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputLineClipboard = c.clipboard;
    InputLine* line = makeLine(12, c.maxLength, "");
    press(line, Key{KbShiftIns});
    EXPECT_EQ(line->text, c.text);
    theDesktop->firstSubview()->destroy();
  }
  inputLineClipboard.clear();

  // A program's text and a damaged record are cut between characters too.
  InputLine* line = makeLine(12, 4, "");
  line->setText("ab\xF0\x9F\x98\x80");
  EXPECT_EQ(line->text, "ab");
  const uint8_t tooLong[5] = {9, 'a', 0xE4, 0xB8, 0xAD};
  line->importData(tooLong);
  EXPECT_EQ(line->text, "a\xE4\xB8\xAD");
  const uint8_t cutShort[5] = {9, 'a', 'b', 0xE4, 0xB8};
  line->importData(cutShort);
  EXPECT_EQ(line->text, "ab");
}

TEST_F(InputLineTextTest, AStoredFormNeverPutsTheLineInsideACharacter) {
  registerStreamTypes();
  auto* line = new InputLine(Rect(0, 0, 10, 1), 5);
  line->text = "a\xE4\xB8\xAD"
               "b"; // a中b
  line->cursor = 2; // inside 中
  line->scroll = 3;
  line->selectionStart = 1;
  line->selectionEnd = 2;
  MemoryStream out;
  out.writeObject(line);
  line->destroy();
  std::vector<uint8_t> bytes = out.bytes();
  for (const uint16_t maxLength : std::initializer_list<uint16_t>{5, 3}) {
    SCOPED_TRACE(maxLength);
    bytes[24] = static_cast<uint8_t>(maxLength); // the stored maxLength
    MemoryStream in(bytes);
    auto* loaded = dynamic_cast<InputLine*>(in.readObject());
    ASSERT_NE(loaded, nullptr);
    // With room for 3 bytes 中 cannot be kept whole: the text ends before it.
    EXPECT_EQ(loaded->text, maxLength == 5 ? "a\xE4\xB8\xAD"
                                             "b"
                                           : "a");
    EXPECT_EQ(loaded->cursor, 1);
    EXPECT_EQ(loaded->scroll, 1);
    EXPECT_EQ(loaded->selectionStart, 1);
    EXPECT_EQ(loaded->selectionEnd, 1);
    loaded->destroy();
  }
}

TEST_F(InputLineTextTest, AClickOnEitherHalfOfAWideCharacterPutsTheCursorBeforeIt) {
  InputLine* line = makeLine(12, 40,
                             "\xE4\xB8\xAD\xE6\x96\x87"
                             "ab"); // 中文ab
  for (int column : {3, 4}) {       // 文 takes field columns 2 and 3, line columns 3 and 4
    SCOPED_TRACE(column);
    click(now(), 2 + column, 3);
    routeNextPress();
    EXPECT_EQ(line->cursor, 3);
  }
}

TEST_F(InputLineTextTest, PicturesOfWideCharactersAtTheEdgeAndScrolled) {
  // A line 8 wide shows 6 columns: 中 cut by the field's right edge is a blank,
  // the right arrow says more text lies beyond.
  InputLine* line = makeLine(8, 40,
                             "abcde\xE4\xB8\xAD"
                             "f");
  const Rect area(2, 3, 10, 4);
  press(line, home);
  expectScreen(host(), {" abcde ►"}, area);
  expectAttributes(host(), {"iiiiiiia"}, dialogLegend, area);
  // End scrolls by whole characters until the cursor fits: 中 shows whole.
  press(line, end);
  EXPECT_EQ(line->scroll, 2);
  expectScreen(host(),
               {"◄cde\xE4\xB8\xAD"
                "f "},
               area);
  EXPECT_EQ(host().cursorX(), 2 + 7);

  // Text of wide characters only, and a selection covering both halves of one.
  line->setText("\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87xy"); // 中文中文xy
  press(line, end);
  EXPECT_EQ(line->scroll, 6); // the cursor sits after 6 columns: 中文xy
  expectScreen(host(), {"◄\xE4\xB8\xAD\xE6\x96\x87xy "}, area);
  press(line, {shiftLeft, shiftLeft, shiftLeft});
  EXPECT_EQ(line->cursor, 9);
  expectAttributes(host(), {"aiiIIIIi"}, dialogLegend, area);
  EXPECT_EQ(host().cursorX(), 2 + 3);
  // Scrolling left by the arrow moves one whole character.
  click(now(), 2, 3);
  routeNextPress();
  EXPECT_EQ(line->scroll, 3);
  expectScreen(host(), {"◄\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87►"}, area);
}

} // namespace
} // namespace qv::test
