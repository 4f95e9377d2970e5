// The colour dialog: choosing a group and an item, a foreground and a
// background by keys and by mouse, the sample's attribute on screen, the
// exported palette differing in exactly the edited byte, the grids' cyclic
// keys and pictures, and the monochrome variant.
#include <gtest/gtest.h>

#include <array>

#include "StdDialogTestSupport.h"
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/stddialogs/ColorDialog.h>

namespace qv::test {
namespace {

// Palette index of the "Selected" item, whose byte in paletteRecord is 0x72.
constexpr uint8_t SelectedIndex = 5;

// Both kinds of list are built from the inside out, each call taking the next node as its last
// argument. The groups get the positions Desktop 0, Menus 1 and Empty 2, which the tests rely on
// when they focus one; Empty has a null item list.
ColorGroup* sampleGroups() {
  return makeColorGroup(
      "Desktop", makeColorItem("Color", 1, nullptr),
      makeColorGroup(
          "Menus",
          makeColorItem(
              "Normal", 2,
              makeColorItem(
                  "Disabled", 3,
                  makeColorItem("Shortcut", 4, makeColorItem("Selected", SelectedIndex, nullptr)))),
          makeColorGroup("Empty", nullptr, nullptr)));
}

using PaletteRecord = std::array<uint8_t, ColorPaletteDataLength>;

// Byte 0 holds the number of entries, so entry n sits at index n. Entry 5 is 0x72: foreground 2 in
// the low four bits, background 7 in the high four. Bytes past entry 8 stay zero from the braces.
PaletteRecord paletteRecord() {
  PaletteRecord rec{};
  rec[0] = 8;
  const uint8_t entries[] = {0x71, 0x70, 0x78, 0x74, 0x72, 0x20, 0x31, 0x00};
  std::copy(std::begin(entries), std::end(entries), rec.begin() + 1);
  return rec;
}

// Bytes where two records differ, as {index, old, new}.
std::vector<std::array<int, 3>> differences(const PaletteRecord& a, const PaletteRecord& b) {
  std::vector<std::array<int, 3>> out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      out.push_back({static_cast<int>(i), a[i], b[i]});
    }
  }
  return out;
}

class ColorDialogTest : public StdDialogTest {
protected:
  // Mode 3 unless a derived fixture passes another. The base class receives the mode before the
  // dialog is created.
  explicit ColorDialogTest(uint8_t mode = 3) : StdDialogTest(mode) {
    dialog = new ColorDialog("", sampleGroups());
    given = paletteRecord();
    dialog->importData(given);
  }
  // This body runs before the base class destructor, so the dialog goes before what the base
  // fixture set up.
  ~ColorDialogTest() override { dialog->destroy(); }

  // Global coordinates depend on the owners of a view, so the dialog has to be on the desktop when
  // this is called.
  Point cellOf(const View* v, int x, int y) { return v->toGlobal(Point(x, y)); }
  // Presses at tick `at` and releases one tick later. Callers move `at` on by 20 between clicks,
  // so one click is over before the next begins.
  void click(uint16_t at, Point p) {
    host().mouseTo(at, LeftButton, p.x, p.y);
    host().mouseTo(static_cast<uint16_t>(at + 1), 0, p.x, p.y);
  }
  // Menus, then its fourth item "Selected", by keys.
  void chooseSelectedItemByKeys() {
    // Starts from the group list with Desktop focused. Down goes to Menus, Alt-I to the item list,
    // and three more Downs pass Disabled and Shortcut to reach Selected.
    host().pressKey(KbDown);
    host().pressKey(altKeyOf('I'));
    for (int i = 0; i < 3; ++i) {
      host().pressKey(KbDown);
    }
  }
  PaletteRecord exported() {
    PaletteRecord out{};
    dialog->exportData(out);
    return out;
  }

  ColorDialog* dialog = nullptr;
  PaletteRecord given{};
};

TEST_F(ColorDialogTest, ImportStartsOnTheFirstGroupAndItsFirstItem) {
  EXPECT_EQ(dialog->groups->focused, 0);
  EXPECT_EQ(dialog->current, dialog->groups);
  // The sample points into the dialog's own palette. Entry 1 is 0x71, which the two grids split
  // into foreground 1 and background 7.
  EXPECT_EQ(dialog->display->color, &dialog->pal[1]);
  EXPECT_EQ(dialog->forSel->color, 0x1);
  EXPECT_EQ(dialog->bakSel->color, 0x7);
  EXPECT_EQ(exported(), given) << "nothing changes by looking";
}

