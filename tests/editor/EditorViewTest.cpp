// The editor view on the headless host: the key maps with their prefixes and
// Shift, drawing, the indicator, the mouse, scroll bars, the clipboard and the
// enabled commands.
#include <gtest/gtest.h>

#include "editor/EditorTestKit.h"
#include "support/ScreenPicture.h"
#include <quillview/devices/MemoryPool.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// Feeds key and mouse events to an editor on the headless host and compares the result with a text
// picture, a screen area or the recorded prompts. Small helpers build key values, makeEditor puts
// an editor without bars or indicator under the root, and press sends it keys directly. loadText
// sets a known text and cursor first, and textPicture reads the state back. Mouse events are
// queued on the host with tick times and fetched through the root instead. Prompts go to
// PromptLog, whose lists all tests share and the base fixture resets for each one.
uint16_t ctrlKey(char letter) {
  // Takes an upper-case letter. The scan code in the high byte is that of the plain lower-case
  // key; only the low byte differs for Ctrl.
  const uint16_t scan = HeadlessHost::keyCodeOf(static_cast<char>(letter - 'A' + 'a')) & 0xFF00;
  // The low byte is the control character: S is the 19th letter, so it gives 0x13.
  return static_cast<uint16_t>(scan | (letter - 'A' + 1));
}
Key ctrl(char letter) { return {ctrlKey(letter)}; }
Key ch(char c) { return {HeadlessHost::keyCodeOf(c)}; }
// The code stays that of the plain key: the shift flag reaches the editor through the host's shift
// state, which pressKey sets for the one event only.
Key shifted(uint16_t code) { return {code, LeftShiftDown}; }

class EditorViewTest : public EditorTest {
protected:
  Editor* makeEditor(const Rect& r = Rect(0, 0, 30, 5), uint16_t bufferSize = 1024) {
    auto* e = new Editor(r, nullptr, nullptr, nullptr, bufferSize);
    root->addSubview(e);
    return e;
  }
  void press(Editor& e, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      pressKey(host(), e, k);
    }
  }
};

