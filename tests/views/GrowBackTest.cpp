// An owner shrunk to nothing and grown back gives its subviews their bounds
// again, whatever their grow modes and size limits; a view moved meanwhile grows
// from where it was moved; a window that no longer fits its owner is moved in.
#include <gtest/gtest.h>

#include "WindowTestKit.h"

namespace qv::test {
namespace {

class GrowBackTest : public WindowTest {};

TEST_F(GrowBackTest, EveryGrowModeComesBackFromAnOwnerOfNoSize) {
  auto* g = new Group(Rect(0, 0, 40, 10));
  auto* stretch = new View(Rect(1, 1, 39, 9));
  stretch->growMode = TrackRight | TrackBottom;
  auto* corner = new View(Rect(30, 8, 40, 10));
  corner->growMode = TrackAll;
  auto* scaled = new View(Rect(10, 3, 39, 7));
  scaled->growMode = TrackAll | TrackProportional;
  auto* framed = new Window(Rect(2, 1, 38, 9), "w", 0); // at least 16 x 6
  for (View* v : {stretch, corner, scaled, static_cast<View*>(framed)}) {
    g->addSubview(v);
  }
  Frame* frame = framed->frame;
  desk->addSubview(g);
  for (const Rect& small : {Rect(0, 0, 0, 0), Rect(0, 0, 1, 1), Rect(0, 0, 3, 40)}) {
    SCOPED_TRACE(small.b.x);
    g->relocate(small);
    g->relocate(Rect(0, 0, 40, 10));
    EXPECT_EQ(stretch->bounds(), Rect(1, 1, 39, 9));
    EXPECT_EQ(corner->bounds(), Rect(30, 8, 40, 10));
    EXPECT_EQ(scaled->bounds(), Rect(10, 3, 39, 7));
    EXPECT_EQ(framed->bounds(), Rect(2, 1, 38, 9));
    EXPECT_EQ(frame->bounds(), Rect(0, 0, 36, 8));
  }
}

TEST_F(GrowBackTest, AViewMovedWhileTheOwnerWasSmallGrowsFromItsNewPlace) {
  Window* w = addWindow(Rect(10, 4, 50, 16), "moved", 0);
  desk->relocate(Rect(0, 1, 40, 12)); // half the size
  EXPECT_EQ(w->bounds(), Rect(5, 2, 25, 8));
  w->relocate(Rect(0, 0, 20, 8));
  desk->relocate(Rect(0, 1, 80, 23));
  EXPECT_EQ(w->bounds(), Rect(0, 0, 40, 16));
}

TEST_F(GrowBackTest, AWindowThatNoLongerFitsIsMovedInUpToTheTopLeftCorner) {
  Window* fits = addWindow(Rect(50, 10, 70, 20), "fits", 0);
  Window* large = addWindow(Rect(10, 2, 70, 20), "large", 0);
  Window* leftOut = addWindow(Rect(-5, 2, 15, 8), "left out", 0);
  for (Window* w : {fits, large, leftOut}) {
    w->growMode = 0; // as dialogs: neither moved nor sized by the owner
  }
  desk->relocate(Rect(0, 1, 40, 13));
  EXPECT_EQ(fits->bounds(), Rect(20, 2, 40, 12));
  EXPECT_EQ(large->bounds(), Rect(0, 0, 40, 12)) << "cut to the owner's size at its corner";
  EXPECT_EQ(leftOut->bounds(), Rect(-5, 2, 15, 8)) << "a window the user put partly off the "
                                                      "left edge is left there";
  desk->relocate(Rect(0, 1, 80, 24));
  EXPECT_EQ(fits->bounds(), Rect(50, 10, 70, 20));
  EXPECT_EQ(large->bounds(), Rect(10, 2, 70, 20));
  EXPECT_EQ(leftOut->bounds(), Rect(-5, 2, 15, 8));
}

} // namespace
} // namespace qv::test
