// The text engine on its own: motions, editing commands, undo, search and
// replace, the buffer limits, and a model check of the gap and the line counts.
#include <quillview/editor/EditBuffer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <quillview/devices/host/TextRule.h>
#include <quillview/editor/EditorCommands.h>
#include <quillview/editor/EditorPrompt.h>

namespace qv::test {
namespace {

// A buffer of fixed size; `growable` stands for a file editor's buffer that
// grows as far as its text needs.
class TestBuffer : public EditBuffer {
public:
  // `storage` is a member of the derived class and is built after the base, so the base gets its
  // buffer only here in the body. The constructor ends with an empty text, ready for `load` or for
  // typing.
  explicit TestBuffer(uint16_t size = 1024, bool growable = false)
      : storage(size), growable_(growable) {
    buffer = storage.data();
    bufferSize = size;
    // Comes after `buffer` and `bufferSize`, because the gap is whatever the text leaves of the
    // buffer: with 1024 bytes and no text, `gapLength` is 1024.
    setTextLength(0);
  }

  // Loads text given with '|' marking the cursor.
  void load(std::string_view picture) {
    std::string text;
    size_t cursor = 0;
    for (char c : picture) {
      if (c == '|') {
        // The mark itself is not stored. With several marks the last one wins, and with none the
        // cursor stays at 0, so the text of a case may not contain a '|' of its own.
        cursor = text.size();
      } else {
        text.push_back(c);
      }
    }
    // The whole text goes to the end of the buffer, with the gap in front of it, which is the gap
    // layout for a cursor at 0. For "ab|cd" in 1024 bytes, that is bytes 1020 to 1023. The text
    // must be no longer than `bufferSize`.
    std::memcpy(buffer + bufferSize - text.size(), text.data(), text.size());
    // The bytes must be in place by now: this call counts the line ends, picks the line break
    // style and decides between UTF-8 and cp437 from what it finds in the buffer.
    setTextLength(static_cast<TextOffset>(text.size()));
    // Both ends are equal, so nothing is selected and the call only brings the cursor, and the gap
    // with it, to the marked place.
    setSelection(static_cast<TextOffset>(cursor), static_cast<TextOffset>(cursor), false);
  }

  // The text with '|' at the cursor and '<' '>' around a selection.
  std::string picture() const {
    std::string out;
    // Runs one past the last byte so that a cursor or selection end at the text end is drawn too.
    // At one offset the marks come in the order '<', '|', '>', which is why a selection reads
    // "<|abc>" with the cursor at its start and "<abc|>" with it at its end.
    for (TextOffset p = 0; p <= textLength; ++p) {
      if (hasSelection() && p == selectionStart) {
        out += '<';
      }
      if (p == cursorOffset) {
        out += '|';
      }
      if (hasSelection() && p == selectionEnd) {
        out += '>';
      }
      if (p < textLength) {
        out += static_cast<char>(charAt(p));
      }
    }
    return out;
  }

  // Answers whether the buffer can hold `newSize` bytes. A fixed buffer says yes up to its size
  // and refuses beyond it, which the tests see as a failed insertion and an `OutOfMemoryPrompt`. A
  // growable one reallocates when needed and never shrinks.
  bool resizeBuffer(TextOffset newSize) override {
    if (!growable_) {
      return newSize <= bufferSize;
    }
    if (newSize > storage.size()) {
      // Grow like a movable buffer: new storage, the tail moved to its end.
      std::vector<uint8_t> bigger(newSize);
      // Bytes deleted but kept for undo lie at the end of the gap, right before the text after the
      // cursor, so the tail must include them. With 16 bytes, the cursor at 5, a gap of 8 and 2
      // kept bytes, the tail is 16 - 5 - 8 + 2 = 5: 2 kept bytes and 3 of text. It has to be
      // worked out while `bufferSize` still has the old value.
      const size_t tail = bufferSize - cursorOffset - gapLength + deletedCount;
      std::memcpy(bigger.data(), buffer, cursorOffset);
      std::memcpy(bigger.data() + newSize - tail, buffer + bufferSize - tail, tail);
      storage.swap(bigger);
      // After the swap the old bytes belong to `bigger` and go away with it at the end of this
      // block, so `buffer` must point at the new storage before anything reads it.
      buffer = storage.data();
      bufferSize = newSize;
      // Keeps `textLength + gapLength == bufferSize`. The kept undo bytes count as gap, not as
      // text.
      gapLength = bufferSize - textLength;
    }
    return true;
  }
  TextPoint viewSize() const override { return view; }
  // Collects the flags instead of drawing. They add up until a test sets `updates` back to 0, so a
  // test clears them just before the step it wants to measure.
  void performUpdate(uint8_t flags) override { updates |= flags; }