TEST_F(EditorViewTest, KeyMapTable) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<Key> keys;
    const char* want;
  };
  // The pictures mark the cursor with | and a selection with < and >; typed marks such as X or ^
  // show where the cursor was in mid-sequence. Up and Down go by screen cells: in "Up into a wide
  // character" the cursor is at column 2, the second cell of 中, so it stops before it at column 1.
  const std::vector<Case> cases = {
      {"typing and arrows", "|", {ch('a'), ch('b'), {KbLeft}, ch('X')}, "aX|b"},
      {"Ctrl-S and Ctrl-D", "ab|c", {ctrl('S'), ctrl('S'), ctrl('D')}, "a|bc"},
      {"Ctrl-A and Ctrl-F by words", "one two| three", {ctrl('A'), ctrl('F')}, "one two |three"},
      {"Ctrl-E and Ctrl-X by lines",
       "ab\ncd|\nef",
       {ctrl('E'), ctrl('X'), ctrl('X')},
       "ab\ncd\nef|"},
      {"Home and End", "ab|cd", {{KbHome}, ch('X'), {KbEnd}, ch('Y')}, "XabcdY|"},
      {"Ctrl-Q S and Ctrl-Q D",
       "ab|cd",
       {ctrl('Q'), ch('s'), ch('1'), ctrl('Q'), ctrl('D')},
       "1abcd|"},
      {"Ctrl-Q R and Ctrl-Q C",
       "a\nb|\nc",
       {ctrl('Q'), ch('R'), ch('<'), ctrl('Q'), ch('c')},
       "<a\nb\nc|"},
      {"Ctrl-PgUp and Ctrl-PgDn", "a\nb|\nc", {{KbCtrlPgUp}, ch('['), {KbCtrlPgDn}}, "[a\nb\nc|"},
      {"Ctrl-Q Y deletes to line end", "ab|cd\nx", {ctrl('Q'), ch('y')}, "ab|\nx"},
      {"Ctrl-Q H deletes to line start", "ab|cd", {ctrl('Q'), ctrl('H')}, "|cd"},
      {"Ctrl-Y deletes the line", "a\nb|c\nd", {ctrl('Y')}, "a\n|d"},
      {"Ctrl-T deletes a word", "|ab cd", {ctrl('T')}, "|cd"},
      {"Ctrl-G and Del delete forward", "|abc", {ctrl('G'), {KbDel}}, "|c"},
      {"Backspace and Ctrl-H", "abc|", {{KbBack}, ctrl('H')}, "a|"},
      {"Enter starts a line", "ab|", {{KbEnter}, ch('c')}, "ab\nc|"},
      {"Tab is typed", "|x", {{KbTab}}, "\t|x"},
      {"Ctrl-U undoes typing", "x|", {ch('a'), ch('b'), ctrl('U')}, "x|"},
      {"Ins switches to overwrite", "|abc", {{KbIns}, ch('X'), ch('Y')}, "XY|c"},
      {"Ctrl-V switches to overwrite", "|abc", {ctrl('V'), ch('X')}, "X|bc"},
      {"Shift-arrows select", "a|bcd", {shifted(KbRight), shifted(KbRight)}, "a<bc|>d"},
      {"Shift-End selects to line end", "a|bc\nd", {shifted(KbEnd)}, "a<bc|>\nd"},
      {"Shift-Home selects backwards", "ab|c", {shifted(KbHome)}, "<|ab>c"},
      {"Ctrl-K B extends without Shift until Ctrl-K H",
       "|abcd",
       {ctrl('K'), ch('b'), {KbRight}, {KbRight}, ctrl('K'), ch('H'), {KbRight}},
       "abc|d"},
      {"Ctrl-K B then typing replaces the block",
       "|abcd",
       {ctrl('K'), ctrl('B'), {KbRight}, {KbRight}, ch('Z')},
       "Z|cd"},
      {"a key the prefix table lacks is a plain key", "ab|", {ctrl('Q'), ch('x')}, "abx|"},
      {"a plain key after a prefix still moves", "ab|", {ctrl('K'), {KbLeft}, ch('-')}, "a-|b"},
      {"Ctrl-Left and Ctrl-Right",
       "ab cd| ef",
       {{KbCtrlLeft}, ch('^'), {KbCtrlRight}},
       "ab ^cd |ef"},
      // Over multi-byte text every key takes whole characters.
      {"arrows over wide characters and emoji", "|中😀é", {{KbRight}, {KbRight}, ch('-')}, "中😀-|é"},
      {"Backspace and Del take whole characters", "e\u0301|😀x", {{KbBack}, {KbDel}}, "|x"},
      {"Ctrl-Left over an accented word", "naïve café|", {ctrl('A'), ch('^')}, "naïve ^|café"},
      {"Down keeps the screen column", "中文|x\nabcde", {{KbDown}, ch('^')}, "中文x\nabcd^|e"},
      {"Up into a wide character stops before it",
       "x中文\nab|cde",
       {{KbUp}, ch('^')},
       "x^|中文\nabcde"},
      {"Shift-Left selects an emoji whole", "a😀|", {shifted(KbLeft)}, "a<|😀>"},
  };
  for (const Case& c : cases) {
    // Each row gets a new editor, so overwrite mode, block marking or undo from one row cannot
    // reach the next.
    Editor* e = makeEditor();
    loadText(e->content, c.start);
    press(*e, c.keys);
    EXPECT_EQ(textPicture(e->content), c.want) << c.name;
    // No row may leave a prefix half entered, or the next key would be read through the wrong key
    // map.
    EXPECT_EQ(e->keyState, 0) << c.name;
    e->destroy();
  }
}

TEST_F(EditorViewTest, QuickPrefixIssuesFindInEveryForm) {
  Editor* e = makeEditor();
  for (const Key& k : {ch('f'), ch('F'), ctrl('F')}) {
    PromptLog::prompts.clear();
    press(*e, {ctrl('Q'), k});
    EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{FindPrompt});
  }
  PromptLog::prompts.clear();
  press(*e, {ctrl('Q'), ch('a')});
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{ReplacePrompt});
}

