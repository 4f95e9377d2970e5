// A scrolling view: a view whose contents are offset by the values of a
// horizontal and a vertical scroll bar, its siblings in the same window. It
// learns of bar changes only through the ScrollBarMovedCmd broadcast, and
// batches its own redraws (redrawHold) so that changing both bars draws once.
// This class draws blanks; derived classes draw their contents shifted by delta.
#pragma once

#include <cstdint>

#include "views/View.h"

namespace qv {

class ScrollBar;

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

  // 18: takes delta from the bars' values, keeping the cursor on the same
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
  Point delta;
  Point limit;
  uint8_t redrawHold = 0;
  bool drawPending = false;
};

} // namespace qv