  // Owns the memory that `buffer` points into. Resizing it anywhere but in `resizeBuffer` would
  // leave that pointer dangling.
  std::vector<uint8_t> storage;
  // Width and height as reported by `viewSize`. The height of 5 is what makes a page down move 4
  // lines in the command scripts.
  TextPoint view{20, 5};
  uint8_t updates = 0;

private:
  bool growable_;
};

// Records every prompt and answers from a script (then `CancelCmd`).
struct PromptRecorder {
  // Static, since `answer` runs without an object. Both lists therefore outlive a test, and the
  // fixture empties them before each one.
  static inline std::vector<uint16_t> prompts;
  static inline std::vector<uint16_t> answers;
  static uint16_t answer(uint16_t prompt, void*) {
    prompts.push_back(prompt);
    if (answers.empty()) {
      // 11 is the cancel answer. A test that sets no answers thus has each prompt recorded and
      // declined.
      return 11;
    }
    const uint16_t a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

class EditBufferTest : public ::testing::Test {
protected:
  // The prompt function, the option flags and the find and replace texts are globals shared by all
  // editors, so each test starts from the same values here, whatever the one before it left
  // behind.
  void SetUp() override {
    PromptRecorder::prompts.clear();
    PromptRecorder::answers.clear();
    editorPrompt = PromptRecorder::answer;
    editorFlags = ConfirmReplace | KeepBackup;
    findText.clear();
    replaceText.clear();
  }
  void TearDown() override { editorPrompt = defaultEditorPrompt; }
};

// One step of a script: a command, or text typed key by key.
struct Step {
  // With `typed` null this is the command to run. With `typed` set it only tells how to type: 0
  // sends single bytes, 1 sends decoded code points.
  uint16_t command = 0;
  const char* typed = nullptr;
  // Bit 1 makes a motion extend the selection, as holding Shift does.
  uint8_t selectMode = 0;
};
Step cmd(uint16_t c, uint8_t mode = 0) { return {c, nullptr, mode}; }
Step type(const char* text) { return {0, text, 0}; }
// Characters typed as key events carrying their code points.
Step typeUtf8(const char* text) { return {1, text, 0}; }

// Plays the steps in order on one buffer, so modes switched on by an early step, such as overwrite
// or auto-indent, hold for the later ones.
void run(TestBuffer& b, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.typed != nullptr && s.command == 1) {
      const std::string_view t(s.typed);
      for (size_t p = 0; p < t.size();) {
        char32_t cp = 0;
        // Moves on by at least one byte: a decoder result of 0 would otherwise keep the loop at
        // the same place forever.
        p += std::max<size_t>(text::decodeUtf8(t, p, cp), 1);
        b.typeCodePoint(cp, false);
      }
    } else if (s.typed != nullptr) {
      for (const char* c = s.typed; *c != 0; ++c) {
        // The cast keeps bytes from 0x80 up as 128 to 255 where plain `char` is signed.
        b.typeCharacter(static_cast<uint8_t>(*c), false);
      }
    } else {
      // `selecting` is read afresh for each step, so after `StartSelectCmd` plain motions extend
      // the selection as if Shift were held, until `HideSelectCmd` ends it.
      b.runCommand(s.command, static_cast<uint8_t>(s.selectMode | (b.selecting ? 1 : 0)), false);
    }
  }
}

TEST_F(EditBufferTest, PositionOperations) {
  TestBuffer b;
  // Holds all three kinds of line end. Lines start at offsets 0, 7, 13 and 16, the tab is at 9 and
  // the text is 18 bytes long. Column 5 of the second line falls inside the tab, which covers
  // columns 2 to 7, so its offset is 9, while column 8 is the 'g' at 10.
  b.load("ab cd\r\nef\tgh\nij\rk|l");
  struct Case {
    const char* name;
    TextOffset got;
    TextOffset want;
  };
  const Case cases[] = {
      {"line end of first line", b.lineEnd(1), 5},
      {"line end at text end", b.lineEnd(17), 18},
      {"line start after CR LF", b.lineStart(9), 7},
      {"line start after LF", b.lineStart(14), 13},
      {"line start after lone CR", b.lineStart(17), 16},
      {"line start of first line", b.lineStart(3), 0},
      {"next char over CR LF", b.nextChar(5), 7},
      {"next char at end", b.nextChar(18), 18},
      {"prev char over CR LF", b.prevChar(7), 5},
      {"prev char at 1", b.prevChar(1), 0},
      {"next line", b.nextLine(2), 7},
      {"prev line from mid-line is its start", b.prevLine(8), 7},
      {"prev line from a line start", b.prevLine(7), 0},
      {"next word", b.nextWord(0), 3},
      {"next word over line end", b.nextWord(3), 7},
      {"prev word", b.prevWord(7), 3},
      {"prev word to start", b.prevWord(2), 0},
      {"offset of column inside tab", b.offsetOfColumn(7, 5), 9},
      {"offset of column after tab", b.offsetOfColumn(7, 8), 10},
      {"offset of column past line end", b.offsetOfColumn(7, 40), 12},
      {"line move down keeps column", b.lineMove(2, 1), 9},
      {"line move up from first line stays", b.lineMove(2, -1), 2},
      {"line move down from the last line goes to the end", b.lineMove(16, 3), 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.name;
  }
  EXPECT_EQ(b.columnOf(7, 10), 8) << "a tab at column 2 reaches column 8";
  EXPECT_EQ(b.columnOf(0, 3), 3);
  EXPECT_EQ(b.limit.y, 4);
  EXPECT_EQ(b.cursorPosition, (TextPoint{1, 3}));
}

TEST_F(EditBufferTest, CommandScripts) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<Step> steps;
    const char* want;
  };
  // Start and result use the notation of `load` and `picture`. In the overwrite case 'x' and 'y'
  // replace "ab", but 'z' meets the line end and is inserted, so the line break survives.
  const std::vector<Case> cases = {
      {"typing", "|", {type("hello")}, "hello|"},
      {"typing in the middle", "ad|", {cmd(CharLeftCmd), type("bc")}, "abc|d"},
      {"backspace joins lines, CR LF together", "ab\r\n|cd", {cmd(BackspaceCmd)}, "ab|cd"},
      {"backspace at start does nothing", "|ab", {cmd(BackspaceCmd)}, "|ab"},
      {"delete char before CR LF", "ab|\r\ncd", {cmd(DeleteCharCmd)}, "ab|cd"},
      {"delete word", "ab |cd ef", {cmd(DeleteWordCmd)}, "ab |ef"},
      {"delete to line start", "ab cd|ef\ngh", {cmd(DeleteLineStartCmd)}, "|ef\ngh"},
      {"delete to line end", "ab|cd\ngh", {cmd(DeleteLineEndCmd)}, "ab|\ngh"},
      {"delete line", "x\nab|cd\ngh", {cmd(DeleteLineCmd)}, "x\n|gh"},
      {"new line keeps the file's CR LF", "a\r\nb|c", {cmd(NewLineCmd)}, "a\r\nb\r\n|c"},
      {"new line is LF in a text without line ends", "ab|", {cmd(NewLineCmd)}, "ab\n|"},
      {"auto-indent copies blanks and tabs",
       "    x|",
       {cmd(AutoIndentCmd), cmd(NewLineCmd)},
       "    x\n    |"},
      {"no auto-indent by default", " \tx|", {cmd(NewLineCmd)}, " \tx\n|"},
      {"overwrite replaces, not at line end", "|ab\n", {cmd(InsertModeCmd), type("xyz")}, "xyz|\n"},
      {"word right then left",
       "|ab cd",
       {cmd(WordRightCmd), cmd(WordRightCmd), cmd(WordLeftCmd)},
       "ab |cd"},
      {"line end and start", "ab|cd\nef", {cmd(LineEndCmd)}, "abcd|\nef"},
      {"line down keeps column",
       "ab|c\nd\nefgh",
       {cmd(LineDownCmd), cmd(LineDownCmd)},
       "abc\nd\ne|fgh"},
      {"text start and end", "ab|c\nd", {cmd(TextEndCmd)}, "abc\nd|"},
      {"shift extends selection", "a|bcd", {cmd(CharRightCmd, 1), cmd(CharRightCmd, 1)}, "a<bc|>d"},
      {"extend backward", "abc|d", {cmd(CharLeftCmd, 1), cmd(WordLeftCmd, 1)}, "<|abc>d"},
      {"start-select extends without shift until hidden",
       "a|bcd",
       {cmd(StartSelectCmd), cmd(CharRightCmd), cmd(CharRightCmd), cmd(HideSelectCmd),
        cmd(CharRightCmd)},
       "abcd|"},
      {"typing replaces the selection", "a|bcd", {cmd(CharRightCmd, 1), type("X")}, "aX|cd"},
      {"clear deletes the selection", "a|bcd", {cmd(LineEndCmd, 1), cmd(ClearCmd)}, "a|"},
      {"backspace deletes the selection",
       "ab|cd",
       {cmd(CharLeftCmd, 1), cmd(BackspaceCmd)},
       "a|cd"},
      {"page down moves height - 1 lines",
       "|0\n1\n2\n3\n4\n5\n6",
       {cmd(PageDownCmd)},
       "0\n1\n2\n3\n|4\n5\n6"},
  };
  for (const Case& c : cases) {
    // A new buffer for each case, so that overwrite mode, auto-indent, a started selection or undo
    // data cannot leak into the next one.
    TestBuffer b;
    b.load(c.start);
    run(b, c.steps);
    EXPECT_EQ(b.picture(), c.want) << c.name;
  }
}

// The same keys over multi-byte text: each step takes a whole character
// (accents, wide characters, emoji, flags, joined emoji), columns are screen
// columns and the indicator's count is characters.
TEST_F(EditBufferTest, CommandScriptsOverMultiByteText) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<Step> steps;
    const char* want;
    int column = -1;     // the cursor's screen column, when checked
    int characters = -1; // characters before it on its line, when checked
  };
  // One step can span many bytes: a flag is two code points of four bytes each, so backspace
  // removes 8 bytes, and the joined family is three emoji and two joiners, 18 bytes. Columns and
  // characters differ too: "é€中😀" is four characters but 1 + 1 + 2 + 2 = 6 columns.
  const std::vector<Case> cases = {
      {"backspace takes both bytes of é", "aé|", {cmd(BackspaceCmd)}, "a|", 1, 1},
      {"right steps over a letter and its mark",
       "a|e\u0301b",
       {cmd(CharRightCmd)},
       "ae\u0301|b",
       2,
       2},
      {"a wide character is two columns, one character",
       "|中文",
       {cmd(CharRightCmd)},
       "中|文",
       2,
       1},
      {"left over an emoji", "😀|x", {cmd(CharLeftCmd)}, "|😀x", 0, 0},
      {"delete takes the emoji", "|😀x", {cmd(DeleteCharCmd)}, "|x"},
      {"backspace takes one flag of two", "🇫🇷🇩🇪|", {cmd(BackspaceCmd)}, "🇫🇷|", 2, 1},
      {"backspace takes a joined emoji whole", "a👨‍👩‍👧|", {cmd(BackspaceCmd)}, "a|"},
      {"word right over an accented word", "|café au", {cmd(WordRightCmd)}, "café |au", 5, 5},
      {"word left over a Chinese word",
       "中文 ab|",
       {cmd(WordLeftCmd), cmd(WordLeftCmd)},
       "|中文 ab"},
      {"line down keeps the screen column", "ab|c\n中文x", {cmd(LineDownCmd)}, "abc\n中|文x", 2, 1},
      {"line down into a wide character stops before it",
       "a|bc\n中文",
       {cmd(LineDownCmd)},
       "abc\n|中文",
       0,
       0},
      {"a tab after a wide character reaches column 8", "中\t|x", {}, "中\t|x", 8, 2},
      {"typed characters are UTF-8", "|", {typeUtf8("é€中😀")}, "é€中😀|", 6, 4},
      {"typing is undone whole", "x|", {typeUtf8("é中"), cmd(UndoCmd)}, "x|"},
      {"overwrite replaces a whole character", "|中x", {cmd(InsertModeCmd), typeUtf8("a")}, "a|x"},
      {"shift-right selects a whole character", "|éa", {cmd(CharRightCmd, 1)}, "<é|>a"},
      {"delete a word of multi-byte letters", "|žluť kůň", {cmd(DeleteWordCmd)}, "|kůň"},
  };
  for (const Case& c : cases) {
    TestBuffer b;
    b.load(c.start);
    run(b, c.steps);
    EXPECT_EQ(b.picture(), c.want) << c.name;
    if (c.column >= 0) {
      EXPECT_EQ(b.cursorPosition.x, c.column) << c.name;
    }
    if (c.characters >= 0) {
      EXPECT_EQ(b.cursorCharacters, c.characters) << c.name;
    }
  }
}

