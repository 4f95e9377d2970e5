// The main looks of the controls, as screen pictures: buttons (focused,
// default, disabled, pressed), clusters with marks and cursor, an input line
// scrolled with its arrows, static text wrapping and labels.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>

namespace qv::test {
namespace {

constexpr uint16_t HelpCmd = 250;

class ControlPicturesTest : public DialogTest {
protected:
  // A dialog at the desktop's top-left: screen column = dialog column, screen row =
  // dialog row + 1.
  Dialog* openDialog(int width, int height) {
    auto* d = new Dialog(Rect(0, 0, width, height), "Looks");
    return d;
  }
  void show(Dialog* d) { theDesktop->addSubview(d); }
  static Rect dialogArea(int x, int y, int w, int h) { return Rect(x, y + 1, x + w, y + 1 + h); }
};

TEST_F(ControlPicturesTest, ButtonsFocusedDefaultDisabledAndPressed) {
  View::forbidCommand(HelpCmd);
  Dialog* d = openDialog(40, 8);
  auto* ok = new Button(Rect(2, 4, 12, 6), "O~K~", OkCmd, IsDefault);
  auto* cancel = new Button(Rect(13, 4, 23, 6), "Cancel", CancelCmd, 0);
  auto* help = new Button(Rect(24, 4, 34, 6), "~H~elp", HelpCmd, 0);
  d->addSubview(ok);
  d->addSubview(cancel);
  d->addSubview(help);
  d->addSubview(new InputLine(Rect(2, 2, 22, 3), 30));
  show(d);
  const Rect area = dialogArea(2, 4, 32, 2);

  // The input line has the focus: OK shows the default look, Help is dimmed.
  expectScreen(host(), {"    OK   ▄   Cancel ▄    Help  ▄", "  ▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀"},
               area);
  expectAttributes(host(), {"wddddhdddwbwggggggggwbwxxxxxxxxw", "wwwwwwwwwwbwwwwwwwwwwbwwwwwwwwww"},
                   dialogLegend, area);

  // Tab, Tab: Cancel has the focus and takes the default look from OK.
  sendKey(KbTab);
  sendKey(KbTab);
  ASSERT_EQ(d->current, cancel);
  EXPECT_FALSE(ok->amDefault);
  EXPECT_TRUE(cancel->amDefault);
  expectAttributes(host(), {"wgggghgggwbwsssssssswbwxxxxxxxxw", "wwwwwwwwwwbwwwwwwwwwwbwwwwwwwwww"},
                   dialogLegend, area);

  // Pressed: the face moves one column right and loses its shadow.
  cancel->drawState(true);
  expectScreen(host(), {"    OK   ▄    Cancel     Help  ▄", "  ▀▀▀▀▀▀▀▀              ▀▀▀▀▀▀▀▀"},
               area);
  expectAttributes(host(), {"wgggghgggwbwwssssssssbwxxxxxxxxw", "wwwwwwwwwwbwwwwwwwwwwbwwwwwwwwww"},
                   dialogLegend, area);

  // Tab on skips the disabled Help button and returns to the input line: OK is the default again.
  sendKey(KbTab);
  EXPECT_TRUE(ok->amDefault);
  EXPECT_FALSE(cancel->amDefault);
  View::allowCommand(HelpCmd);
}

TEST_F(ControlPicturesTest, ButtonCaptionPlacementAndMarkersOnMonochrome) {
  Dialog* d = openDialog(40, 8);
  auto* wide = new Button(Rect(2, 2, 16, 5), "~W~ide", OkCmd, LeftJustify);
  d->addSubview(wide);
  show(d);
  // Three rows: the caption sits on row height/2 - 1 = 0, at column 1 + 1 when left-justified.
  expectScreen(host(), {"  Wide       ▄", "             █", "  ▀▀▀▀▀▀▀▀▀▀▀▀"},
               dialogArea(2, 2, 14, 3));
  showMarkers = true;
  wide->drawState(false);
  // Selected: markers at both ends, brackets inside, no shadow characters.
  expectScreen(host(), {"»[Wide      ]«", " [          ] ", "              "},
               dialogArea(2, 2, 14, 3));
  showMarkers = false;
}

TEST_F(ControlPicturesTest, ClustersShowMarksAndTheCursor) {
  Dialog* d = openDialog(50, 8);
  auto* boxes = new CheckBoxes(
      Rect(2, 2, 30, 4),
      makeStringItem("~B~old", makeStringItem("~I~talic", makeStringItem("~U~nderline", nullptr))));
  auto* radios = new RadioButtons(
      Rect(32, 2, 46, 5),
      makeStringItem("~R~ed", makeStringItem("~G~reen", makeStringItem("B~l~ue", nullptr))));
  d->addSubview(boxes);
  d->addSubview(radios);
  show(d);
  const uint16_t marks = 0x0004;
  boxes->importData(recordBytes(marks));
  const uint16_t choice = 1;
  radios->importData(recordBytes(choice));
  ASSERT_EQ(d->current, radios);

  // Two rows: the second column starts at 8 + 6 = 14, "~I~talic" counting its tildes.
  expectScreen(host(), {" [ ] Bold      [X] Underline", " [ ] Italic                 "},
               dialogArea(2, 2, 28, 2));
  expectAttributes(host(), {"ccccckccccccccccccckcccccccc", "ccccckcccccccccccccccccccccc"},
                   dialogLegend, dialogArea(2, 2, 28, 2));
  expectScreen(host(), {" ( ) Red      ", " (•) Green    ", " ( ) Blue     "},
               dialogArea(32, 2, 14, 3));
  // The radio cluster is selected: its cursor, moved to the imported choice, is in
  // the selected colour and the text cursor blinks inside that box.
  expectAttributes(host(), {"ccccckcccccccc", "CCCCCkCCCCCCCC", "cccccckccccccc"}, dialogLegend,
                   dialogArea(32, 2, 14, 3));
  EXPECT_EQ(host().cursorX(), 32 + 2);
  EXPECT_EQ(host().cursorY(), 3 + 1);
}

TEST_F(ControlPicturesTest, InputLineScrolledShowsItsArrows) {
  Dialog* d = openDialog(40, 6);
  auto* line = new InputLine(Rect(2, 2, 14, 3), 40);
  d->addSubview(line);
  show(d);
  for (char c : std::string("abcdefghijklmno")) {
    sendKey(HeadlessHost::keyCodeOf(c));
  }
  // 12 wide shows 10 characters; with 15 and the cursor at the end, scroll is 5.
  EXPECT_EQ(line->scroll, 5);
  expectScreen(host(), {"◄fghijklmno "}, dialogArea(2, 2, 12, 1));
  expectAttributes(host(), {"aiiiiiiiiiii"}, dialogLegend, dialogArea(2, 2, 12, 1));
  EXPECT_EQ(host().cursorX(), 2 + 11);

  sendKey(KbHome);
  // Text beyond the right edge: the right arrow; nothing to the left.
  expectScreen(host(), {" abcdefghij►"}, dialogArea(2, 2, 12, 1));
  expectAttributes(host(), {"iiiiiiiiiiia"}, dialogLegend, dialogArea(2, 2, 12, 1));

  // Entering the line selects everything that is shown.
  line->selectAll(true);
  expectAttributes(host(), {"iIIIIIIIIIIa"}, dialogLegend, dialogArea(2, 2, 12, 1));
}

TEST_F(ControlPicturesTest, StaticTextWrapsAndCentresParagraphs) {
  Dialog* d = openDialog(30, 10);
  d->addSubview(new StaticText(Rect(2, 2, 5, 5), "ab cd"));
  d->addSubview(new StaticText(Rect(6, 2, 9, 5), "abcdefg"));
  d->addSubview(new StaticText(Rect(10, 2, 24, 7), "\x03"
                                                   "centred text here\r\nleft\r\rx"));
  show(d);
  expectScreen(host(), {"ab ", "cd ", "   "}, dialogArea(2, 2, 3, 3));
  expectScreen(host(), {"abc", "def", "g  "}, dialogArea(6, 2, 3, 3));
  // The first paragraph is centred line by line; the carriage return ends it, and
  // a line feed right after it is skipped, and a second carriage return is an empty line.
  expectScreen(
      host(),
      {" centred text ", "     here     ", "left          ", "              ", "x             "},
      dialogArea(10, 2, 14, 5));
}

TEST_F(ControlPicturesTest, LabelLightsWhileItsControlHasTheFocus) {
  Dialog* d = openDialog(40, 6);
  auto* line = new InputLine(Rect(10, 2, 30, 3), 20);
  auto* other = new InputLine(Rect(10, 3, 30, 4), 20);
  d->addSubview(line);
  d->addSubview(new Label(Rect(2, 2, 9, 3), "~N~ame", line));
  d->addSubview(other);
  show(d);
  // `other` was added last and is current: the label is unlit.
  expectAttributes(host(), {"wkwwwww"}, {{'w', 0x70}, {'k', 0x7E}}, dialogArea(2, 2, 7, 1));
  sendKey(0x3100); // Alt-N
  EXPECT_EQ(d->current, line);
  expectScreen(host(), {" Name  "}, dialogArea(2, 2, 7, 1));
  expectAttributes(host(), {"WkWWWWW"}, {{'W', 0x7F}, {'k', 0x7E}}, dialogArea(2, 2, 7, 1));
}

TEST_F(ControlPicturesTest, ControlsWiderThanALineBufferShowNothingForeign) {
  // A stored dialog may hold a control thousands of columns wide, shifted left
  // so that only its far end shows. What lies beyond one line buffer is never
  // read, so those screen cells keep what was there.
  Dialog* d = openDialog(80, 12);
  auto* line = new InputLine(Rect(1, 1, 20, 2), 10);
  d->addSubview(line);
  show(d);
  const Rect area = dialogArea(0, 2, 80, 8);
  const std::vector<std::string> before = screenRows(host(), area);
  const Rect wide(-3000, 2, 80, 4);
  d->addSubview(new Button(wide, "O~K~", OkCmd, 0));
  d->addSubview(new Label(Rect(-3000, 4, 80, 5), "~N~ame", line));
  d->addSubview(new HistoryButton(Rect(-3000, 5, 80, 6), line, 7));
  d->addSubview(new StaticText(Rect(-3000, 6, 80, 8), "text"));
  d->addSubview(new CheckBoxes(Rect(-3000, 8, 80, 10),
                               makeStringItem("~O~ne", makeStringItem("Two", nullptr))));
  d->refresh();
  EXPECT_EQ(screenRows(host(), area), before);
}

TEST_F(ControlPicturesTest, ButtonsTallerThanTheDialogShowTheirLastRows) {
  // A stored button may be thousands of rows tall; only the rows inside the
  // dialog show, with the face, its shadow column and the shadow row below.
  Dialog* d = openDialog(40, 8);
  d->addSubview(new Button(Rect(2, -3000, 12, 4), "O~K~", OkCmd, 0));
  d->addSubview(new Button(Rect(14, -3000, 24, 1), "~N~o", CancelCmd, 0));
  show(d);
  expectScreen(host(), {"  ▀▀▀▀▀▀▀▀"}, dialogArea(14, 0, 10, 1));
  expectScreen(host(), {"         █", "         █", "  ▀▀▀▀▀▀▀▀"}, dialogArea(2, 1, 10, 3));
  expectAttributes(host(), {"wggggggggw", "wggggggggw", "wwwwwwwwww"}, dialogLegend,
                   dialogArea(2, 1, 10, 3));
}

} // namespace
} // namespace qv::test
