/*
 * Marks visible views' cells in a bitmap and counts down the cells still uncovered, so full()
 * needs no scan. Each row starts on a new word: 80 columns take two words.
 */
#include <quillview/views/ClipCoverage.h>

#include <algorithm>
#include <bit>

#include <quillview/views/View.h>

namespace qv {

ClipCoverage::ClipCoverage(const Rect& area)
    : area_(area), width_(std::max(area.b.x - area.a.x, 0)),
      height_(std::max(area.b.y - area.a.y, 0)), words_((width_ + 63) / 64),
      bits_(static_cast<size_t>(words_) * static_cast<size_t>(height_), 0),
      uncovered_(static_cast<int64_t>(width_) * height_) {}

void ClipCoverage::add(const View* v) {
  if ((v->state & Visible) == 0) {
    return;
  }
  Rect r = v->bounds();
  r.intersect(area_);
  if (r.empty()) {
    return;
  }
  const int x1 = r.a.x - area_.a.x;
  const int x2 = r.b.x - area_.a.x;
  for (int y = r.a.y - area_.a.y; y < r.b.y - area_.a.y; ++y) {
    uint64_t* row = bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(words_);
    // Columns 60 to 69 set bits 60 to 63 of word 0 and bits 0 to 5 of word 1.
    for (int w = x1 / 64; w * 64 < x2; ++w) {
      const int from = std::max(x1 - w * 64, 0);
      const int to = std::min(x2 - w * 64, 64);
      // Shifting a 64-bit value by 64 is undefined, hence the separate case.
      const uint64_t upper = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
      const uint64_t mask = upper & ~((uint64_t{1} << from) - 1);
      // Must precede the OR: only bits still clear are counted, so overlapping views don't count
      // twice.
      uncovered_ -= std::popcount(mask & ~row[w]);
      row[w] |= mask;
    }
  }
}

} // namespace qv