// Long lines mixing plain runs (walked eight bytes at a time) with accents,
// controls, a tab and wide characters: every character's column leads back
// to it, and the cursor counts the characters before it.
TEST_F(EditBufferTest, ColumnsOfLongMixedLinesRoundTrip) {
  TestBuffer b(8192);
  // The accents, tab and wide character sit at uneven distances, so the plain runs between them
  // are not all multiples of eight and the eight-byte walk has to stop partway through a block.
  std::string line = std::string(37, 'a') + "é" + std::string(20, 'b') + "\t" +
                     std::string(30, 'c') + "\x7F\x01" + "中" + std::string(17, 'd') + "e\u0301" +
                     std::string(1500, 'f');
  b.load(line + "\n" + "x|");
  int column = 0;
  int characters = 0;
  // Steps by whole characters, so the letter with its combining mark is visited once. The end of
  // the line is included as a position of its own.
  for (TextOffset p = 0; p <= line.size(); p = b.nextChar(p), ++characters) {
    EXPECT_EQ(b.columnOf(0, p), column) << "at " << p;
    EXPECT_EQ(b.offsetOfColumn(0, column), p) << "column " << column;
    // Moving the cursor also moves the gap, so the next pass measures the line with the gap in
    // another place.
    b.moveCursor(p, 0);
    EXPECT_EQ(b.cursorCharacters, characters) << "at " << p;
    // Leaves before the column is advanced; the line feed would otherwise be counted as one more
    // column and spoil the total checked below.
    if (p == line.size()) {
      break;
    }
    const uint8_t c = b.charAt(p);
    // A separate model of the widths. The tab goes to the next multiple of `TabWidth`, from 58 to
    // 64. 0xE4 is the first byte of the one wide character in the line; everything else takes one
    // column, a letter and its mark together.
    column = c == '\t' ? (column / TabWidth + 1) * TabWidth : column + (c == 0xE4 ? 2 : 1);
  }
  EXPECT_EQ(column, 37 + 1 + 20 + 6 + 30 + 2 + 2 + 17 + 1 + 1500); // the tab from 58 to 64
  EXPECT_EQ(b.limit.x, column + 1) << "the view scrolls to the longest line's end";
}

