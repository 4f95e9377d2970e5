// The controls show UTF-8 text by columns: Latin with a precomposed letter
// (é), CJK (中文, two columns each), a base with a combining mark (é as e and
// U+0301) and an emoji (😀, two columns), in buttons, labels, static texts,
// check boxes, list boxes, history lists and message boxes; a wide character
// that the control's edge, a marker or a divider cuts shows as a blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/HistoryStore.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

const std::string e1 = "\xC3\xA9";           // é, one code point
const std::string e2 = "e\xCC\x81";          // é, e + combining acute
const std::string zh = "\xE4\xB8\xAD";       // 中
const std::string wen = "\xE6\x96\x87";      // 文
const std::string grin = "\xF0\x9F\x98\x80"; // 😀

class ControlTextPicturesTest : public DialogTest {
protected:
  // A dialog at the desktop's top-left holding `views`, after them a line that
  // takes the focus: screen column = dialog column, screen row = dialog row + 1.
  Dialog* show(const std::vector<View*>& views) {
    auto* d = new Dialog(Rect(0, 0, 60, 16), "Text");
    for (View* v : views) {
      d->addSubview(v);
    }
    d->addSubview(new InputLine(Rect(40, 14, 50, 15), 10));
    theDesktop->addSubview(d);
    return d;
  }
  static Rect area(int x, int y, int w, int h) { return Rect(x, y + 1, x + w, y + 1 + h); }
};

