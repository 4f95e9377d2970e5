// A scrolling view: a view whose contents are offset by the values of a
// horizontal and a vertical scroll bar, its siblings in the same window. It
// learns of bar changes only through the ScrollBarMovedCmd broadcast, and
// batches its own redraws (redrawHold) so that changing both bars draws once.
// This class draws blanks; derived classes draw their contents shifted by delta.
//
// The offset and the size of the contents are 32-bit, like the bars' values:
// contents may be far larger than a 16-bit Point. The stored form keeps its
// 16-bit fields, each value stored clamped to them.
#pragma once

#include <cstdint>

#include <quillview/views/View.h>

namespace qv {

class ScrollBar;

// A position or size in a scroller's contents.
struct ScrollPoint {
  int32_t x = 0;
  int32_t y = 0;

  constexpr ScrollPoint() = default;
  constexpr ScrollPoint(int32_t x0, int32_t y0) : x(x0), y(y0) {}
  // Contents measured in screen cells.
  constexpr ScrollPoint(Point p) : x(p.x), y(p.y) {}
  constexpr bool operator==(const ScrollPoint&) const = default;
};

class ScrollingView : public View {
public:
  // Selectable, receives broadcasts; either bar may be none.
  ScrollingView(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar);
  // The View's stored form, the two bars as peer references, delta and limit.
  explicit ScrollingView(Stream& s);

  // Takes the new bounds and recomputes the bars' ranges and page steps.
  void applyBounds(const Rect& r) override;
  // 1 normal text, 2 selected text: entries 6 7 of the window palette.
  Palette palette() const override;
  void onEvent(Event& e) override;
  // Shows the bars while the view is both Active and Selected, hides them otherwise.
  void changeState(uint16_t flag, bool on) override;
  void store(Stream& s) const override;

  // Takes delta from the bars' values, keeping the cursor on the same
  // contents cell, and redraws (or marks a redraw pending while held).
  virtual void syncToBars();

  // Moves both bars (where present) to (x, y); redraws at most once.
  void scrollTo(int x, int y);
  // The contents are x by y cells: the bars range over what does not fit.
  void setLimit(int x, int y);
  // Redraws when a redraw is pending and nothing holds it.
  void checkDraw();

  ScrollBar* hBar = nullptr;
  ScrollBar* vBar = nullptr;
  ScrollPoint delta;
  ScrollPoint limit;
  uint8_t redrawHold = 0;
  bool drawPending = false;
};

} // namespace qv