// A text that is not valid UTF-8 is an old cp437 file: typed characters go in
// as their cp437 bytes, characters cp437 lacks are refused, and find and
// replace speak its bytes.
TEST_F(EditBufferTest, Cp437TextTakesCp437Bytes) {
  TestBuffer b;
  // 0x82 is é in cp437, but in UTF-8 it can only continue a character, so this text fails as UTF-8
  // and is taken as cp437.
  b.load("caf\x82 |");
  EXPECT_FALSE(b.utf8Text);
  run(b, {typeUtf8("é")});
  EXPECT_EQ(b.text(), "caf\x82 \x82");
  EXPECT_FALSE(b.typeCodePoint(U'€', false));
  EXPECT_FALSE(b.typeCodePoint(U'中', false));
  EXPECT_EQ(b.text(), "caf\x82 \x82") << "refused characters change nothing";
  // A search runs forward from the cursor, so it has to go back to the start to find the first é
  // at offset 3.
  b.moveCursor(0, 0);
  EXPECT_TRUE(b.search("é", 0)); // the find text is UTF-8
  EXPECT_EQ(b.picture(), "caf<\x82|> \x82");
  EXPECT_FALSE(b.search("€", 0));
  // In a cp437 text each byte is one character: the four bytes of "caf\x82" count as four.
  EXPECT_EQ(b.cursorCharacters, 4);

  TestBuffer fresh;
  fresh.load("|");
  EXPECT_TRUE(fresh.utf8Text) << "a new text is UTF-8";
}

