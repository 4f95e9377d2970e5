// Menu records, builders, the box size rule, hot letters and shortcut keys,
// and the stored forms of the menu bar, the drop-down box and the status line.
#include <gtest/gtest.h>

#include <vector>

#include <quillview/devices/EventSource.h>
#include <quillview/menus/DropDownMenu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

// "~F~ile": Open (F3), Save (F2, command 101), separator, "~W~indows" sub-menu, Exit.
Menu* sampleMenu() {
  // Each builder takes the rest of the list as its last argument, so the innermost call runs first
  // and the finished chain reads Open, Save, separator, Windows, Exit. Tests reach items by
  // counting next links from Open: one for Save, four for Exit.
  return makeMenu(makeSubMenu(
      "~F~ile", 7,
      makeMenu(makeMenuItem(
          "~O~pen", "F3", KbF3, 100, 1,
          makeMenuItem(
              "~S~ave", "F2", KbF2, 101, 2,
              makeSeparator(makeSubMenu(
                  "~W~indows", 3, makeMenu(makeMenuItem("~T~ile", "", 0x1234, 102, 4, nullptr)),
                  makeMenuItem("E~x~it", "Alt-X", KbAltX, QuitCmd, 5, nullptr)))))),
      nullptr));
}

// The set of enabled commands is shared by all views, and makeMenuItem reads it when it sets an
// item's disabled flag. It is reset before and after each test so that a command forbidden in one
// cannot dim items in another.
class MenuRecords : public ::testing::Test {
protected:
  void SetUp() override { View::replaceCommands(initialCommands()); }
  void TearDown() override { View::replaceCommands(initialCommands()); }
};

TEST_F(MenuRecords, BuildersSkipEmptyNamesAndMissingCommandsOrMenus) {
  // A builder that refuses its arguments returns the tail unchanged, so a skipped entry leaves no
  // gap in the chain and the rest of the menu survives.
  MenuItem* tail = makeSeparator(nullptr);
  EXPECT_EQ(makeMenuItem("", "x", 0, 100, 0, tail), tail);
  EXPECT_EQ(makeMenuItem("~A~", "x", 0, 0, 0, tail), tail);
  Menu* unused = makeMenu(nullptr);
  EXPECT_EQ(makeSubMenu("", 0, unused, tail), tail); // the menu stays the caller's
  freeMenu(unused);
  EXPECT_EQ(makeSubMenu("~B~", 0, nullptr, tail), tail);
  MenuItem* item = makeMenuItem(std::string(40, 'n'), std::string(40, 'p'), 0, 100, 0, tail);
  EXPECT_EQ(item->name.size(), MaxMenuTextLength);
  EXPECT_EQ(item->param.size(), MaxMenuTextLength);
  // The disabled flag is taken when an item is built. The item made before this call keeps its
  // enabled state although it has the same command 100, and only the one built afterwards starts
  // disabled.
  View::forbidCommand(100);
  MenuItem* off = makeMenuItem("~C~", "", 0, 100, 0, item);
  EXPECT_TRUE(off->disabled);
  EXPECT_FALSE(item->disabled);
  // The chain runs from off through item to tail, so wrapping its head in a menu frees all three.
  freeMenu(makeMenu(off));
}

TEST_F(MenuRecords, BoxSizeFollowsNamesParamsAndSubMenus) {
  Menu* m = makeMenu(makeMenuItem(
      "~O~pen...", "F3", KbF3, 100, 0,
      makeMenuItem(
          "~C~hange dir...", "", 0, 101, 0,
          makeSeparator(makeMenuItem("~D~OS shell", "", 0, 102, 0,
                                     makeMenuItem("E~x~it", "Alt-X", KbAltX, 1, 0, nullptr))))));
  // The widest entry sets the width: "Change dir..." has 13 columns, and 6 more for frame and
  // margins give 19. Five items plus two frame rows give 7 rows, from 1 to 8. In the next check
  // the same 19 by 7 box placed at 70,20 would end at 89,27, so it moves left by 9 and up by 3.
  EXPECT_EQ(DropDownMenu::boxBounds(Rect(0, 1, 80, 24), m), Rect(0, 1, 19, 8));
  // Pushed left and up by the overhang, keeping its size.
  EXPECT_EQ(DropDownMenu::boxBounds(Rect(70, 20, 80, 24), m), Rect(61, 17, 80, 24));
  Menu* sub = makeMenu(makeSubMenu("~W~indows", 0, makeMenu(nullptr), nullptr));
  // A sub-menu entry needs 3 more columns for its arrow: 7 for "Windows", 6 and 3 make 16.
  EXPECT_EQ(DropDownMenu::boxBounds(Rect(0, 0, 80, 25), sub), Rect(0, 0, 16, 3));
  freeMenu(sub);
  freeMenu(m);
}