TEST_F(EditorViewTest, DrawsTabsSelectionAndScrolledText) {
  Editor* e = makeEditor(Rect(0, 0, 12, 3));
  loadText(e->content, "abc\tX\nline two\nthird\nfourth");
  e->content.setSelection(1, 10, false); // "bc\tX\nline"
  // The tab at column 3 fills up to the next multiple of 8, which puts X at column 8.
  expectScreen(host(),
               {
                   "abc     X   ",
                   "line two    ",
                   "third       ",
               },
               Rect(0, 0, 12, 3));
  // Normal text is colour 6 (0x16), selected colour 7 (0x17): a selected line end
  // shows the selection to the right edge.
  expectAttributes(host(),
                   {
                       "nsssssssssss",
                       "ssssnnnnnnnn",
                       "nnnnnnnnnnnn",
                   },
                   {{'n', 0x16}, {'s', 0x17}}, Rect(0, 0, 12, 3));
  e->content.setSelection(4, 4, false);
  EXPECT_EQ(e->content.cursorPosition.x, 8) << "the cursor after a tab at column 3";
  EXPECT_EQ(host().cursorX(), 8);
  // Scrolled down one line and right two columns.
  e->content.scrollTo(2, 1);
  expectScreen(host(), {"ne two      ", "ird         ", "urth        "}, Rect(0, 0, 12, 3));
}

// A wide character that the view's edge cuts shows as a blank, at the right
// edge and when scrolled sideways; a line runs on past column 256.
TEST_F(EditorViewTest, WideCharactersAtTheEdgesAndLongLines) {
  Editor* e = makeEditor(Rect(0, 0, 6, 3));
  loadText(e->content, "abcde中x\n中文字\n" + std::string(300, 'x') + "é€");
  // 中 would take columns 5 and 6 and only column 5 is visible, so a blank stands there.
  expectScreen(host(), {"abcde ", "中文字", "xxxxxx"}, Rect(0, 0, 6, 3));
  e->content.scrollTo(1, 0);
  // One column on, the 中 in the second row loses its left half at the edge and becomes a blank,
  // while the one in the first row now fits whole.
  expectScreen(host(), {"bcde中", " 文字 ", "xxxxxx"}, Rect(0, 0, 6, 3));
  // End on the long line scrolls to its end: the view draws its visible part.
  e->content.moveCursor(e->content.lineStart(e->content.textLength), 0);
  sendCommand(*e, LineEndCmd);
  // The 300 x's, é and € take one cell each, so the line end is column 302. Scrolling to 297 = 302
  // - 6 + 1 puts the cursor in the last of the 6 cells.
  EXPECT_EQ(e->content.cursorPosition.x, 302);
  EXPECT_EQ(e->content.scrollOffset.x, 297);
  expectScreen(host(), {"      ", "      ", "xxxé€ "}, Rect(0, 0, 6, 3));
  EXPECT_EQ(host().cursorX(), 5);
}

// Characters arrive as key events: cp437 ones with their byte and code point,
// others as KbCodePoint with the code point alone.
TEST_F(EditorViewTest, TypedCharactersCarryTheirCodePoints) {
  Editor* e = makeEditor();
  loadText(e->content, "|");
  const struct {
    uint16_t keyCode;
    char32_t codePoint;
  } keys[] = {
      {0x0082, U'é'}, {0x0082, 0}, {KbCodePoint, U'€'}, {KbCodePoint, U'中'}, {KbCodePoint, U'😀'}};
  // The second key has no code point, so its byte 0x82, é in cp437, must supply the character;
  // that gives the second é in the text.
  for (const auto& k : keys) {
    Event ev;
    ev.what = KeyPress;
    ev.keyCode = k.keyCode;
    ev.codePoint = k.codePoint;
    e->onEvent(ev);
    EXPECT_EQ(ev.what, NoEvent) << "the editor takes the character";
  }
  EXPECT_EQ(e->content.text(), "éé€中😀");
}

TEST_F(EditorViewTest, IndicatorShowsPositionAndModifiedMark) {
  auto* indicator = new PositionIndicator(Rect(0, 10, 14, 11));
  root->addSubview(indicator);
  auto* e = new Editor(Rect(0, 0, 30, 5), nullptr, nullptr, indicator, 1024);
  root->addSubview(e);
  expectScreen(host(), {"═════ 1:1 ════"}, Rect(0, 10, 14, 11));
  loadText(e->content, "ab\ncd|");
  e->content.modified = false;
  e->content.update(UpdateCursor);
  expectScreen(host(), {"═════ 2:3 ════"}, Rect(0, 10, 14, 11));
  pressKey(host(), *e, ch('x'));
  expectScreen(host(), {"☼════ 2:4 ════"}, Rect(0, 10, 14, 11));
  e->content.setSelection(0, 0, false);
  for (int i = 0; i < 11; ++i) {
    pressKey(host(), *e, {KbEnter});
  }
  // The colon stays at column 7.
  expectScreen(host(), {"☼═══ 12:1 ════"}, Rect(0, 10, 14, 11));
  // The column counts characters: two wide ones and a letter with its mark.
  loadText(e->content, "中文e\u0301|");
  // Three characters precede the cursor, though they take five screen cells, so the column shown
  // is 4 and not 6.
  expectScreen(host(), {"═════ 1:4 ════"}, Rect(0, 10, 14, 11));
}

