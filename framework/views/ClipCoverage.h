// The cells of a group's clip rectangle that its visible subviews cover, a bit a
// cell, filled front to back as a redraw passes them. A view is exposed only where
// no visible sibling in front of it covers it, so once every cell is covered
// nothing further back can be: the redraw of a group of thousands of windows stops
// there instead of asking each of them.
#pragma once

#include <cstdint>
#include <vector>

#include <quillview/devices/Geometry.h>

namespace qv {

class View;

class ClipCoverage {
public:
  // Nothing of `area` (the group's clip, in its coordinates) is covered yet.
  explicit ClipCoverage(const Rect& area);

  const Rect& area() const { return area_; }
  // Every cell of the area is covered.
  bool full() const { return uncovered_ == 0; }
  // Counts the cells of `v`'s bounds in the area as covered when `v` is visible.
  void add(const View* v);

  // Areas larger than this are not worth the bits.
  static constexpr int64_t MaxCells = int64_t{1} << 20;

private:
  Rect area_;
  int width_;
  int height_;
  int words_; // 64-bit words a row
  std::vector<uint64_t> bits_;
  int64_t uncovered_;
};

} // namespace qv