// Copy and paste between a cp437 and a UTF-8 text carry the characters shown.
TEST_F(EditBufferTest, PastingBetweenEncodingsKeepsTheCharacters) {
  TestBuffer old;
  old.load("|caf\x82 \xB0\t\x01");
  // `insertFrom` takes the selected part of its source, so the whole text is selected first.
  old.setSelection(0, old.textLength, false);
  TestBuffer clip;
  ASSERT_TRUE(clip.insertFrom(old, true));
  EXPECT_EQ(clip.text(), "café ░\t\x01") << "tab and controls stay bytes";

  TestBuffer back;
  // The single 0x82 makes this a cp437 text before the paste, so the UTF-8 clip has to be
  // converted back.
  back.load("\x82|");
  ASSERT_TRUE(back.insertFrom(clip, false));
  // The literal is split because a hex escape takes every hex digit after it: written as one,
  // "\x82caf" would be read as a single oversized escape.
  EXPECT_EQ(back.text(), "\x82"
                         "caf\x82 \xB0\t\x01");

  TestBuffer euro;
  euro.load("|€");
  euro.setSelection(0, euro.textLength, false);
  // cp437 has no euro sign, so the paste is refused and the text stays as it was.
  EXPECT_FALSE(back.insertFrom(euro, false));
  EXPECT_EQ(back.text(), "\x82"
                         "caf\x82 \xB0\t\x01");
}

TEST_F(EditBufferTest, UndoAfterEachKindOfChange) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<Step> steps;
    const char* want;
  };
  // Undo removes what was typed and brings back what was deleted, selected. In the case of typing
  // then backspacing, two of the three backspaces only take back the typed "cd" and the third
  // deletes the old 'b', so undo restores just that 'b'.
  const std::vector<Case> cases = {
      {"typing undone", "x|", {type("ab"), cmd(UndoCmd)}, "x|"},
      {"undo keeps nothing about itself", "x|", {type("ab"), cmd(UndoCmd), cmd(UndoCmd)}, "x|"},
      {"moving clears undo", "x|", {type("ab"), cmd(CharLeftCmd), cmd(UndoCmd)}, "xa|b"},
      {"three deletes come back selected",
       "a|xyzb",
       {cmd(DeleteCharCmd), cmd(DeleteCharCmd), cmd(DeleteCharCmd), cmd(UndoCmd)},
       "a<xyz|>b"},
      {"backspaces come back in order",
       "axyz|b",
       {cmd(BackspaceCmd), cmd(BackspaceCmd), cmd(BackspaceCmd), cmd(UndoCmd)},
       "a<xyz|>b"},
      {"typed over a selection",
       "a|bcd",
       {cmd(CharRightCmd, 1), cmd(CharRightCmd, 1), type("XY"), cmd(UndoCmd)},
       "a<bc|>d"},
      {"typing then backspacing into old text",
       "ab|",
       {type("cd"), cmd(BackspaceCmd), cmd(BackspaceCmd), cmd(BackspaceCmd), cmd(UndoCmd)},
       "a<b|>"},
      {"overwrite undone", "|abc", {cmd(InsertModeCmd), type("XY"), cmd(UndoCmd)}, "<ab|>c"},
      {"deleted line", "a\nb|c\nd", {cmd(DeleteLineCmd), cmd(UndoCmd)}, "a\n<bc\n|>d"},
      {"new line with indent", "  x|", {cmd(AutoIndentCmd), cmd(NewLineCmd), cmd(UndoCmd)}, "  x|"},
  };
  for (const Case& c : cases) {
    TestBuffer b;
    b.load(c.start);
    run(b, c.steps);
    EXPECT_EQ(b.picture(), c.want) << c.name;
    // `limit.y` is compared with a full recount of the text, to catch a line count that went wrong
    // while the change was being undone.
    EXPECT_EQ(b.limit.y, EditBuffer::countLineEnds(
                             reinterpret_cast<const uint8_t*>(b.text().data()), b.textLength, 0) +
                             1)
        << c.name;
  }
}