TEST_F(ControlTextPicturesTest, ButtonsCentreTheirCaptionsByColumns) {
  struct Case {
    std::string title;
    std::string face; // the caption row, shadow column included
    std::string attributes;
  };
  const std::vector<Case> cases = {
      // Captions 5 columns wide in a 10-wide button sit at column (9 - 5 - 1) / 2 + 1 = 2.
      {"~" + zh + "~" + e1 + grin, "  " + zh + e1 + grin + "  ▄", "wghhgggggw"},
      {e2 + "~" + grin + "~" + e1 + "x", "  " + e2 + grin + e1 + "x  ▄", "wgghhggggw"},
      // A caption wider than the face covers the shadow column, as ASCII does;
      // 中 at columns 9-10 is cut by the button's right edge: a blank.
      {"abcdefg" + zh, "  abcdefg ", "wggggggggg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Dialog* d = show({new Button(Rect(2, 2, 12, 4), c.title, OkCmd, 0)});
    expectScreen(host(), {c.face}, area(2, 2, 10, 1));
    expectAttributes(host(), {c.attributes}, dialogLegend, area(2, 2, 10, 1));
    d->destroy();
  }
}

TEST_F(ControlTextPicturesTest, StaticTextsWrapByColumnsBetweenClusters) {
  struct Case {
    const char* name;
    int width;
    std::string text;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"words wrap by their widths",
       6,
       "ab " + zh + wen + zh + " " + e2 + grin + " x",
       {"ab    ", zh + wen + zh, e2 + grin + " x "}},
      {"a word wider than the line is cut before the cluster that does not fit",
       5,
       zh + wen + zh + wen,
       {zh + wen + " ", zh + wen + " ", "     "}},
      {"a centred line is centred by its width",
       6,
       "\x03" + zh + e1,
       {" " + zh + e1 + "  ", "      ", "      "}},
      {"a mark on a space stays with it",
       4,
       "ab \xCC\x81"
       "cd",
       {"ab \xCC\x81"
        "c",
        "d   ", "    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog* d = show({new StaticText(Rect(2, 2, 2 + c.width, 5), c.text)});
    expectScreen(host(), c.rows, area(2, 2, c.width, 3));
    d->destroy();
  }
}

TEST_F(ControlTextPicturesTest, LabelsAndClustersShowWideHotLettersAndCutWideCharacters) {
  auto* line = new InputLine(Rect(20, 2, 30, 3), 10);
  Dialog* d =
      show({new Label(Rect(2, 2, 8, 3), "~" + zh + "~" + wen + zh, line), line,
            new CheckBoxes(Rect(2, 4, 30, 6), makeStringItem("~" + grin + "~" + e2,
                                                             makeStringItem(zh + "x", nullptr))),
            new RadioButtons(Rect(2, 7, 11, 8), makeStringItem("a" + zh + wen, nullptr))});
  // The label's 中 at columns 5-6 is cut by its right edge.
  expectScreen(host(), {" " + zh + wen + " "}, area(2, 2, 6, 1));
  expectAttributes(host(), {"wkkwww"}, {{'w', 0x70}, {'k', 0x7E}}, area(2, 2, 6, 1));
  // Both items' texts are three columns wide, so the column is 3 + 6 wide.
  expectScreen(host(), {" [ ] " + grin + e2 + "    ", " [ ] " + zh + "x    "}, area(2, 4, 12, 2));
  expectAttributes(host(), {"cccccCCcccccc", "ccccccccccccc"}, {{'c', 0x30}, {'C', 0x3E}},
                   area(2, 4, 13, 2));
  // The radio button's 文 at columns 7-8 is cut by the cluster's right edge.
  expectScreen(host(), {" (•) a" + zh + " "}, area(2, 7, 9, 1));
  d->destroy();
}

TEST_F(ControlTextPicturesTest, ListBoxesShowTextByColumnsAndCutAtDividersAndScrolling) {
  auto* bar = new ScrollBar(Rect(20, 2, 21, 5));
  auto* box = new ListBox(Rect(2, 2, 16, 5), 2, bar); // two columns of 8, the second cut
  auto* strings = new StringCollection(4, 4);
  for (const std::string& s : {"a" + e2 + grin, "b" + zh + wen + zh, "c" + e1, "dxyz" + grin}) {
    strings->insertString(s);
  }
  Dialog* d = show({bar, box});
  box->newList(strings);
  // Each column shows 6 columns of text from its second column. 中 at columns
  // 6-7 of the first column meets the divider, 😀 at 13-14 the box's right edge:
  // blanks.
  expectScreen(
      host(),
      {" a" + e2 + grin + "  │ dxyz ", " b" + zh + wen + " │      ", " c" + e1 + "    │      "},
      area(2, 2, 14, 3));

  // A list box scrolled sideways: a wide character its left edge cuts shows as a blank.
  auto* hBar = new ScrollBar(Rect(30, 6, 40, 7));
  auto* wide = new ListBox(Rect(30, 2, 40, 5), 1, nullptr);
  wide->hBar = hBar;
  d->addSubview(hBar);
  d->addSubview(wide);
  auto* more = new StringCollection(1, 1);
  more->insertString(zh + wen + "abc");
  wide->newList(more);
  hBar->setParams(2, 0, 10, 1, 1); // the text from its second column: 中 is cut
  expectScreen(host(), {"  " + wen + "abc   "}, area(30, 2, 10, 1));
  hBar->setParams(3, 0, 10, 1, 1);
  expectScreen(host(), {" " + wen + "abc    "}, area(30, 2, 10, 1));
  d->destroy();
  strings->destroy(); // the lists stay the program's
  more->destroy();
}

TEST_F(ControlTextPicturesTest, HistoryListsMeasureTheirEntriesByColumns) {
  clearHistory();
  historyAdd(1, zh + wen + zh + wen); // 12 bytes, 8 columns
  auto* hBar = new ScrollBar(Rect(0, 5, 6, 6));
  auto* pane = new HistoryPane(Rect(0, 0, 6, 5), hBar, nullptr, 1);
  EXPECT_EQ(hBar->maxValue, 8 - 6 + 3);
  pane->destroy();
  hBar->destroy();
}

TEST_F(ControlTextPicturesTest, MessageBoxesWrapTheirTextByColumns) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    text += zh + wen + zh + " "; // 6 columns and a space
  }
  std::vector<std::string> rows;
  app->atIdle = [&] {
    if (rows.empty()) {
      rows = screenRows(host(), Rect(23, 10, 58, 14));
      host().pressKey(KbEnter);
    }
  };
  messageBox(text, InformationKind | OkButton);
  app->atIdle = nullptr;
  // The text area is 35 columns: five words (34 columns) a row, never half a glyph.
  const std::string five = zh + wen + zh + " " + zh + wen + zh + " " + zh + wen + zh + " " + zh +
                           wen + zh + " " + zh + wen + zh + " ";
  ASSERT_EQ(rows.size(), 4u);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(rows[static_cast<size_t>(y)], five) << y;
  }
  EXPECT_EQ(rows[2], zh + wen + zh + " " + zh + wen + zh + "                      ");
}

} // namespace
} // namespace qv::test