TEST_F(EditorViewTest, MouseClickDragAndDoubleClick) {
  Editor* e = makeEditor(Rect(2, 1, 22, 6));
  loadText(e->content, "first line\nsecond\nthird line|");
  // Press on "second" at its 'c', drag to row 3 column 4, release.
  host().mouseAt(1, 0x02, LeftButton, 2 + 2, 1 + 1);
  host().mouseAt(2, 0x01, LeftButton, 2 + 4, 1 + 2);
  host().mouseAt(3, 0x04, 0, 2 + 4, 1 + 2);
  Event ev;
  // A fetch that finds nothing advances the host by one tick, so looping brings the queued events
  // due at their tick times; the root aborts the run after 2000 empty polls.
  auto next = [&] {
    do {
      root->fetchEvent(ev);
    } while (ev.what == NoEvent);
  };
  next();
  ASSERT_EQ(ev.what, MousePress);
  // One press event is enough: the editor itself fetches the move and the release from the root
  // before onEvent returns.
  e->onEvent(ev);
  EXPECT_EQ(textPicture(e->content), "first line\nse<cond\nthir|>d line");
  // A click past the end of a line lands at its end.
  host().mouseAt(20, 0x02, LeftButton, 2 + 15, 1);
  host().mouseAt(21, 0x04, 0, 2 + 15, 1);
  next();
  e->onEvent(ev);
  EXPECT_EQ(textPicture(e->content), "first line|\nsecond\nthird line");
  // A double click selects whole lines.
  host().mouseAt(22, 0x02, LeftButton, 2 + 1, 1 + 1);
  host().mouseAt(23, 0x04, 0, 2 + 1, 1 + 1);
  host().mouseAt(24, 0x02, LeftButton, 2 + 1, 1 + 1);
  host().mouseAt(25, 0x04, 0, 2 + 1, 1 + 1);
  next();
  // The first press is handled on its own; the second, on the same cell two ticks later, arrives
  // marked as double.
  e->onEvent(ev);
  next();
  ASSERT_NE(ev.mouse.isDouble, 0);
  e->onEvent(ev);
  EXPECT_EQ(textPicture(e->content), "first line\n<second\n|>third line");
}

TEST_F(EditorViewTest, ScrollBarsFollowAndDrive) {
  const auto [e, horizontal, vertical] = addBarredEditor();
  loadText(e->content, numberedLines(40));
  e->content.update(UpdateCursor);
  // The 40 line ends make 41 lines, the last one empty, and 5 rows show, so the top line can go no
  // further than 36.
  EXPECT_EQ(vertical->maxValue, 41 - 5);
  EXPECT_EQ(vertical->pageStep, 4);
  EXPECT_EQ(horizontal->maxValue, 256 - 30);
  EXPECT_EQ(horizontal->pageStep, 15);
  sendCommand(*e, TextEndCmd);
  EXPECT_EQ(vertical->value, e->content.scrollOffset.y);
  // Moving the bar scrolls the text.
  vertical->changeValue(7);
  EXPECT_EQ(e->content.scrollOffset.y, 7);
  expectScreen(host(), {"line 7                        "}, Rect(0, 0, 30, 1));
  // The first editor goes before the second takes over its two bars, so that only one editor
  // answers to them.
  e->destroy();

  // Past 16 bits the bar follows the text to its end, and its news of that
  // never pulls the text back.
  auto* big = new Editor(Rect(0, 0, 30, 5), horizontal, vertical, nullptr, 400000);
  root->addSubview(big);
  // The 50000 numbers take 288890 bytes with their line ends and so fit the buffer of 400000;
  // loadText would cut a longer text.
  std::string text;
  for (int i = 0; i < 50000; ++i) {
    text += std::to_string(i) + "\n";
  }
  loadText(big->content, text);
  sendCommand(*big, TextEndCmd);
  // 50001 lines less 5 rows is 49996, above the 32767 a signed 16-bit value can hold.
  EXPECT_EQ(big->content.scrollOffset.y, 50001 - 5);
  EXPECT_EQ(vertical->value, 50001 - 5);
  expectScreen(host(), {"49996                         "}, Rect(0, 0, 30, 1));
  sendCommand(*big, LineUpCmd);
  EXPECT_EQ(big->content.scrollOffset.y, 50001 - 5);
  vertical->changeValue(100);
  EXPECT_EQ(big->content.scrollOffset.y, 100);
}