TEST_F(MenuRecords, HotLettersAndShortcutKeysSkipDisabledItems) {
  MenuBar bar(Rect(0, 0, 80, 1), sampleMenu());
  Menu* file = bar.menu->items->subMenu;
  DropDownMenu box(Rect(0, 1, 80, 24), file, &bar);
  EXPECT_EQ(bar.findItem('f'), bar.menu->items);
  // The hot letter is the one between the tildes, not the first of the name, so Exit answers to x.
  EXPECT_EQ(box.findItem('x'), file->items->next->next->next->next);
  EXPECT_EQ(box.findItem('t'), nullptr); // Tile is in the sub-menu, not this menu
  EXPECT_EQ(box.findItem(0), nullptr);
  // Depth first through the whole tree.
  MenuItem* tile = bar.findHotKey(0x1234);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->command, 102);
  EXPECT_EQ(bar.findHotKey(KbF2)->command, 101);

  // Forbidding a command does not touch menus already built. updateMenu copies the new state into
  // the tree, sub-menus included, and returns whether any flag changed; until it runs, both
  // searches would still find Save.
  View::forbidCommand(101);
  EXPECT_TRUE(MenuView::updateMenu(bar.menu));
  EXPECT_FALSE(MenuView::updateMenu(bar.menu)); // nothing left to change
  EXPECT_EQ(bar.findHotKey(KbF2), nullptr);
  EXPECT_EQ(box.findItem('s'), nullptr);
  View::allowCommand(101);
  EXPECT_TRUE(MenuView::updateMenu(bar.menu));
  EXPECT_EQ(box.findItem('S'), file->items->next);
  freeMenu(bar.menu); // the box's menu is part of the bar's tree
}

TEST_F(MenuRecords, AltSpaceFindsTheEntryTitledWithCharacter0xF0) {
  MenuBar bar(Rect(0, 0, 80, 1),
              makeMenu(makeSubMenu(
                  "~a~", 0, makeMenu(makeMenuItem("~x~", "", 0, 100, 0, nullptr)),
                  makeSubMenu("~\xF0~", 0, makeMenu(makeMenuItem("~y~", "", 0, 101, 0, nullptr)),
                              nullptr))));
  // Alt-Space translates to character 0xF0, so a title with that character as its hot letter is
  // opened by this key through the ordinary letter search.
  EXPECT_EQ(bar.findItem(altCharOf(KbAltSpace)), bar.menu->items->next);
  EXPECT_EQ(bar.findItem(altCharOf(0x1E00)), bar.menu->items); // Alt-A, any case
  freeMenu(bar.menu);
}

TEST_F(MenuRecords, HelpContextComesFromTheNearestHighlightedItem) {
  MenuBar bar(Rect(0, 0, 80, 1), sampleMenu());
  Menu* file = bar.menu->items->subMenu;
  DropDownMenu box(Rect(0, 1, 80, 24), file, &bar);
  // With nothing highlighted in the box or its parent bar the answer is 0. Otherwise a highlighted
  // item with a nonzero context wins, and a box without one asks its parent, which gives File's 7
  // here.
  EXPECT_EQ(box.helpContext(), 0);
  bar.current = bar.menu->items;
  EXPECT_EQ(box.helpContext(), 7);
  box.current = file->items->next->next; // the separator has no context
  EXPECT_EQ(box.helpContext(), 7);
  box.current = file->items;
  EXPECT_EQ(box.helpContext(), 1);
  freeMenu(bar.menu);
}