TEST_F(EditBufferTest, SearchOptions) {
  struct Case {
    const char* name;
    const char* text;
    const char* what;
    uint16_t flags;
    const char* want; // empty when not found
  };
  // A match may differ in length from the text searched for: "STRASSE" has seven letters and
  // selects the six of "straße". The selection must therefore follow the matched text, not the
  // length of the search text.
  const Case cases[] = {
      {"whole words skips inside and before underscore", "|xabc abc_ abc. abc", "abc", WholeWords,
       "xabc abc_ <abc|>. abc"},
      {"without whole words", "|xabc abc", "abc", 0, "x<abc|> abc"},
      {"case folded", "|one TWO two", "two", 0, "one <TWO|> two"},
      {"match case", "|one TWO two", "two", MatchCase, "one TWO <two|>"},
      {"forward only", "abc |x", "abc", 0, ""},
      {"empty text never found", "|abc", "", 0, ""},
      {"match at text end", "|ab cd", "cd", WholeWords, "ab <cd|>"},
      {"ß folds to ss", "|Die straße", "STRASSE", 0, "Die <straße|>"},
      {"ss finds ß", "|STRASSE", "straße", 0, "<STRASSE|>"},
      {"É finds é", "|été", "ÉTÉ", 0, "<été|>"},
      {"é finds É", "|x ÉTÉ", "été", WholeWords, "x <ÉTÉ|>"},
      {"match case keeps É and é apart", "|été", "ÉTÉ", MatchCase, ""},
      {"Kelvin sign folds to k", "|\u212Aelvin", "kelvin", 0, "<\u212Aelvin|>"},
      {"whole words: a letter with a mark is part of the word", "|aé bé", "b", WholeWords, ""},
      {"a match never splits a character", "|e\u0301 e", "e", 0, "e\u0301 <e|>"},
      {"whole words among Chinese", "|中文 文", "文", WholeWords, "中文 <文|>"},
  };
  for (const Case& c : cases) {
    TestBuffer b;
    b.load(c.text);
    const bool found = b.search(c.what, c.flags);
    // An empty `want` stands for not found; the picture is compared only after a match.
    EXPECT_EQ(found, c.want[0] != 0) << c.name;
    if (found) {
      EXPECT_EQ(b.picture(), c.want) << c.name;
    }
  }
}

TEST_F(EditBufferTest, FindAndReplaceThroughThePrompt) {
  // The default prompt cancels: find does nothing and says nothing.
  editorPrompt = defaultEditorPrompt;
  TestBuffer quiet;
  quiet.load("|cat");
  quiet.find();
  EXPECT_EQ(quiet.picture(), "|cat");

  // A find dialog that answers OK with a text of its own.
  editorPrompt = [](uint16_t prompt, void* info) -> uint16_t {
    PromptRecorder::prompts.push_back(prompt);
    if (prompt == FindPrompt) {
      // For `FindPrompt` the untyped argument is a `FindRecord`, which the dialog fills in before
      // it answers OK.
      auto* r = static_cast<FindRecord*>(info);
      r->setFindText("dog");
      r->setOptionWord(WholeWords | ReplaceMode);
      return 10;
    }
    return 11;
  };
  TestBuffer b;
  b.load("|dogs dog dog");
  b.find();
  EXPECT_EQ(b.picture(), "dogs <dog|> dog");
  EXPECT_EQ(findText, "dog");
  EXPECT_EQ(editorFlags, WholeWords) << "find drops the replace mode";
  b.searchAgain();
  EXPECT_EQ(b.picture(), "dogs dog <dog|>");
  // The cursor is behind the last match and the search does not wrap round to the start, so this
  // one ends in the not-found prompt.
  b.searchAgain();
  EXPECT_EQ(PromptRecorder::prompts.back(), NotFoundPrompt);
}

TEST_F(EditBufferTest, ReplaceWithConfirmationAndReplaceAll) {
  TestBuffer b;
  b.load("|a cat, a cat, a cat");
  // `searchAgain` works from the global texts and flags, so setting them here replaces the find
  // and replace dialogs.
  findText = "cat";
  replaceText = "dog";
  // Confirm: yes, no (13), then cancel stops the run.
  editorFlags = ReplaceMode | ReplaceEvery | ConfirmReplace;
  // One answer for each match: 12 replaces the first, 13 skips the second, and 11 stops at the
  // third, leaving it unchanged.
  PromptRecorder::answers = {12, 13, 11};
  b.searchAgain();
  EXPECT_EQ(b.text(), "a dog, a cat, a cat");
  EXPECT_EQ(
      (std::vector<uint16_t>{ConfirmReplacePrompt, ConfirmReplacePrompt, ConfirmReplacePrompt}),
      PromptRecorder::prompts);

  // Replace all without confirmation; the end of the matches is silent.
  PromptRecorder::prompts.clear();
  // Back to the start, as the run only covers matches after the cursor. The first "cat" is already
  // "dog", so two are left.
  b.moveCursor(0, 0);
  editorFlags = ReplaceMode | ReplaceEvery;
  replaceText = "cats"; // holds the searched text: must not loop
  b.searchAgain();
  EXPECT_EQ(b.text(), "a dog, a cats, a cats");
  EXPECT_TRUE(PromptRecorder::prompts.empty());
}