TEST_F(ColorDialogTest, KeysChooseMenusSelectedAndBothColours) {
  chooseSelectedItemByKeys();
  host().pressKey(altKeyOf('F'));
  host().pressKey(KbRight); // foreground 2 -> 3
  host().pressKey(KbDown);  // 3 -> 7
  host().pressKey(altKeyOf('B'));
  host().pressKey(KbLeft); // background 7 -> 6
  host().pressKey(KbEnter);
  // The keys were pressed beforehand and are taken up here, with Enter ending the dialog.
  // Foreground 7 and background 6 turn 0x72 into 0x67.
  EXPECT_EQ(theDesktop->execModal(dialog), OkCmd);
  const PaletteRecord out = exported();
  EXPECT_EQ(differences(given, out),
            (std::vector<std::array<int, 3>>{{SelectedIndex, 0x72, 0x67}}));
}

TEST_F(ColorDialogTest, MouseChoosesTheColoursAndTheSampleShowsThem) {
  // On the desktop only to give the views their screen positions for the clicks; it is taken off
  // again before execModal runs it.
  theDesktop->addSubview(dialog);
  uint16_t t = static_cast<uint16_t>(host().tickTime() + 5);
  click(t, cellOf(dialog->groups, 1, 1)); // Menus
  click(t += 20, cellOf(dialog->findSubview(
                            [](View* v) { return dynamic_cast<ColorItemPane*>(v) != nullptr; }),
                        1, 3));                         // Selected
  // Each colour is three cells wide and there are four to a row: x = 4 falls in column 1, and 3 *
  // 4 + 1 = 13. With background 2 from the next click the attribute becomes 0x2D.
  click(t += 20, cellOf(dialog->forSel, 3 * 1 + 1, 3)); // row 3, column 1: colour 13
  click(t += 20, cellOf(dialog->bakSel, 3 * 2, 0));     // row 0, column 2: colour 2
  app->atIdle = [this, &t] {
    // The lambda holds t by reference, so it waits for the last click's time, not the first one's.
    // An earlier Enter would end the dialog with clicks still to come.
    if (host().tickTime() > t + 30) {
      host().pressKey(KbEnter);
    }
  };
  theDesktop->removeSubview(dialog);
  EXPECT_EQ(theDesktop->execModal(dialog), OkCmd);
  // Dropped before t goes out of scope, since the lambda refers to it.
  app->atIdle = nullptr;
  EXPECT_EQ(differences(given, exported()),
            (std::vector<std::array<int, 3>>{{SelectedIndex, 0x72, 0x2D}}));

  // Back on the desktop, so that the sample's cells can be read from the screen.
  theDesktop->addSubview(dialog);
  const Point sample = cellOf(dialog->display, 0, 0);
  for (int x = 0; x < dialog->display->size.x; ++x) {
    EXPECT_EQ(cellAttribute(host().cell(sample.x + x, sample.y)), 0x2D) << x;
  }
  EXPECT_EQ(cellCharacter(host().cell(sample.x, sample.y)), 'T');
  EXPECT_EQ(cellCharacter(host().cell(sample.x + 5, sample.y + 1)), 'T') << "the text repeats";
  theDesktop->removeSubview(dialog);
}

TEST_F(ColorDialogTest, GridKeysWalkCyclically) {
  struct Case {
    uint8_t selType;
    uint8_t from;
    uint16_t key;
    uint8_t to;
  };
  // Up and Down run along a column and carry on in the neighbouring one: Up from 1, the top of
  // column 1, gives 12, the foot of column 0, and Down from 12 leads back. The ends join, so 15
  // goes on to 0. The background grid has two rows, so there the foot of column 0 is 4.
  const Case cases[] = {
      {ForegroundSelector, 1, KbUp, 12},   {ForegroundSelector, 12, KbDown, 1},
      {ForegroundSelector, 15, KbDown, 0}, {ForegroundSelector, 0, KbUp, 15},
      {ForegroundSelector, 0, KbLeft, 15}, {ForegroundSelector, 15, KbRight, 0},
      {ForegroundSelector, 5, KbDown, 9},  {BackgroundSelector, 7, KbRight, 0},
      {BackgroundSelector, 0, KbLeft, 7},  {BackgroundSelector, 1, KbUp, 4},
      {BackgroundSelector, 4, KbDown, 1},  {BackgroundSelector, 7, KbDown, 0},
  };
  for (const Case& c : cases) {
    ColorGrid* grid = c.selType == ForegroundSelector ? dialog->forSel : dialog->bakSel;
    grid->color = c.from;
    Event e;
    e.what = KeyPress;
    e.keyCode = c.key;
    grid->onEvent(e);
    EXPECT_EQ(grid->color, c.to) << int(c.selType) << " from " << int(c.from);
    // A key the grid has used must be cleared, so that no other view acts on it too.
    EXPECT_EQ(e.what, NoEvent);
  }
}