// The menu tree of a bar with one entry "~A~" opening a menu of an item
// "~B~" (command 0x0102, key 0x3D00, help 0x0005, param "F3") and a separator.
const std::vector<uint8_t> StoredTree = {
    0xFF, 0x03, '~',  'A',  '~',                          // entry, name
    0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00,             // command 0, enabled, no key, help 9
    0xFF, 0x03, '~',  'B',  '~',                          //   item, name
    0x02, 0x01, 0x00, 0x00, 0x3D, 0x05, 0x00,             //   0x0102, enabled, F3, help 5
    0x02, 'F',  '3',                                      //   param
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   separator: no name, zeros
    0x00,                                                 //   end of the sub-menu
    0x00};                                                // end of the bar's menu

// The qualified call bypasses the virtual store, so only the base view's bytes are written. The
// fixtures can then list just what the derived class adds.
std::vector<uint8_t> viewPart(const View& v) {
  MemoryStream s;
  v.View::store(s);
  return s.bytes();
}

TEST_F(MenuRecords, MenuBarStoredFormMatchesTheFixture) {
  MenuBar bar(
      Rect(0, 0, 80, 1),
      makeMenu(makeSubMenu(
          "~A~", 9, makeMenu(makeMenuItem("~B~", "F3", KbF3, 0x0102, 5, makeSeparator(nullptr))),
          nullptr)));
  // Calling store directly writes no type id, which is why the loading constructor can read from
  // position 0.
  MemoryStream s;
  bar.store(s);
  std::vector<uint8_t> expected = viewPart(bar);
  expected.insert(expected.end(), StoredTree.begin(), StoredTree.end());
  EXPECT_EQ(s.bytes(), expected);

  s.seek(0);
  MenuBar loaded(s);
  ASSERT_TRUE(s.ok());
  // Ending exactly at the size shows that the reader consumed both end markers and nothing was
  // left over.
  EXPECT_EQ(s.position(), s.size());
  MenuItem* a = loaded.menu->items;
  ASSERT_NE(a, nullptr);
  // The stored tree has no field for the default item; loading sets it to the first item.
  EXPECT_EQ(loaded.menu->defaultItem, a);
  EXPECT_EQ(a->name, "~A~");
  EXPECT_EQ(a->helpContext, 9);
  MenuItem* b = a->subMenu->items;
  EXPECT_EQ(b->command, 0x0102);
  EXPECT_EQ(b->keyCode, KbF3);
  EXPECT_EQ(b->param, "F3");
  ASSERT_NE(b->next, nullptr);
  EXPECT_TRUE(b->next->isSeparator());
  EXPECT_EQ(b->next->next, nullptr);
  EXPECT_EQ(loaded.parentMenu, nullptr);
  EXPECT_EQ(loaded.current, nullptr);
  // Loading builds a separate tree, so each bar's menu is freed on its own.
  freeMenu(bar.menu);
  freeMenu(loaded.menu);
}

struct BadTree {
  const char* name;
  std::vector<uint8_t> tree;
};

TEST_F(MenuRecords, DamagedMenuTreesFailWithoutHarm) {
  std::vector<BadTree> cases = {
      {"cut short", {0xFF, 0x03, '~', 'A'}},
      {"unknown marker", {0x7E, 0x00}},
      {"nested too deep", {}},
  };
  for (int i = 0; i < 40; ++i) { // 40 levels of sub-menus
    // A named entry with command 0 is followed by its sub-menu. Each ten-byte round therefore
    // opens one level inside the previous one instead of adding a neighbour.
    cases[2].tree.insert(cases[2].tree.end(), {0xFF, 0x01, 'a', 0, 0, 0, 0, 0, 0, 0});
  }
  registerViews();
  registerMenuTypes();
  for (const BadTree& c : cases) {
    MenuBar bar(Rect(0, 0, 80, 1), nullptr);
    MemoryStream s;
    // The type id, the base view part and then the tree form the layout readObject expects. Only
    // the tree is damaged, so the failure must come from the menu reader.
    s.writeU16(MenuBarTypeId);
    bar.View::store(s);
    s.write(c.tree.data(), c.tree.size());
    s.seek(0);
    BaseObject* loaded = s.readObject();
    EXPECT_EQ(loaded, nullptr) << c.name;
    EXPECT_NE(s.status, StreamOk) << c.name;
  }
}