TEST_F(EditBufferTest, ReplaceAllStopsWhenTheBufferFills) {
  TestBuffer b(16);
  b.load("|a a a a a");
  findText = "a";
  replaceText = "bbb";
  editorFlags = ReplaceMode | ReplaceEvery;
  // The text grows from 9 bytes to 11, 13 and 15, plus one kept byte each time, so the third
  // replacement fills the 16 bytes exactly. A fourth would need 17 + 1.
  b.searchAgain();
  // Each replacement grows the text by two and keeps the replaced "a" for undo
  // until the next search moves the cursor: three fit in 16 bytes, the fourth
  // does not, and the run ends there instead of failing at every match left.
  EXPECT_EQ(b.text(), "bbb bbb bbb a a");
  EXPECT_EQ(PromptRecorder::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
}

TEST_F(EditBufferTest, FullBufferRefusesAndKeepsTheText) {
  TestBuffer b(10);
  b.load("abcdefgh|");
  // Eight bytes and two more fill the ten exactly, which is still allowed; the next byte is one
  // too many.
  EXPECT_TRUE(b.insertText("ij", false));
  EXPECT_FALSE(b.insertText("k", false));
  EXPECT_EQ(b.picture(), "abcdefghij|");
  EXPECT_EQ(PromptRecorder::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
  // Replacing what was just typed by something shorter still fits.
  b.setSelection(8, 10, false);
  EXPECT_TRUE(b.insertText("X", false));
  EXPECT_EQ(b.picture(), "abcdefghX|");

  // Bytes kept for undo take room: in a full buffer a deleted byte cannot be
  // typed over until the cursor moves and undo lets go of it.
  TestBuffer c(4);
  c.load("ab|cd");
  // Leaves three bytes of text and the deleted 'c' kept for undo, so all four bytes are still in
  // use.
  c.runCommand(DeleteCharCmd, 0, false);
  EXPECT_FALSE(c.insertText("X", false));
  EXPECT_EQ(c.picture(), "ab|d");
  c.undo();
  EXPECT_EQ(c.picture(), "ab<c|>d");
  c.moveCursor(4, 0);
  c.runCommand(BackspaceCmd, 0, false);
  // After the backspace the cursor already stands at 3. Going to 0 first makes a real move, which
  // drops the kept 'd' and frees its byte for the insertion.
  c.moveCursor(0, 0);
  c.moveCursor(3, 0);
  EXPECT_TRUE(c.insertText("X", false));
  EXPECT_EQ(c.picture(), "abcX|");
}

TEST_F(EditBufferTest, AGrowableBufferPassesSixtyFourKilobytesAFixedOneStopsFull) {
  TestBuffer b(16, true);
  // More than 65535 bytes, so an offset or length cut to 16 bits anywhere on the way would show up
  // in the checks below.
  const std::string block(100000, 'x');
  EXPECT_TRUE(b.insertText(block, false));
  EXPECT_TRUE(b.insertText("\ny", false));
  EXPECT_EQ(b.textLength, 100002u);
  EXPECT_EQ(b.cursorPosition, (TextPoint{1, 1}));
  EXPECT_EQ(b.limit.y, 2);
  // The last byte of the text, which must have survived each move to larger storage.
  EXPECT_EQ(b.charAt(100001), 'y');
  EXPECT_TRUE(PromptRecorder::prompts.empty());

  TestBuffer fixed(8);
  EXPECT_TRUE(fixed.insertText("12345678", false));
  EXPECT_FALSE(fixed.insertText("9", false));
  EXPECT_EQ(PromptRecorder::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
  EXPECT_EQ(fixed.text(), "12345678");
}

// Random edits against a plain string: the gap, the cursor's line and column
// and the line count stay exact across gap moves in a large text.
TEST_F(EditBufferTest, RandomEditsMatchAModel) {
  TestBuffer b(MaxBufferSize);
  std::string model;
  // The fixed seed repeats the same edits in each run, so a failing step number can be reproduced.
  std::mt19937 rng(1234);
  // The lone CR and lone LF matter: when they meet they become one line end instead of two, so the
  // line count of a joined text is not just the sum of its parts.
  const char* pieces[] = {"a", "bc", "\n", "\r\n", "\r", "\t", "word ", "x\ny\r\nz"};
  auto lines = [](const std::string& s) {
    return EditBuffer::countLineEnds(reinterpret_cast<const uint8_t*>(s.data()), s.size(), 0);
  };
  for (int step = 0; step < 4000; ++step) {
    const auto op = static_cast<unsigned>(rng() % 10);
    // The limit leaves room for the longest piece: 59999 + 4999 = 64998 bytes, so the insertion is
    // expected to succeed. Once the text is larger, these values of `op` fall through to the
    // cursor move below.
    if (op < 4 && model.size() < 60000) {
      std::string piece = pieces[rng() % 8];
      if (rng() % 50 == 0) {
        piece = std::string(2000 + rng() % 3000, 'q');
      }
      // Both values are read before the insertion, which replaces the selection and changes them.
      // With nothing selected the length is 0 and the model only inserts.
      const size_t at = b.selectionStart; // an undo leaves its text selected
      const size_t selected = b.selectionEnd - b.selectionStart;
      ASSERT_TRUE(b.insertText(piece, false));
      model.replace(at, selected, piece);
    } else if (op < 7) {
      // The added 1 allows the position after the last byte and avoids a division by zero when the
      // text is empty.
      const TextOffset p = static_cast<TextOffset>(rng() % (b.textLength + 1u));
      b.moveCursor(p, 0);
    } else if (op < 9) {
      const TextOffset to =
          static_cast<TextOffset>(std::min<size_t>(b.textLength, b.cursorOffset + rng() % 40));
      // Saved first, because selecting and deleting may move the cursor while the model still
      // needs the old start. The range is up to 39 bytes and may be empty at the text end.
      const size_t from = b.cursorOffset;
      b.setSelection(static_cast<TextOffset>(from), to, rng() % 2 == 0);
      b.deleteSelection();
      model.erase(from, to - from);
    } else {
      b.undo();
      model = b.text(); // undo is checked by its own tests; keep the model in step
    }
    ASSERT_EQ(b.text(), model) << "step " << step << " op " << op;
    // The buffer keeps line, column and line count up to date as it edits; here each is worked out
    // again from the plain text and must agree after every step.
    const std::string before = model.substr(0, b.cursorOffset);
    ASSERT_EQ(b.cursorPosition.y, lines(before)) << "step " << step;
    ASSERT_EQ(b.limit.y, lines(model) + 1) << "step " << step;
    ASSERT_EQ(b.cursorPosition.x, b.columnOf(b.lineStart(b.cursorOffset), b.cursorOffset));
    // Text and gap together fill the buffer, bytes kept for undo being part of the gap.
    ASSERT_EQ(b.textLength + b.gapLength, b.bufferSize);
  }
}

TEST_F(EditBufferTest, SetTextLengthCountsLinesAndChoosesTheLineBreak) {
  struct Case {
    const char* text;
    int lines;
    LineBreak lineBreak;
  };
  // The expected break is that of the first line end: "x\n\r\n" counts as LF although a CR LF
  // follows. A text with no line end gets LF. A line end at the very end opens one more, empty
  // line, so two ends make three lines.
  const Case cases[] = {
      {"", 1, LineBreak::Lf},     {"a\nb\n", 3, LineBreak::Lf},  {"a\r\nb\r\n", 3, LineBreak::CrLf},
      {"a\rb", 2, LineBreak::Cr}, {"x\n\r\n", 3, LineBreak::Lf},
  };
  for (const Case& c : cases) {
    TestBuffer b;
    b.load(c.text);
    EXPECT_EQ(b.limit.y, c.lines) << c.text;
    EXPECT_EQ(b.lineBreak, c.lineBreak) << c.text;
    // Loading a text is not an edit.
    EXPECT_FALSE(b.modified);
  }
}

TEST_F(EditBufferTest, UpdatesAreBatchedUnderTheLock) {
  TestBuffer b;
  b.load("ab|");
  // Drops the flags raised by loading, which would otherwise hide what the edits below cause.
  b.updates = 0;
  b.lock();
  b.insertText("c", false);
  b.moveCursor(0, 0);
  EXPECT_EQ(b.updates, 0);
  b.unlock();
  // The insertion and the cursor move arrive as one combined set of flags once the lock is
  // released.
  EXPECT_EQ(b.updates, UpdateLine | UpdateCursor);
  b.updates = 0;
  b.insertText("\n", false);
  EXPECT_EQ(b.updates, UpdateView) << "a new line redraws the whole view";
}

TEST_F(EditBufferTest, TrackingTheCursorScrolls) {
  TestBuffer b;
  b.view = {10, 3};
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += "line " + std::to_string(i) + "\n";
  }
  b.load("|" + text);
  b.runCommand(LineDownCmd, 0, false);
  b.runCommand(LineDownCmd, 0, false);
  EXPECT_EQ(b.scrollOffset.y, 0);
  b.runCommand(LineDownCmd, 0, false);
  EXPECT_EQ(b.scrollOffset.y, 1) << "one line at a time at the bottom edge";
  b.runCommand(TextEndCmd, 0, true);
  EXPECT_EQ(b.cursorPosition.y, 20);
  EXPECT_EQ(b.scrollOffset.y, 18) << "centred, but not past the last line";
  b.runCommand(TextStartCmd, 0, false);
  EXPECT_EQ(b.scrollOffset.y, 0);
}

} // namespace
} // namespace qv::test
