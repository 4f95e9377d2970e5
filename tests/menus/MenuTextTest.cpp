// Menus and the status line with UTF-8 text: the bar and the boxes measured in
// columns, shortcut texts placed by their widths, a wide character the box's
// frame or the line's end cuts shown as a blank, the cp437 "≡" title as
// before, and hot letters of any character.
#include <gtest/gtest.h>

#include <string>

#include "views/ViewTestKit.h"
#include <quillview/devices/EventSource.h>
#include <quillview/menus/DropDownMenu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>

namespace qv::test {
namespace {

const std::string zh = "\xE4\xB8\xAD";       // 中
const std::string wen = "\xE6\x96\x87";      // 文
const std::string e1 = "\xC3\xA9";           // é
const std::string e2 = "e\xCC\x81";          // é as e and a combining acute
const std::string grin = "\xF0\x9F\x98\x80"; // 😀

using MenuText = ViewTest;

// The bar: the cp437 byte 0xF0 (≡), a CJK title, a combining mark, an emoji.
Menu* barMenu() {
  return makeMenu(makeMenuItem(
      "~\xF0~", "", 0, 100, 0,
      makeMenuItem("~" + zh + "~" + wen, "Ctrl+" + zh, 0, 101, 0,
                   makeMenuItem("~" + e2 + "~dit", "", 0, 102, 0,
                                makeMenuItem("~" + grin + "~", "", 0, 103, 0, nullptr)))));
}

TEST_F(MenuText, TheBarAndTheBoxesMeasureTitlesAndShortcutsInColumns) {
  Menu* m = barMenu();
  auto* bar = new MenuBar(Rect(0, 0, 22, 1), m);
  root->addSubview(bar);
  expectScreen(host(), {"  ≡  " + zh + wen + "  " + e2 + "dit  " + grin + "   "},
               Rect(0, 0, 22, 1));
  // 😀 takes two columns: its entry runs from 16 to 20.
  EXPECT_EQ(bar->itemRect(m->items->next->next->next), Rect(16, 0, 20, 1));

  // "中文" is 4 columns and "Ctrl+中" 7 (8 bytes): 4 + 6 + 7 + 2 = 19.
  Menu* one = makeMenu(makeMenuItem("~" + zh + "~" + wen, "Ctrl+" + zh, 0, 101, 0, nullptr));
  EXPECT_EQ(DropDownMenu::boxBounds(Rect(0, 0, 80, 25), one), Rect(0, 0, 19, 3));
  auto* box = new DropDownMenu(Rect(0, 2, 80, 25), one, nullptr);
  root->addSubview(box);
  expectScreen(host(), {" │ " + zh + wen + "  Ctrl+" + zh + " │ "}, Rect(0, 3, 19, 4));
  bar->destroy();
  box->destroy();
  freeMenu(one);
}

TEST_F(MenuText, AWideCharacterUnderTheFrameOfABoxCutShortIsABlank) {
  // A box the screen cuts to 8 columns: 文 at columns 5-6 meets the frame at 6.
  Menu* m = makeMenu(makeMenuItem("~" + zh + "~" + wen + zh, "", 0, 101, 0, nullptr));
  auto* box = new DropDownMenu(Rect(0, 0, 20, 3), m, nullptr);
  box->applyBounds(Rect(0, 0, 8, 3));
  root->addSubview(box);
  expectScreen(host(), {" ┌────┐ ", " │ " + zh + " │ ", " └────┘ "}, Rect(0, 0, 8, 3));
  box->destroy();
  freeMenu(m);
}

TEST_F(MenuText, HotLettersOfAnyCharacter) {
  // Alt-Space finds the cp437 ≡ title, never 😀 whose first byte is 0xF0 too.
  auto* emojiFirst = new MenuBar(
      Rect(0, 0, 40, 1), makeMenu(makeMenuItem("~" + grin + "~", "", 0, 103, 0,
                                               makeMenuItem("~\xF0~", "", 0, 100, 0, nullptr))));
  EXPECT_EQ(emojiFirst->findItem(altCharOf(KbAltSpace)), emojiFirst->menu->items->next);
  emojiFirst->destroy();

  auto* barView = new MenuBar(Rect(0, 0, 40, 1), barMenu());
  MenuBar& bar = *barView;
  Menu* m = bar.menu;
  MenuItem* emoji = m->items->next->next->next;
  Event typed;
  typed.what = KeyPress;
  typed.keyCode = KbCodePoint;
  typed.codePoint = 0x4E2D; // 中
  EXPECT_EQ(bar.findTypedItem(typed), m->items->next);
  typed.codePoint = 0x1F600; // 😀
  EXPECT_EQ(bar.findTypedItem(typed), emoji);
  typed.keyCode = 0x1265; // e: the base of the combining-mark title
  typed.codePoint = 'e';
  EXPECT_EQ(bar.findTypedItem(typed), m->items->next->next);
  barView->destroy();
}

class HintedStatusLine : public StatusLine {
public:
  using StatusLine::StatusLine;
  std::string hint(uint16_t) override { return zh + wen + zh + wen; }
};

TEST_F(MenuText, StatusEntriesAndHintsGoByColumnsAndTheLineEndCutsAWideCharacter) {
  auto* line = new HintedStatusLine(
      Rect(0, 0, 19, 1),
      makeStatusRange(0, 0xFFFF,
                      makeStatusEntry("~" + e1 + "~ " + grin, KbF1, 100,
                                      makeStatusEntry("~" + zh + "~", KbF2, 101, nullptr)),
                      nullptr));
  root->addSubview(line);
  // " é 😀 " takes 6 columns, " 中 " 4; the hint gets 19 - 12 = 7 columns: 中文中 and a blank.
  expectScreen(host(), {" " + e1 + " " + grin + "  " + zh + " │ " + zh + wen + zh + " "},
               Rect(0, 0, 19, 1));
  EXPECT_EQ(line->entryAt(Point(9, 0)), line->items->next);
  EXPECT_EQ(line->entryAt(Point(10, 0)), nullptr);
  line->destroy();
}

} // namespace
} // namespace qv::test
