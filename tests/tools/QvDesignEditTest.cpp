// Designing the demo's About box on the headless host: the dialog as the program
// draws it, moved and resized by mouse and keys, controls added and removed, the
// tab order changed, every edit undone and redone, and the result saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "DesignerApp.h"
#include "DesignerTestKit.h"
#include "DialogDesign.h"
#include "ResourceDocument.h"
#include "support/ScreenPicture.h"
#include <quillview/app/Desktop.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/objects/MemoryStream.h>

namespace qv::test {
namespace {

class DesignerTest : public DesignerTestKit {
protected:
  DesignerTest() : DesignerTestKit("qvdesign_edit_") {
    app->openResource(app->document().find("AboutDialog"));
  }

  DialogDesign& design() { return *app->design(); }
  Button* okButton() { return dynamic_cast<Button*>(design().controls().back()); }

  // The dialog's rows 7 to 9 on the screen (row 0 is the menu bar).
  static Rect buttonRows() { return Rect(0, 8, 40, 11); }
};

TEST_F(DesignerTest, TheDialogIsDrawnWhereItsStoredFormPutsIt) {
  ASSERT_NE(app->design(), nullptr);
  expectScreen(host(),
               {"╔═[■]═══════════ About ════════════════╗",
                "║                                      ║",
                "║            Quillview Demo            ║"},
               Rect(0, 1, 40, 4));
  expectScreen(host(),
               {"║                                      ║",
                "║                  OK   ▄              ║",
                "║                ▀▀▀▀▀▀▀▀              ║"},
               buttonRows());
  // The stored form is untouched by showing it.
  const DesignResource& r = app->document().at(app->document().find("AboutDialog"));
  EXPECT_TRUE(design().storedForm() == r.record);
  EXPECT_EQ(screenRows(host(), Rect(0, 23, 80, 24))[0].substr(0, 48),
            " AboutDialog: StaticText (1,1)-(39,7) tab 1 of 2");
}

TEST_F(DesignerTest, DragMovesAndTheCornerResizesOneEditEach) {
  const uint16_t t = host().tickTime();
  // Press on the button's face, drag four columns right, release.
  host().mouseTo(t + 1, LeftButton, 19, 9);
  host().mouseTo(t + 2, LeftButton, 21, 9);
  host().mouseTo(t + 3, LeftButton, 23, 9);
  host().mouseTo(t + 4, 0, 23, 9);
  pump(10);
  EXPECT_EQ(okButton()->bounds(), Rect(19, 8, 29, 10));
  expectScreen(host(),
               {"║                                      ║",
                "║                      OK   ▄          ║",
                "║                    ▀▀▀▀▀▀▀▀          ║"},
               buttonRows());
  // The bottom-right cell is the corner: drag it two left and the button narrows.
  const uint16_t u = host().tickTime();
  host().mouseTo(u + 1, LeftButton, 28, 10);
  host().mouseTo(u + 2, LeftButton, 26, 10);
  host().mouseTo(u + 3, 0, 26, 10);
  pump(10);
  EXPECT_EQ(okButton()->bounds(), Rect(19, 8, 27, 10));
  // Two edits: undo twice is the stored form as read.
  const DesignResource& r = app->document().at(app->document().find("AboutDialog"));
  EXPECT_TRUE(design().undo());
  EXPECT_EQ(okButton()->bounds(), Rect(19, 8, 29, 10));
  EXPECT_TRUE(design().undo());
  EXPECT_FALSE(design().canUndo());
  EXPECT_TRUE(design().storedForm() == r.record);
  expectScreen(host(),
               {"║                                      ║",
                "║                  OK   ▄              ║",
                "║                ▀▀▀▀▀▀▀▀              ║"},
               buttonRows());
}

TEST_F(DesignerTest, TheTitleRowMovesTheDialogAndItsCornerResizesIt) {
  const uint16_t t = host().tickTime();
  host().mouseTo(t + 1, LeftButton, 30, 1); // the title row
  host().mouseTo(t + 2, LeftButton, 33, 3);
  host().mouseTo(t + 3, 0, 33, 3);
  pump(10);
  EXPECT_EQ(design().dialog()->bounds(), Rect(3, 2, 43, 13));
  expectScreen(host(), {"░░░╔═[■]═══════════ About ════════════════╗"}, Rect(0, 3, 43, 4));
  // The corner, (42,12) on the desktop, is on screen row 13. Smaller than its
  // controls it does not go; larger it does.
  const uint16_t u = host().tickTime();
  host().mouseTo(u + 1, LeftButton, 42, 13);
  host().mouseTo(u + 2, LeftButton, 20, 11);
  host().mouseTo(u + 3, 0, 20, 11);
  pump(10);
  EXPECT_EQ(design().dialog()->bounds(), Rect(3, 2, 43, 13));
  EXPECT_EQ(design().controls().back()->bounds(), Rect(15, 8, 25, 10));
  const uint16_t w = host().tickTime();
  host().mouseTo(w + 1, LeftButton, 42, 13);
  host().mouseTo(w + 2, LeftButton, 46, 15);
  host().mouseTo(w + 3, 0, 46, 15);
  pump(10);
  EXPECT_EQ(design().dialog()->bounds(), Rect(3, 2, 47, 15));
  // The frame follows; the controls stay where they were in the dialog.
  expectScreen(host(), {"═══╝", "░░░░"}, Rect(43, 15, 47, 17));
  EXPECT_EQ(design().controls().back()->bounds(), Rect(15, 8, 25, 10));
  EXPECT_TRUE(design().undo());
  EXPECT_TRUE(design().undo());
  EXPECT_EQ(design().dialog()->bounds(), Rect(0, 0, 40, 11));
}

TEST_F(DesignerTest, KeysSelectMoveResizeRemoveUndoAndRedo) {
  key(KbTab); // the OK button, second in tab order
  ASSERT_EQ(design().selectedView(), okButton());
  key(KbLeft);
  key(KbLeft);
  key(KbUp);
  EXPECT_EQ(okButton()->bounds(), Rect(13, 7, 23, 9));
  key(KbRight, LeftShiftDown); // wider by one
  key(KbDown, LeftShiftDown);  // taller by one
  EXPECT_EQ(okButton()->bounds(), Rect(13, 7, 24, 10));
  // Past the frame is refused: the bottom stays inside.
  key(KbDown, LeftShiftDown);
  EXPECT_EQ(okButton()->bounds(), Rect(13, 7, 24, 10));
  expectScreen(host(),
               {"║                OK    ▄               ║",
                "║                      █               ║",
                "║              ▀▀▀▀▀▀▀▀▀               ║"},
               buttonRows());
  key(KbDel);
  EXPECT_EQ(design().controls().size(), 1u);
  // Ctrl-Z five times: back to the button as stored; Ctrl-Y brings the removal back.
  for (int i = 0; i < 6; ++i) {
    key(0x2C1A);
  }
  ASSERT_EQ(design().controls().size(), 2u);
  EXPECT_EQ(okButton()->bounds(), Rect(15, 8, 25, 10));
  EXPECT_FALSE(design().canUndo());
  for (int i = 0; i < 6; ++i) {
    key(0x1519);
  }
  EXPECT_EQ(design().controls().size(), 1u);
  EXPECT_FALSE(design().canRedo());
}

TEST_F(DesignerTest, WhileTheDesignersMenuRunsItsKeysAreTheMenus) {
  key(KbTab); // the OK button
  // F10 opens the bar; Right moves in it (not the button); Escape closes it.
  host().pressKey(KbF10);
  host().pressKey(KbRight);
  host().pressKey(KbRight);
  host().pressKey(KbEsc);
  host().pressKey(KbEsc);
  pump(12);
  EXPECT_EQ(okButton()->bounds(), Rect(15, 8, 25, 10));
  EXPECT_FALSE(design().canUndo());
  key(KbRight); // and afterwards the design has them again
  EXPECT_EQ(okButton()->bounds(), Rect(16, 8, 26, 10));
}

TEST_F(DesignerTest, ThePropertiesDialogEditsTheSelectedControl) {
  key(KbTab); // the OK button
  // Enter opens the properties; the text is selected, so typing replaces it; Tab
  // reaches the bounds; Enter is OK.
  auto type = [&](std::string_view text) {
    for (const char c : text) {
      host().pressKey(static_cast<uint8_t>(c));
    }
  };
  host().pressKey(KbEnter);
  type("~G~o");
  host().pressKey(KbTab);
  type("5 8 15 10");
  host().pressKey(KbEnter);
  pump(12);
  Button* ok = okButton();
  EXPECT_EQ(ok->title, "~G~o");
  EXPECT_EQ(ok->bounds(), Rect(5, 8, 15, 10));
  expectScreen(host(),
               {"║                                      ║",
                "║        Go   ▄                        ║",
                "║      ▀▀▀▀▀▀▀▀                        ║"},
               buttonRows());
  // Two edits, the bounds and the rest: both undone give the stored form back.
  EXPECT_TRUE(design().undo());
  EXPECT_TRUE(design().undo());
  EXPECT_FALSE(design().canUndo());
  EXPECT_EQ(okButton()->title, "O~K");
}

TEST_F(DesignerTest, AddedControlsTakeTheTabOrderAndRemovingTakesWhatBelongs) {
  design().select(0);                    // the static text
  ASSERT_TRUE(design().resizeBy(0, -4)); // room below it: (1,1)-(39,3)
  ASSERT_TRUE(design().add(ControlKind::CheckBoxes, Point{2, 4}));
  ASSERT_TRUE(design().add(ControlKind::Label, Point{20, 4}));    // tied to the check boxes
  EXPECT_FALSE(design().add(ControlKind::History, Point{20, 5})); // no input line selected
  auto list = design().controls();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(controlClass(*list[2]), "CheckBoxes");
  EXPECT_EQ(dynamic_cast<Label*>(list[3])->link, list[2]);
  expectScreen(host(),
               {"║  [ ] One           Label             ║",
                "║  [ ] Two                             ║",
                "║  [ ] Three                           ║"},
               Rect(0, 5, 40, 8));
  // The OK button, second, moves last in tab order (and in the data record).
  design().select(1);
  ASSERT_TRUE(design().moveInTabOrder(2));
  list = design().controls();
  EXPECT_EQ(controlClass(*list[3]), "Button");
  EXPECT_EQ(design().selected(), 3);
  // Removing the check boxes takes their label with them.
  design().select(1);
  ASSERT_TRUE(design().removeSelected());
  list = design().controls();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(controlClass(*list[1]), "Button");
  // Undo all: the stored form as read, and the data record of the check boxes gone.
  while (design().canUndo()) {
    design().undo();
  }
  const DesignResource& r = app->document().at(app->document().find("AboutDialog"));
  EXPECT_TRUE(design().storedForm() == r.record);
}

TEST_F(DesignerTest, TheStoredDialogOpensAtTheFirstControlInTabOrder) {
  DialogDesign fresh(new Dialog(Rect(0, 0, 40, 12), "Dialog"));
  ASSERT_TRUE(fresh.add(ControlKind::InputLine, Point{12, 2}));
  ASSERT_TRUE(fresh.add(ControlKind::Label, Point{2, 2}));
  ASSERT_TRUE(fresh.add(ControlKind::Button, Point{14, 8})); // selected: current in the design
  const auto list = fresh.controls();
  ASSERT_EQ(fresh.dialog()->current, list[2]);
  MemoryStream in(fresh.storedForm());
  auto* loaded = dynamic_cast<Dialog*>(in.readObject());
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(dynamic_cast<InputLine*>(loaded->current), nullptr);
  EXPECT_EQ(fresh.dialog()->current, list[2]); // the selection in the designer stays
  loaded->destroy();
}

TEST_F(DesignerTest, SavingWritesTheEditAndOnlyIt) {
  design().select(1);
  ASSERT_TRUE(design().moveBy(3, 0));
  ASSERT_TRUE(app->saveFile());
  ResourceDocument back;
  std::string error;
  ASSERT_TRUE(back.open(path_, error)) << error;
  ResourceDocument original;
  ASSERT_TRUE(original.open(std::string(QV_BINARY_DIR) + "/rezgen/QVRDEMO.REZ", error));
  ASSERT_EQ(back.count(), original.count());
  for (int i = 0; i < back.count(); ++i) {
    if (back.at(i).key != "AboutDialog") {
      EXPECT_TRUE(back.at(i).record == original.at(i).record) << back.at(i).key;
    }
  }
  auto* about = dynamic_cast<Dialog*>(back.at(back.find("AboutDialog")).object);
  ASSERT_NE(about, nullptr);
  auto* ok = dynamic_cast<Button*>(about->firstSubview());
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->bounds(), Rect(18, 8, 28, 10));
  EXPECT_EQ(about->origin, (Point{0, 0})); // not centred into the designer's desktop
}

} // namespace
} // namespace qv::test
