// The output path seen on the screen: clipping by owners and by siblings in
// front, shadows, palette mapping through several levels, the drawing lock and
// the exposure test.
#include "views/ViewTestKit.h"

namespace qv::test {
namespace {

using ViewOutput = ViewTest;

// The '#' view spans columns 6 to 15 of a group ten wide, so only 6 to 9 are left: four '#' at
// screen columns 8 to 11. The checked area starts one cell left of and above the group and ends
// beyond it, so anything written past an edge would show up in the blank frame.
TEST_F(ViewOutput, AViewHalfOutsideItsOwnerIsCutAtTheOwnersEdge) {
  auto* g = new Group(Rect(2, 1, 12, 5));
  g->addSubview(new FillView(Rect(0, 0, 10, 4), '.'));
  g->addSubview(new FillView(Rect(6, 1, 16, 3), '#'));
  root->addSubview(g);
  expectScreen(host(),
               {
                   "             ",
                   " ..........  ",
                   " ......####  ",
                   " ......####  ",
                   " ..........  ",
                   "             ",
               },
               Rect(1, 0, 14, 6));
  // The group drew through a cache of its own image.
  EXPECT_NE(g->cacheBuffer, nullptr);
}

TEST_F(ViewOutput, SiblingsInFrontCutARowAndOnlyTheGapsAreWritten) {
  auto* back = new FillView(Rect(0, 10, 20, 11), 'b');
  root->addSubview(back);
  root->addSubview(new FillView(Rect(3, 10, 5, 11), 'x'));
  root->addSubview(new FillView(Rect(8, 10, 10, 11), 'y'));
  expectScreen(host(), {"bbbxxbbbyybbbbbbbbbb"}, Rect(0, 10, 20, 11));

  // A redraw of the back view touches only its uncovered cells.
  root->addSubviewBefore(new FillView(Rect(0, 10, 20, 11), 'c'), back);
  // The 'c' row covers the same cells and goes in directly in front of 'b', still behind 'x' and
  // 'y'. Hiding 'b' must therefore leave columns 3, 4, 8 and 9 to the two small views.
  back->hide();
  expectScreen(host(), {"cccxxcccyycccccccccc"}, Rect(0, 10, 20, 11));
}

// With a shadow size of (2, 1), the shadow of the view at (6, 1)-(12, 4) falls on (8, 2)-(14, 5).
// What the view itself doesn't cover is columns 12 and 13 of rows 2 and 3, and columns 8 to 13 of
// row 4. That last strip crosses the border at column 10, so it lies on both backgrounds.
TEST_F(ViewOutput, AShadowDarkensTwoDifferentBackgroundsAndKeepsTheirCharacters) {
  root->addSubview(new FillView(Rect(0, 0, 10, 6), 'l', 1));
  root->addSubview(new FillView(Rect(10, 0, 20, 6), 'r', 2));
  auto* top = new FillView(Rect(6, 1, 12, 4), 's', 4);
  top->state |= Shadowed;
  root->addSubview(top);
  const Rect area(0, 0, 20, 6);
  expectScreen(host(),
               {
                   "llllllllllrrrrrrrrrr",
                   "llllllssssssrrrrrrrr",
                   "llllllssssssrrrrrrrr",
                   "llllllssssssrrrrrrrr",
                   "llllllllllrrrrrrrrrr",
                   "llllllllllrrrrrrrrrr",
               },
               area);
  // A, B and C are root colours 1, 2 and 4; D is the shadowAttr the fixture sets.
  const AttributeLegend legend{{'A', 0x17}, {'B', 0x2F}, {'C', 0x70}, {'D', 0x08}};
  expectAttributes(host(),
                   {
                       "AAAAAAAAAABBBBBBBBBB",
                       "AAAAAACCCCCCBBBBBBBB",
                       "AAAAAACCCCCCDDBBBBBB",
                       "AAAAAACCCCCCDDBBBBBB",
                       "AAAAAAAADDDDDDBBBBBB",
                       "AAAAAAAAAABBBBBBBBBB",
                   },
                   legend, area);

  // Without a shadow size (a monochrome screen) nothing is shadowed.
  shadowSize = Point(0, 0);
  // Assigning shadowSize draws nothing by itself. The redraw has to give the former shadow cells
  // back the attributes of the views beneath them.
  root->redrawSubviews();
  expectAttributes(host(),
                   {
                       "AAAAAAAAAABBBBBBBBBB",
                       "AAAAAACCCCCCBBBBBBBB",
                       "AAAAAACCCCCCBBBBBBBB",
                       "AAAAAACCCCCCBBBBBBBB",
                       "AAAAAAAAAABBBBBBBBBB",
                       "AAAAAAAAAABBBBBBBBBB",
                   },
                   legend, area);
}

// One step of the palette chain: index 1 becomes 3 and index 2 becomes 1 for the owner to map
// further.
class PalettedGroup : public Group {
public:
  using Group::Group;
  Palette palette() const override { return Palette(entries); }
  static constexpr uint8_t entries[] = {3, 1};
};

// The innermost step of the chain: 1 becomes 2, 2 becomes 1, and 3 becomes 0, which must end as
// the error attribute.
class PalettedView : public View {
public:
  using View::View;
  Palette palette() const override { return Palette(entries); }
  static constexpr uint8_t entries[] = {2, 1, 0};
};

// Lookup goes from the view through PalettedGroup and the plain group to the root. The plain group
// overrides no palette, and the expected values hold only if it passes an index on unchanged.
TEST_F(ViewOutput, ColoursAreMappedThroughEveryOwnerDownToTheRootsAttributes) {
  auto* g = new Group(Rect(0, 0, 10, 5));
  auto* pg = new PalettedGroup(Rect(0, 0, 10, 5));
  auto* v = new PalettedView(Rect(0, 0, 4, 1));
  pg->addSubview(v);
  g->addSubview(pg);
  root->addSubview(g);
  struct Case {
    uint8_t index;
    uint8_t attribute;
  };
  const Case cases[] = {
      {1, 0x17},      // view 2 -> group 1 -> root 0x17
      {2, 0x4E},      // view 1 -> group 3 -> root 0x4E
      {3, errorAttr}, // maps to 0
      {4, errorAttr}, // beyond the view's palette
      {0, errorAttr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v->mapColour(c.index), c.attribute) << "index " << int(c.index);
  }
  // Each byte is mapped on its own: low byte 1 gives 0x17 and high byte 2 gives 0x4E. A high byte
  // of 0 stays 0 in the next check instead of turning into errorAttr, unlike index 0 in mapColour.
  EXPECT_EQ(v->colourPair(0x0201), 0x4E17);
  EXPECT_EQ(v->colourPair(0x0001), 0x0017);
  // The plain view's draw uses colour 1 and shows it.
  expectAttributes(host(), {"AAAA"}, {{'A', 0x17}}, Rect(0, 0, 4, 1));
}

// Counts calls of draw, so a test can tell a skipped redraw from one that leaves the same picture.
class CountingView : public FillView {
public:
  using FillView::FillView;
  void draw() override {
    ++draws;
    FillView::draw();
  }
  int draws = 0;
};

TEST_F(ViewOutput, ALockedGroupKeepsRowsInItsBufferUntilUnlocked) {
  auto* g = new Group(Rect(0, 0, 6, 2));
  auto* inner = new FillView(Rect(0, 0, 6, 2), 'a');
  g->addSubview(inner);
  root->addSubview(g);
  expectScreen(host(), {"aaaaaa", "aaaaaa"}, Rect(0, 0, 6, 2));
  // The test reads the cache directly further down, so a missing buffer has to stop it here.
  ASSERT_NE(g->cacheBuffer, nullptr);

  g->lockDrawing();
  // While the lock is held the text goes only into the group's buffer: the screen still shows the
  // old row, and buffer cell 1 (row 0, column 1) already holds 'X'.
  inner->writeText(1, 0, "XY", 1);
  expectScreen(host(), {"aaaaaa", "aaaaaa"}, Rect(0, 0, 6, 2));
  EXPECT_EQ(cellCharacter(static_cast<const Cell*>(g->cacheBuffer)[1]), 'X');
  // Unlocking brings the buffered row to the screen without another write by the inner view.
  g->unlockDrawing();
  expectScreen(host(), {"aXYaaa", "aaaaaa"}, Rect(0, 0, 6, 2));
}

TEST_F(ViewOutput, ExposureNeedsOneUncoveredCell) {
  auto* back = new CountingView(Rect(0, 0, 4, 2), 'b');
  root->addSubview(back);
  auto* front = new FillView(Rect(0, 0, 4, 2), 'f');
  root->addSubview(front);
  EXPECT_FALSE(back->isExposed());
  int before = back->draws;
  back->refresh();
  EXPECT_EQ(back->draws, before) << "a covered view is not drawn";

  // One step to the right frees column 0 of the back view, which is enough to make it exposed. The
  // front view now covers columns 1 to 4.
  front->moveOrigin(1, 0);
  EXPECT_TRUE(back->isExposed());
  expectScreen(host(), {"bffff", "bffff"}, Rect(0, 0, 5, 2));

  // Left and right are both 20, so the view has no cell that could be uncovered, although nothing
  // lies in front of it.
  auto* flat = new FillView(Rect(20, 0, 20, 2), 'z');
  root->addSubview(flat);
  EXPECT_FALSE(flat->isExposed());
}

// Only a loaded view can be wider than a line buffer; it is still drawn whole,
// and never from cells beyond the buffer.
TEST_F(ViewOutput, AViewWiderThanALineBufferIsDrawnWhole) {
  root->addSubview(new FillView(Rect(0, 2, 80, 3), '.'));
  // The view is 3000 columns wide and starts 2000 left of the screen, so screen columns 0 to 79
  // show its columns 2000 to 2079. The dots placed beneath would show through wherever a part was
  // left undrawn.
  root->addSubview(new View(Rect(-2000, 2, 1000, 3)));
  expectScreen(host(), {std::string(80, ' ')}, Rect(0, 2, 80, 3));
  expectAttributes(host(), {std::string(80, 'A')}, {{'A', 0x17}}, Rect(0, 2, 80, 3));
}

TEST_F(ViewOutput, WritesOutsideTheViewAreCutAtItsOwnEdges) {
  auto* v = new FillView(Rect(5, 3, 9, 4), '.');
  root->addSubview(v);
  // The view is four wide, so 'a' and 'b' fall at columns -2 and -1 and 'g' and 'h' at 4 and 5;
  // "cdef" is left. Rows 1 and -1 in the next two calls lie outside a view one row high.
  v->writeText(-2, 0, "abcdefgh", 1);
  v->writeText(0, 1, "never", 1);
  v->writeText(0, -1, "never", 1);
  expectScreen(host(), {"    ", "cdef", "    "}, Rect(5, 2, 9, 5));
}

TEST_F(ViewOutput, BringingAViewToTheFrontDrawsItOverItsSiblings) {
  auto* a = new FillView(Rect(0, 0, 4, 1), 'a');
  root->addSubview(a);
  root->addSubview(new FillView(Rect(2, 0, 6, 1), 'b'));
  expectScreen(host(), {"aabbbb"}, Rect(0, 0, 6, 1));
  // Columns 2 and 3 are shared by both views, so they are the cells that change hands with the
  // order.
  a->bringToFront();
  expectScreen(host(), {"aaaabb"}, Rect(0, 0, 6, 1));
  EXPECT_EQ(root->firstSubview(), a);
  // Sending it back repaints the cells it covered from the sibling now in front.
  a->placeBefore(nullptr);
  expectScreen(host(), {"aabbbb"}, Rect(0, 0, 6, 1));
  EXPECT_EQ(root->last, a);
}

TEST_F(ViewOutput, TheMousePointerIsHiddenOnlyForWritesUnderIt) {
  ASSERT_GT(mouseButtonCount, 0);
  auto* v = new FillView(Rect(0, 3, 10, 4), '.');
  root->addSubview(v);
  mousePositionNow = Point(4, 3);
  // Taken after the insertion, so pointer calls made by the first drawing don't count.
  int shows = host().mouseShowCalls();
  v->writeText(2, 0, "abc", 1); // columns 2 to 4 of row 3: under the pointer
  EXPECT_EQ(host().mouseShowCalls(), shows + 1);
  v->writeText(5, 0, "de", 1);
  EXPECT_EQ(host().mouseShowCalls(), shows + 1) << "not under the pointer";
  mousePositionNow = Point(4, 2);
  v->writeText(0, 0, "fgh", 1);
  EXPECT_EQ(host().mouseShowCalls(), shows + 1) << "another row";
  expectScreen(host(), {"fghbcde..."}, Rect(0, 3, 10, 4));
}

TEST_F(ViewOutput, ARootLargerThanTheScreenWritesOnlyIntoScreenMemory) {
  // As for a moment after the terminal shrank, before the root follows.
  root->assignBounds(Rect(0, 0, 100, 30));
  // The clip takes in the whole 100 x 30 area, so the root itself lets columns 80 to 99 and rows
  // 25 to 29 through and only the screen's size is left to cut them.
  root->clip = root->extent();
  root->addSubview(new FillView(Rect(70, 20, 100, 30), 'z'));
  expectScreen(host(), {"zzzzzzzzzz", "zzzzzzzzzz"}, Rect(70, 20, 80, 22));
  expectScreen(host(), {"          "}, Rect(70, 0, 80, 1));
}

} // namespace
} // namespace qv::test
