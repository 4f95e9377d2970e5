// Editing the demo's menu bar and status line: the tree of lines, items added,
// edited, moved and removed, undo to the stored form, the preview shown as a
// bar with its drop-downs, and the designer's keys in the editor.
#include <gtest/gtest.h>

#include <filesystem>

#include "DesignerApp.h"
#include "DesignerTestKit.h"
#include "MenuDesign.h"
#include "ResourceDocument.h"
#include "support/ScreenPicture.h"
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/menus/Menu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>

namespace qv::test {
namespace {

class MenuDesignTest : public DesignerTestKit {
protected:
  MenuDesignTest() : DesignerTestKit("qvdesign_menu_") {}

  const DesignResource& stored(const char* key) {
    return app->document().at(app->document().find(key));
  }
};

TEST_F(MenuDesignTest, TheMenuTreeIsListedAndShownAsABarWithTheSelectedLinesDropDown) {
  app->openResource(app->document().find("MenuBar"));
  MenuDesign* m = app->menuDesign();
  ASSERT_NE(m, nullptr);
  const auto lines = m->lines();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(m->describe(lines[0]), "~\xF0~ > help 7");
  EXPECT_EQ(m->describe(lines[1]), "  ~A~bout  [] cmd 1002 help 8");
  EXPECT_EQ(m->describe(lines[2]), "  ----------");
  EXPECT_EQ(m->describe(lines[8]), "  ~O~pen...  [F3] cmd 1000 key 3D00 help 14");
  app->selectMenuLine(3); // Puzzle, in the system menu
  // The preview: the bar on row 14, the system menu open below it with Puzzle lit.
  expectScreen(host(),
               {"  ≡  File  Windows  Options", "  ┌─────────────┐          ",
                "  │ About       │          ", "  ├─────────────┤          ",
                "  │ Puzzle      │          "},
               Rect(0, 14, 27, 19));
  app->selectMenuLine(8); // Open..., in the File menu
  expectScreen(host(), {"     ┌───────────────┐        ", "     │ Open...    F3 │        "},
               Rect(0, 15, 30, 17));
}

TEST_F(MenuDesignTest, KeysAddEditMoveAndRemoveAndUndoGivesTheStoredFormBack) {
  app->openResource(app->document().find("MenuBar"));
  MenuDesign* m = app->menuDesign();
  ASSERT_NE(m, nullptr);
  const std::vector<uint8_t> original = m->storedForm();
  const size_t count = m->lines().size();
  app->selectMenuLine(1); // About
  key(KbIns);             // a new item after About
  ASSERT_EQ(m->lines().size(), count + 1);
  EXPECT_EQ(app->menuLine(), 2);
  EXPECT_EQ(m->describe(m->lines()[2]), "  ~N~ew item  [] cmd 1000");
  ASSERT_TRUE(m->setItem(2, "~Q~uit", "Alt-X", KbAltX, 1, 0, false));
  EXPECT_EQ(m->describe(m->lines()[2]), "  ~Q~uit  [Alt-X] cmd 1 key 2D00");
  key(KbCtrlPgUp); // before About
  EXPECT_EQ(app->menuLine(), 1);
  EXPECT_EQ(m->describe(m->lines()[1]), "  ~Q~uit  [Alt-X] cmd 1 key 2D00");
  key(KbShiftIns); // a separator below it
  EXPECT_EQ(m->describe(m->lines()[2]), "  ----------");
  key(KbF4); // a sub-menu with one item
  EXPECT_EQ(m->describe(m->lines()[3]), "  ~N~ew menu >");
  EXPECT_EQ(m->describe(m->lines()[4]), "    ~N~ew item  [] cmd 1000");
  app->selectMenuLine(0);
  key(KbDel); // the whole system menu
  EXPECT_EQ(m->describe(m->lines()[0]), "~F~ile > help 13");
  // Undo every step: the bar as stored; redo them all, and the result round-trips.
  while (m->canUndo()) {
    key(0x2C1A);
  }
  EXPECT_TRUE(m->storedForm() == original);
  while (m->canRedo()) {
    key(0x1519);
  }
  EXPECT_EQ(m->describe(m->lines()[0]), "~F~ile > help 13");
  ASSERT_TRUE(app->saveFile());
  ResourceDocument back;
  std::string error;
  ASSERT_TRUE(back.open(path_, error)) << error;
  EXPECT_TRUE(back.at(back.find("MenuBar")).record == m->storedForm());
}

TEST_F(MenuDesignTest, StatusRangesAndEntriesAreEditedLikewise) {
  app->openResource(app->document().find("StatusLine"));
  MenuDesign* m = app->menuDesign();
  ASSERT_NE(m, nullptr);
  const std::vector<uint8_t> original = m->storedForm();
  const auto lines = m->lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(m->describe(lines[0]).rfind("Help contexts ", 0), 0u);
  app->selectMenuLine(0);
  key(KbIns); // an entry at the start of the range
  EXPECT_EQ(m->describe(m->lines()[1]), "  ~F?~ New  key 0000 cmd 1000");
  ASSERT_TRUE(m->setEntry(1, "~F8~ Mark", KbF8, 1234));
  app->selectMenuLine(1);
  // The preview shows the selected range's entries.
  EXPECT_NE(screenRows(host(), Rect(0, 22, 80, 23))[0].find("F8 Mark"), std::string::npos);
  EXPECT_FALSE(m->setRange(0, 9, 3)); // min above max
  ASSERT_TRUE(m->setRange(0, 0, 100));
  key(KbShiftIns); // a new range after the first
  while (m->canUndo()) {
    m->undo();
  }
  EXPECT_TRUE(m->storedForm() == original);
  (void)stored("StatusLine");
}

} // namespace
} // namespace qv::test