// Status line: one definition 0..0xFFFF with "~F1~ Help" (F1, 9) and a hidden F10 entry.
const std::vector<uint8_t> StoredStatus = {
    0x01, 0x00,                         // one definition
    0x00, 0x00, 0xFF, 0xFF, 0x02, 0x00, // 0 ... 65535, two entries
    0x09, '~',  'F',  '1',  '~',  ' ',  'H',  'e',  'l', 'p',
    0x00, 0x3B, 0x09, 0x00, 0x00, 0x00, 0x44, 0x03, 0x00}; // no text, F10, MenuCmd

TEST_F(MenuRecords, StatusLineStoredFormMatchesTheFixture) {
  StatusLine line(Rect(0, 24, 80, 25),
                  makeStatusRange(0, 0xFFFF,
                                  makeStatusEntry("~F1~ Help", KbF1, HelpCmd,
                                                  makeStatusEntry("", KbF10, MenuCmd, nullptr)),
                                  nullptr));
  MemoryStream s;
  line.store(s);
  // The entries need no end marker as menus do, because a count precedes them. The length byte 9
  // covers "~F1~ Help" with its tildes.
  std::vector<uint8_t> expected = viewPart(line);
  expected.insert(expected.end(), StoredStatus.begin(), StoredStatus.end());
  EXPECT_EQ(s.bytes(), expected);

  s.seek(0);
  StatusLine loaded(s);
  ASSERT_TRUE(s.ok());
  ASSERT_NE(loaded.items, nullptr); // chosen for the loaded help context 0
  EXPECT_EQ(loaded.items->text, "~F1~ Help");
  ASSERT_NE(loaded.items->next, nullptr);
  EXPECT_TRUE(loaded.items->next->text.empty());
  EXPECT_EQ(loaded.items->next->command, MenuCmd);
  EXPECT_EQ(loaded.defs->max, 0xFFFF);
  // The items pointer leads into the chosen range's own entries, so freeing the ranges releases
  // them too.
  freeStatusRanges(loaded.defs);
  freeStatusRanges(line.defs);
}

TEST_F(MenuRecords, StatusLineRefusesCountsTheStreamCannotHold) {
  registerViews();
  registerMenuTypes();
  StatusLine line(Rect(0, 24, 80, 25), nullptr);
  // The second tail is one definition for contexts 0 to 1 that claims 0x4000, or 16384, entries
  // with no bytes behind them. Both the outer and the inner count are thus tested.
  for (std::vector<uint8_t> tail : {std::vector<uint8_t>{0xFF, 0x7F}, // 32767 defs
                                    std::vector<uint8_t>{0x01, 0x00, 0, 0, 1, 0, 0x00, 0x40}}) {
    MemoryStream s;
    s.writeU16(StatusLineTypeId);
    line.View::store(s);
    s.write(tail.data(), tail.size());
    s.seek(0);
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_NE(s.status, StreamOk);
  }
  // A negative count reads as no definition at all.
  MemoryStream s;
  // No type id is written this time, since the constructor is called directly instead of through
  // readObject.
  line.View::store(s);
  s.writeI16(-3);
  s.seek(0);
  StatusLine empty(s);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(empty.defs, nullptr);
}

TEST_F(MenuRecords, StatusEntryUnderTheMouse) {
  StatusLine line(Rect(0, 24, 80, 25),
                  makeStatusRange(0, 10,
                                  makeStatusEntry("~F1~ Help", KbF1, HelpCmd,
                                                  makeStatusEntry("", KbF10, MenuCmd,
                                                                  makeStatusEntry("~F3~ Open", KbF3,
                                                                                  100, nullptr))),
                                  nullptr));
  // The constructor has already chosen the range that holds help context 0, so items is set
  // without an update call.
  StatusEntry* help = line.items;
  StatusEntry* open = help->next->next;
  struct Case {
    Point p;
    StatusEntry* expected;
  };
  // An entry takes its visible text plus 2 columns: "F1 Help" is 7, so it covers 0 to 8. The
  // textless F10 entry takes none, so Open covers 9 to 17. Column 18 is past the last entry and
  // row 1 is below the line.
  for (const Case& c : {Case{{0, 0}, help}, Case{{8, 0}, help}, Case{{9, 0}, open},
                        Case{{17, 0}, open}, Case{{18, 0}, nullptr}, Case{{3, 1}, nullptr}}) {
    EXPECT_EQ(line.entryAt(c.p), c.expected) << c.p.x << "," << c.p.y;
  }
  freeStatusRanges(line.defs);
}

} // namespace
} // namespace qv::test
