// A scroll bar: a one-cell-wide (vertical) or one-cell-high (horizontal) bar
// with a back arrow, a page area holding a position indicator, and a forward
// arrow. It holds a value inside [minValue, maxValue] and tells its owner of
// every change by the ScrollBarMovedCmd broadcast; clicks and keys also
// broadcast ScrollBarClickedCmd first. Bars never refer to the views they
// scroll: scrollers and list panes listen to those broadcasts.
//
// The value never leaves [minValue, maxValue], and minValue <= maxValue. Values,
// range and steps are 32-bit and no arithmetic on them overflows; the stored
// form keeps its 16-bit fields, each value stored clamped to them.
#pragma once

#include <array>
#include <cstdint>

#include <quillview/views/View.h>

namespace qv {

// Parts of a bar, as clicks and keys name them; bit 0x01 is "forward",
// bit 0x02 "a page", and vertical parts are 4 above their horizontal ones.
constexpr uint8_t LeftArrowPart = 0;
constexpr uint8_t RightArrowPart = 1;
constexpr uint8_t PageLeftPart = 2;
constexpr uint8_t PageRightPart = 3;
constexpr uint8_t UpArrowPart = 4;
constexpr uint8_t DownArrowPart = 5;
constexpr uint8_t PageUpPart = 6;
constexpr uint8_t PageDownPart = 7;
constexpr uint8_t IndicatorPart = 8;
// Not a part: the mouse is outside the bar's surroundings.
constexpr int NoPart = -1;

// Rows (or columns) a wheel notch scrolls where one arrow step is a row.
constexpr int WheelRows = 3;

// Back arrow, forward arrow, page area, indicator, filler for an empty range.
using ScrollBarChars = std::array<uint8_t, 5>;
constexpr ScrollBarChars VerticalBarChars = {0x1E, 0x1F, 0xB1, 0xFE, 0xB2};
constexpr ScrollBarChars HorizontalBarChars = {0x11, 0x10, 0xB1, 0xFE, 0xB2};

class ScrollBar : public View {
public:
  // Range 0..0, steps 1; a bar one cell wide is vertical, any other horizontal.
  explicit ScrollBar(const Rect& bounds);
  // The View's stored form, then value, minValue, maxValue, pageStep, arrowStep
  // and the five characters.
  explicit ScrollBar(Stream& s);

  // Clears the references the scrolling views and list panes among its
  // siblings hold to it, then goes as every view does: a group destroys its
  // subviews one by one, and a sibling still alive must not reach a freed bar.
  void destroy() override;
  void draw() override;
  // 1 page area, 2 arrows, 3 indicator: entries 4 5 5 of the window palette.
  Palette palette() const override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // Broadcasts ScrollBarMovedCmd (info = this bar) to the owner.
  virtual void notifyChanged();
  // The signed step of `part`: pageStep for page parts, arrowStep for
  // arrows, negative for the back parts (held within 32 bits).
  virtual int stepFor(int part);

  // Takes a new value, range and steps. An inverted range becomes hi = lo and
  // the value is clamped into it. Redraws only when value or range changed and
  // broadcasts only when the value changed; the steps are taken silently.
  void setParams(int v, int lo, int hi, int page, int arrow);
  void setRange(int lo, int hi);
  void setSteps(int page, int arrow);
  void changeValue(int v);
  // The value a wheel notch moves: WheelRows arrow steps of one, or one longer step
  // (a column of a list shown in columns).
  int wheelStep() const { return arrowStep == 1 ? WheelRows : arrowStep; }
  // One wheel notch back (up, left) or forward.
  void wheelScroll(bool forward) { changeValue(value + (forward ? wheelStep() : -wheelStep())); }

  bool isVertical() const { return size.x == 1; }
  // The bar's length in cells, at least 3.
  int trackLength() const;
  // The indicator's cell, 1 .. trackLength() - 2; 1 for an empty range.
  int indicatorPos() const;
  // Draws the bar with its indicator at cell `pos`.
  void drawAt(int pos);
  // The part under local point m when the indicator is at cell `pos`; NoPart
  // when m lies more than one cell outside the bar.
  int partAt(Point m, int pos) const;

  int32_t value = 0;
  int32_t minValue = 0;
  int32_t maxValue = 0;
  int32_t pageStep = 1;
  int32_t arrowStep = 1;
  ScrollBarChars chars{};

private:
  void trackIndicator(Event& e);
  // value + the step of `part`, held within 32 bits.
  int steppedValue(int part);
};

// Of a view's bars, the one a wheel notch moves: the vertical bar for the vertical
// wheel, the horizontal bar for the sideways wheel; none when the view has no such bar.
inline ScrollBar* barForWheel(const Event& e, ScrollBar* hBar, ScrollBar* vBar) {
  return (e.mouse.wheel & (WheelUp | WheelDown)) != 0 ? vBar : hBar;
}
// Whether a notch goes forward (down or right).
inline bool wheelForward(const Event& e) { return (e.mouse.wheel & (WheelDown | WheelRight)) != 0; }

} // namespace qv
