/*
 * Checks that Rect leaves its right and bottom edges outside, turns an empty result into all
 * zeros, and still counts an empty operand's corners in a union.
 */
#include <quillview/devices/Geometry.h>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(RectTest, GrowAndIntersectCollapseEmptyResults) {
  Rect r(2, 2, 4, 4);
  // Both corners meet at (3,3), so no area is left.
  r.grow(-1, -1);
  EXPECT_EQ(r, Rect(0, 0, 0, 0));

  Rect a(0, 0, 5, 5);
  a.intersect(Rect(3, 3, 8, 8));
  EXPECT_EQ(a, Rect(3, 3, 5, 5));
  a.intersect(Rect(10, 10, 12, 12));
  EXPECT_EQ(a, Rect(0, 0, 0, 0));
}

TEST(RectTest, UnionKeepsEmptyOperandCorners) {
  Rect a(5, 5, 6, 6);
  a.unite(Rect(0, 0, 0, 0));
  EXPECT_EQ(a, Rect(0, 0, 6, 6));
}

TEST(RectTest, ContainsIsHalfOpen) {
  const Rect r(1, 1, 3, 3);
  EXPECT_TRUE(r.contains({1, 1}));
  EXPECT_TRUE(r.contains({2, 2}));
  EXPECT_FALSE(r.contains({3, 2}));
  EXPECT_FALSE(r.contains({2, 3}));
  EXPECT_FALSE(r.contains({0, 1}));
}

} // namespace
} // namespace qv::test
