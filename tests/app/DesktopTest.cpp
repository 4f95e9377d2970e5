// The desktop: the tile grid and rectangles, tile and cascade of the tileable
// windows with too little room reported, window cycling, and the stored forms.
#include "TestApplication.h"

#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ViewRegistration.h>
#include <quillview/views/Window.h>

namespace qv::test {
namespace {

// Checks the tile arithmetic on its own first, then the same layouts on a live desktop. The
// fixture swaps the application's desktop for one that counts refused arrangements. The window
// tests add overlapping windows, call tile or cascade or hand the desktop a command event, and
// then read back bounds, stacking order and the failure count. The last test sends a background
// and a desktop through a memory stream and compares what comes back.
struct TileCase {
  int n;
  std::vector<Rect> tiles; // tile 0 (backmost) first
};

TEST(TileArithmetic, TilesCoverTheAreaColumnByColumn) {
  const Rect area(0, 0, 80, 23);
  // The inner edges are whole-number shares of the area: 23 lines in three give 7 and 15, so the
  // heights are 7, 8 and 8 and no line is lost. With n = 5 the extra tile goes to the last column.
  const std::vector<TileCase> cases = {
      {1, {Rect(0, 0, 80, 23)}},
      {2, {Rect(0, 0, 80, 11), Rect(0, 11, 80, 23)}},
      {3, {Rect(0, 0, 80, 7), Rect(0, 7, 80, 15), Rect(0, 15, 80, 23)}},
      {4, {Rect(0, 0, 40, 11), Rect(0, 11, 40, 23), Rect(40, 0, 80, 11), Rect(40, 11, 80, 23)}},
      {5,
       {Rect(0, 0, 40, 11), Rect(0, 11, 40, 23), Rect(40, 0, 80, 7), Rect(40, 7, 80, 15),
        Rect(40, 15, 80, 23)}},
  };
  for (const TileCase& c : cases) {
    for (size_t k = 0; k < c.tiles.size(); ++k) {
      Rect r = tileRect(area, c.n, static_cast<int>(k));
      EXPECT_EQ(r, c.tiles[k]) << "n=" << c.n << " k=" << k << " got (" << r.a.x << "," << r.a.y
                               << ")-(" << r.b.x << "," << r.b.y << ")";
    }
  }
  struct Grid {
    int n, cols, rows;
  };
  // Each expected grid has the whole square root of n as cols and n / cols, rounded down, as rows.
  // For n = 10 that is 3 by 3, which leaves one tile over, so rows is not the height of every
  // column.
  for (Grid g : {Grid{1, 1, 1}, Grid{2, 1, 2}, Grid{3, 1, 3}, Grid{4, 2, 2}, Grid{5, 2, 2},
                 Grid{6, 2, 3}, Grid{7, 2, 3}, Grid{9, 3, 3}, Grid{10, 3, 3}, Grid{12, 3, 4}}) {
    TileGrid t = tileGrid(g.n);
    EXPECT_EQ(t.cols, g.cols) << g.n;
    EXPECT_EQ(t.rows, g.rows) << g.n;
  }
  // n = 7: columns of 3 and 4 tiles.
  EXPECT_EQ(tileRect(area, 7, 2), Rect(0, 15, 40, 23));
  // The first column holds tiles 0 to 2, so tile 3 starts the second one. Four tiles share 23
  // lines with edges at 5, 11 and 17.
  EXPECT_EQ(tileRect(area, 7, 3), Rect(40, 0, 80, 5));
  EXPECT_EQ(tileRect(area, 7, 6), Rect(40, 17, 80, 23));
}

class CountingDesktop : public Desktop {
public:
  using Desktop::Desktop;
  // The base version is not called; a refused arrangement only raises the count.
  void arrangeFailed() override { ++failures; }
  int failures = 0;
};

class DesktopTest : public ApplicationTest {
protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    // Rows 1 to 23 leave the top row to the menu bar and row 24 to the status line, so the
    // desktop's own extent is (0, 0)-(80, 23).
    desktop = new CountingDesktop(Rect(0, 1, 80, 24));
    theDesktop->hide();
    // The old desktop leaves the application before it is destroyed, so the application keeps no
    // reference to it. The global is then pointed at the replacement.
    app->removeSubview(theDesktop);
    qv::destroy(theDesktop);
    theDesktop = desktop;
    app->addSubviewBefore(desktop, nullptr);
  }
  // Each new window goes in front of the earlier ones, so the last one added is the frontmost. All
  // start on the same bounds, which lets a test recognise a window that was not moved.
  Window* addWindow(bool tileable = true) {
    auto* w = new Window(Rect(10, 5, 40, 15), "W", 0);
    if (tileable) {
      w->options |= Tileable;
    }
    desktop->addSubview(w);
    return w;
  }
  CountingDesktop* desktop = nullptr;
};

TEST_F(DesktopTest, TileSkipsWindowsThatAreNotTileableOrHidden) {
  Window* back = addWindow();
  Window* fixed = addWindow(false);
  Window* hidden = addWindow();
  hidden->hide();
  Window* middle = addWindow();
  Window* front = addWindow();
  desktop->tile(desktop->extent());
  EXPECT_EQ(back->bounds(), Rect(0, 0, 80, 7));
  EXPECT_EQ(middle->bounds(), Rect(0, 7, 80, 15));
  // The bottom edge is exclusive: the last frame line is desktop row 22, which is screen row 23.
  EXPECT_EQ(front->bounds(), Rect(0, 15, 80, 23));
  EXPECT_EQ(fixed->bounds(), Rect(10, 5, 40, 15));
  EXPECT_EQ(hidden->bounds(), Rect(10, 5, 40, 15));
  EXPECT_EQ(desktop->failures, 0);
  // The frontmost (active) window's frame now shows at the bottom of the desktop.
  expectScreen(host(), {"╚"}, Rect(0, 23, 1, 24));
}

TEST_F(DesktopTest, CascadeStepsEachWindowTowardsTheBottomRight) {
  Window* back = addWindow();
  Window* middle = addWindow();
  Window* front = addWindow();
  desktop->cascade(desktop->extent());
  // Only the top left corner steps, by one cell per window from back to front; the bottom right
  // corner is shared.
  EXPECT_EQ(back->bounds(), Rect(0, 0, 80, 23));
  EXPECT_EQ(middle->bounds(), Rect(1, 1, 80, 23));
  EXPECT_EQ(front->bounds(), Rect(2, 2, 80, 23));
  EXPECT_EQ(desktop->failures, 0);
}

TEST_F(DesktopTest, TooLittleRoomMovesNothingAndReportsIt) {
  Window* a = addWindow();
  Window* b = addWindow();
  Window* c = addWindow();
  desktop->tile(Rect(0, 0, 80, 2));    // three rows of 0 lines
  desktop->cascade(Rect(0, 0, 18, 8)); // 15 x 5 left for a 16 x 6 minimum
  EXPECT_EQ(desktop->failures, 2);
  // The room is checked before the first window is moved, so a refusal never leaves a
  // half-finished layout.
  for (Window* w : {a, b, c}) {
    EXPECT_EQ(w->bounds(), Rect(10, 5, 40, 15));
  }
  // One step per window is taken off the area, so 19 - 3 = 16 and 9 - 3 = 6 meet the minimum
  // exactly. The front window is only two steps in and ends up 17 by 7.
  desktop->cascade(Rect(0, 0, 19, 9)); // just fits
  EXPECT_EQ(desktop->failures, 2);
  EXPECT_EQ(c->bounds(), Rect(2, 2, 19, 9));
}

TEST_F(DesktopTest, NoTileableWindowIsNoFailure) {
  addWindow(false);
  desktop->tile(desktop->extent());
  desktop->cascade(desktop->extent());
  EXPECT_EQ(desktop->failures, 0);
}

TEST_F(DesktopTest, NextAndPrevCycleTheWindowsAndUndoEachOther) {
  Window* one = addWindow();
  Window* two = addWindow();
  Window* three = addWindow();
  ASSERT_EQ(desktop->current, three);
  auto command = [&](uint16_t c) {
    Event e;
    e.what = CommandEvent;
    e.message.command = c;
    desktop->onEvent(e);
    EXPECT_EQ(e.what, NoEvent);
  };
  // From front to back the order is three, two, one, background. Next brings the rearmost window
  // to the front; Prev puts the front window back behind the others, which restores the order.
  command(NextCmd);
  EXPECT_EQ(desktop->current, one);
  EXPECT_EQ(desktop->firstSubview(), one);
  command(PrevCmd);
  EXPECT_EQ(desktop->current, three);
  EXPECT_EQ(desktop->last, desktop->background);
  // subviewAt counts from 1, so this index is the view just in front of the background.
  EXPECT_EQ(desktop->subviewAt(desktop->subviewCount() - 1), one);
  (void)two;
}

TEST_F(DesktopTest, NextWithOneWindowKeepsIt) {
  Window* only = addWindow();
  Event e;
  e.what = CommandEvent;
  e.message.command = NextCmd;
  desktop->onEvent(e);
  EXPECT_EQ(desktop->current, only);
}

TEST_F(DesktopTest, WithoutBackgroundPrevSendsTheWindowToTheVeryBack) {
  struct Bare : Desktop {
    // insertBackground is called here because a virtual call made in the base constructor would
    // reach Desktop's createBackground and not the empty one below.
    explicit Bare(const Rect& r) : Desktop(r, NoBackground{}) { insertBackground(); }
    void createBackground() override {}
  };
  auto* bare = new Bare(Rect(0, 0, 40, 10));
  ASSERT_EQ(bare->background, nullptr);
  auto* a = new Window(Rect(0, 0, 20, 8), "A", 0);
  auto* b = new Window(Rect(2, 1, 22, 9), "B", 0);
  bare->addSubview(a);
  bare->addSubview(b);
  Event e;
  e.what = CommandEvent;
  e.message.command = PrevCmd;
  bare->onEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  // With no background to stay in front of, the window goes to the last place.
  EXPECT_EQ(bare->last, b);
  EXPECT_EQ(bare->firstSubview(), a);
  qv::destroy(bare);
}

TEST_F(DesktopTest, BackgroundAndDesktopStoredForms) {
  registerViews();
  registerDesktopTypes();
  MemoryStream s;
  desktop->background->store(s);
  std::vector<uint8_t> bytes = s.bytes();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 0xB0); // the View's fields, then the pattern
  // Writing left the position at the end, so it goes back to the start before the read.
  s.seek(0);
  Background loaded(s);
  EXPECT_EQ(loaded.pattern, 0xB0);
  EXPECT_EQ(loaded.growMode, TrackRight | TrackBottom);

  auto* plain = new Desktop(Rect(0, 0, 30, 10));
  MemoryStream d;
  d.writeObject(plain);
  qv::destroy(plain);
  d.seek(0);
  BaseObject* object = d.readObject();
  ASSERT_TRUE(d.ok());
  auto* copy = dynamic_cast<Desktop*>(object);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->background, nullptr); // the reference is not stored
  // The background itself does come back, as the only subview; just the pointer to it is null.
  EXPECT_EQ(copy->subviewCount(), 1);
  EXPECT_NE(dynamic_cast<Background*>(copy->last), nullptr);
  qv::destroy(copy);
}

} // namespace
} // namespace qv::test