TEST_F(EditorViewTest, ClipboardCutCopyPaste) {
  auto* clip = new Editor(Rect(0, 10, 30, 12), nullptr, nullptr, nullptr, 1024);
  root->addSubview(clip);
  theClipboard = clip;
  Editor* e = makeEditor();
  loadText(e->content, "one |two three");
  press(*e, {shifted(KbCtrlRight), {KbCtrlIns}});
  EXPECT_EQ(textPicture(clip->content), "<two |>");
  EXPECT_FALSE(clip->content.modified) << "the clipboard never counts as modified";
  // End drops the selection first, so the paste adds "two " at the end rather than replacing the
  // marked word.
  press(*e, {{KbEnd}, {KbShiftIns}});
  EXPECT_EQ(textPicture(e->content), "one two threetwo |");
  press(*e, {{KbHome}, shifted(KbCtrlRight), {KbShiftDel}});
  EXPECT_EQ(textPicture(e->content), "|two threetwo ");
  EXPECT_EQ(textPicture(clip->content), "<one |>") << "a new clip replaces the selected one";
  // Copying with nothing selected leaves the clipboard alone.
  press(*e, {{KbCtrlIns}});
  EXPECT_EQ(textPicture(clip->content), "<one |>");
  // Ctrl-K K and Ctrl-K C are copy and paste too.
  press(*e, {shifted(KbRight), ctrl('K'), ch('k'), {KbEnd}, ctrl('K'), ch('c')});
  EXPECT_EQ(textPicture(e->content), "two threetwo t|");
  e->destroy();
  clip->destroy();
  EXPECT_EQ(theClipboard, nullptr) << "a destroyed clipboard is forgotten";
}

TEST_F(EditorViewTest, CommandsFollowTheEditorState) {
  Editor* e = makeEditor();
  e->changeState(Active, true);
  auto enabled = [](uint16_t c) { return View::isCommandEnabled(c); };
  EXPECT_FALSE(enabled(UndoCmd));
  EXPECT_FALSE(enabled(CutCmd));
  EXPECT_TRUE(enabled(FindCmd));
  pressKey(host(), *e, ch('a'));
  EXPECT_TRUE(enabled(UndoCmd));
  // Shift-Left marks the a just typed, and a selection is what cut, copy and clear depend on.
  pressKey(host(), *e, shifted(KbLeft));
  EXPECT_TRUE(enabled(CutCmd));
  EXPECT_TRUE(enabled(CopyCmd));
  EXPECT_TRUE(enabled(ClearCmd));
  EXPECT_FALSE(enabled(PasteCmd)) << "no clipboard";
  e->changeState(Active, false);
  EXPECT_FALSE(enabled(FindCmd));
  EXPECT_FALSE(enabled(CutCmd));
}

TEST_F(EditorViewTest, NoBufferMeansNotValid) {
  auto* e = new Editor(Rect(0, 0, 10, 2), nullptr, nullptr, nullptr, 0xFFF0);
  EXPECT_TRUE(e->validate(ValidityCheckCmd));
  e->destroy();
  // heapBudget is a global, so it is lowered for this one constructor and put back at once; the
  // editor stays without a buffer even though memory is there again when validate runs.
  const size_t budget = heapBudget;
  heapBudget = 1000; // nothing of 64 KB can be had now
  auto* starved = new Editor(Rect(0, 0, 10, 2), nullptr, nullptr, nullptr, 0xFFF0);
  heapBudget = budget;
  EXPECT_FALSE(starved->validate(ValidityCheckCmd));
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
  EXPECT_EQ(starved->content.bufferSize, 0);
  pressKey(host(), *starved, ch('a'));
  EXPECT_EQ(starved->content.textLength, 0);
  starved->destroy();
}

} // namespace
} // namespace qv::test