TEST_F(ColorDialogTest, GridPictureMarksTheSelectedColour) {
  theDesktop->addSubview(dialog);
  dialog->bakSel->color = 0;
  dialog->bakSel->refresh();
  const Point at = cellOf(dialog->bakSel, 0, 0);
  std::vector<Cell> row0;
  for (int x = 0; x < 12; ++x) {
    row0.push_back(host().cell(at.x + x, at.y));
  }
  // With three cells to a colour, index 3 starts colour 1 and index 11 ends colour 3. The marker
  // sits in the middle cell; for colour 0 it is drawn in 0x70, since 0x00 would be black on black.
  EXPECT_EQ(row0[0], makeCell(0xDB, 0x00));
  EXPECT_EQ(row0[1], makeCell(0x08, 0x70)) << "colour 0's marker stays visible";
  EXPECT_EQ(row0[3], makeCell(0xDB, 0x01));
  EXPECT_EQ(row0[11], makeCell(0xDB, 0x03));
  // x = 10 in the second row is column 3, so colour 4 + 3 = 7.
  EXPECT_EQ(host().cell(at.x + 10, at.y + 1), makeCell(0xDB, 0x07));
  theDesktop->removeSubview(dialog);
}

TEST_F(ColorDialogTest, EntryZeroShowsTheErrorAttributeAndAGroupWithoutItemsChangesNothing) {
  theDesktop->addSubview(dialog);
  dialog->attachEntry(8); // the entry holding 0
  const Point sample = cellOf(dialog->display, 0, 0);
  EXPECT_EQ(cellAttribute(host().cell(sample.x, sample.y)), errorAttr);
  // Puts a known entry on display, so that the check after focusing the empty group can show it
  // was kept.
  dialog->attachEntry(SelectedIndex);
  dialog->groups->focusItem(2); // "Empty"
  auto* items = dynamic_cast<ColorItemPane*>(
      dialog->findSubview([](View* v) { return dynamic_cast<ColorItemPane*>(v) != nullptr; }));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->range, 0);
  EXPECT_EQ(dialog->display->color, &dialog->pal[SelectedIndex]);
  dialog->attachEntry(0); // an item naming the length byte edits nothing
  EXPECT_EQ(dialog->display->color, nullptr);
  // pal[0] is 8, so 8 is still accepted here while the 9 below is refused.
  dialog->attachEntry(dialog->pal[0]); // the last entry handed back
  EXPECT_EQ(dialog->display->color, &dialog->pal[dialog->pal[0]]);
  dialog->attachEntry(dialog->pal[0] + 1); // past the palette: never exported
  EXPECT_EQ(dialog->display->color, nullptr);
  theDesktop->removeSubview(dialog);
}

class MonoColorDialogTest : public ColorDialogTest {
protected:
  MonoColorDialogTest() : ColorDialogTest(7) {}
};

TEST_F(MonoColorDialogTest, ShowsTheFourAttributesInsteadOfTheGrids) {
  ASSERT_TRUE(showMarkers);
  EXPECT_EQ(dialog->forSel->state & Visible, 0);
  EXPECT_EQ(dialog->bakSel->state & Visible, 0);
  EXPECT_EQ(dialog->forLabel->state & Visible, 0);
  EXPECT_NE(dialog->monoSel->state & Visible, 0);
  EXPECT_NE(dialog->monoLabel->state & Visible, 0);

  chooseSelectedItemByKeys();
  host().pressKey(altKeyOf('C')); // the mono choice
  // Three steps down end on choice 3, as mark(3) confirms below, and turn 0x72 into 0x70.
  for (int i = 0; i < 3; ++i) {
    host().pressKey(KbDown); // to "Inverse"
  }
  host().pressKey(KbEnter);
  EXPECT_EQ(theDesktop->execModal(dialog), OkCmd);
  EXPECT_EQ(differences(given, exported()),
            (std::vector<std::array<int, 3>>{{SelectedIndex, 0x72, 0x70}}));
  EXPECT_TRUE(dialog->monoSel->mark(3));
  EXPECT_FALSE(dialog->monoSel->mark(0));

  dialog->attachEntry(3); // 0x78 matches none of the four: nothing marked
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(dialog->monoSel->mark(i));
  }
}

} // namespace
} // namespace qv::test
