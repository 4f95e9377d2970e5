// Scroll bar value arithmetic, drawing and mouse/key handling.
#include <quillview/views/ScrollBar.h>

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ScrollingView.h>

namespace qv {

namespace {

constexpr uint8_t ScrollBarPalette[] = {4, 5, 5};

// Clamps instead of casting: 40000 is stored as 32767, where a bare cast would wrap it to -25536.
int16_t toStored(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Callers add or multiply in 64 bits and narrow here, so a step past the end of the 32-bit range
// sticks at that end instead of changing sign.
int32_t saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

struct KeyAction {
  uint16_t key;
  int part;     // the part whose step applies, or NoPart for a jump
  bool toStart; // jump target when part is NoPart: minValue (true) or maxValue
};

constexpr KeyAction HorizontalKeys[] = {
    {KbLeft, LeftArrowPart, false},
    {KbRight, RightArrowPart, false},
    {KbCtrlLeft, PageLeftPart, false},
    {KbCtrlRight, PageRightPart, false},
    {KbHome, NoPart, true},
    {KbEnd, NoPart, false},
};
constexpr KeyAction VerticalKeys[] = {
    {KbUp, UpArrowPart, false},    {KbDown, DownArrowPart, false}, {KbPgUp, PageUpPart, false},
    {KbPgDn, PageDownPart, false}, {KbCtrlPgUp, NoPart, true},     {KbCtrlPgDn, NoPart, false},
};

} // namespace

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
  if (size.x == 1) {
    // These modes keep the bar at its owner's far edge: when the owner grows by 5 columns and 3
    // rows, a vertical bar moves 5 columns right and becomes 3 rows taller.
    growMode = TrackLeft | TrackRight | TrackBottom;
    chars = VerticalBarChars;
  } else {
    growMode = TrackTop | TrackRight | TrackBottom;
    chars = HorizontalBarChars;
  }
}

ScrollBar::ScrollBar(Stream& s) : View(s) {
  // The reads follow the order in which store writes; a field added or moved in one must be added
  // or moved in the other.
  value = s.readI16();
  minValue = s.readI16();
  maxValue = s.readI16();
  pageStep = s.readI16();
  arrowStep = s.readI16();
  for (uint8_t& c : chars) {
    c = s.readU8();
  }
  // A damaged record must not break the bar's invariant.
  if (maxValue < minValue) {
    // This has to come before the clamp below, since std::clamp is undefined when its lower bound
    // exceeds the upper one. A stored range of 10..4 becomes 10..10, and the value becomes 10.
    maxValue = minValue;
  }
  value = std::clamp(value, minValue, maxValue);
}

void ScrollBar::store(Stream& s) const {
  View::store(s);
  s.writeI16(toStored(value));
  s.writeI16(toStored(minValue));
  s.writeI16(toStored(maxValue));
  s.writeI16(toStored(pageStep));
  s.writeI16(toStored(arrowStep));
  for (uint8_t c : chars) {
    s.writeU8(c);
  }
}

void ScrollBar::destroy() {
  // The siblings are reached through the owner, so this runs before View::destroy takes the bar
  // out of the group. One view may hold the bar in both slots, hence the two separate tests.
  if (owner != nullptr) {
    owner->forEachSubview([this](View* p) {
      if (auto* scroller = dynamic_cast<ScrollingView*>(p)) {
        if (scroller->hBar == this) {
          scroller->hBar = nullptr;
        }
        if (scroller->vBar == this) {
          scroller->vBar = nullptr;
        }
      } else if (auto* list = dynamic_cast<ListPane*>(p)) {
        if (list->hBar == this) {
          list->hBar = nullptr;
        }
        if (list->vBar == this) {
          list->vBar = nullptr;
        }
      }
    });
  }
  View::destroy();
}

Palette ScrollBar::palette() const { return Palette(ScrollBarPalette); }

void ScrollBar::notifyChanged() {
  sendMessage(owner, BroadcastEvent, ScrollBarMovedCmd, static_cast<void*>(this));
}

int ScrollBar::stepFor(int part) {
  // PageUpPart is 6, so bit 0x02 picks pageStep and the clear bit 0x01 negates it, giving -20 for
  // a page of 20. The negation is done in 64 bits because the lowest 32-bit value has no positive
  // counterpart.
  const int64_t s = (part & 0x02) != 0 ? pageStep : arrowStep;
  return saturated((part & 0x01) != 0 ? s : -s);
}

int ScrollBar::steppedValue(int part) { return saturated(int64_t{value} + stepFor(part)); }

// setRange, setSteps and changeValue all end here, which keeps the value inside the range. The
// value and range are stored before refresh and notifyChanged, so both drawing and listeners see
// the new ones.
void ScrollBar::setParams(int v, int lo, int hi, int page, int arrow) {
  int32_t newLo = lo;
  int32_t newHi = std::max(hi, newLo);
  int32_t newValue = std::clamp(v, newLo, newHi);
  if (newValue != value || newLo != minValue || newHi != maxValue) {
    bool valueChanged = newValue != value;
    value = newValue;
    minValue = newLo;
    maxValue = newHi;
    refresh();
    if (valueChanged) {
      notifyChanged();
    }
  }
  pageStep = page;
  arrowStep = arrow;
}

// A narrower range can move the value: 50 under setRange(0, 30) becomes 30 and is broadcast.
void ScrollBar::setRange(int lo, int hi) { setParams(value, lo, hi, pageStep, arrowStep); }

void ScrollBar::setSteps(int page, int arrow) { setParams(value, minValue, maxValue, page, arrow); }

void ScrollBar::changeValue(int v) { setParams(v, minValue, maxValue, pageStep, arrowStep); }

// The floor of 3 leaves room for two arrows and one indicator cell, and keeps trackLength() - 3 in
// indicatorPos from going negative.
int ScrollBar::trackLength() const { return std::max(isVertical() ? size.y : size.x, int16_t{3}); }

int ScrollBar::indicatorPos() const {
  if (maxValue == minValue) {
    return 1;
  }
  // 64-bit: the span of a 32-bit range times the track length.
  const int64_t span = int64_t{maxValue} - minValue;
  // Scales the value to the free cells, rounding to the nearest. In a bar of 10 cells with range
  // 0..100, value 50 gives (50 * 7 + 50) / 100 + 1 = 5, value 0 gives 1, and value 100 gives 8,
  // the last cell before the arrow.
  return static_cast<int>(((int64_t{value} - minValue) * (trackLength() - 3) + span / 2) / span +
                          1);
}

void ScrollBar::drawAt(int pos) {
  int length = trackLength();
  std::vector<Cell> cells(static_cast<size_t>(length));
  uint8_t pageColour = mapColour(1);
  uint8_t arrowColour = mapColour(2);
  uint8_t indicatorColour = mapColour(3);
  bool empty = maxValue == minValue;
  cells[0] = makeCell(chars[0], arrowColour);
  for (int i = 1; i < length - 1; ++i) {
    cells[static_cast<size_t>(i)] = makeCell(empty ? chars[4] : chars[2], pageColour);
  }
  if (!empty && pos >= 1 && pos < length - 1) {
    cells[static_cast<size_t>(pos)] = makeCell(chars[3], indicatorColour);
  }
  cells[static_cast<size_t>(length - 1)] = makeCell(chars[1], arrowColour);
  if (isVertical()) {
    writeCells(0, 0, 1, size.y, cells.data());
  } else {
    // One row of `length` cells: a bar taller than one row repeats it rather
    // than reading past the row.
    writeRepeated(0, 0, std::min<int>(size.x, length), size.y, cells.data());
  }
}

void ScrollBar::draw() { drawAt(indicatorPos()); }

int ScrollBar::partAt(Point m, int pos) const {
  Rect area = extent();
  area.grow(1, 1);
  if (!area.contains(m)) {
    return NoPart;
  }
  int c = isVertical() ? m.y : m.x;
  int s = trackLength() - 1;
  int part;
  if (c == pos) {
    return IndicatorPart;
  }
  // With 10 cells and the indicator at 5, row 3 of a vertical bar is PageLeftPart + 4 =
  // PageUpPart, and row 9 is DownArrowPart.
  if (c < 1) {
    part = LeftArrowPart;
  } else if (c < pos) {
    part = PageLeftPart;
  } else if (c < s) {
    part = PageRightPart;
  } else {
    part = RightArrowPart;
  }
  return isVertical() ? part + 4 : part;
}

void ScrollBar::trackIndicator(Event& e) {
  Rect area = extent();
  area.grow(1, 1);
  int p = indicatorPos();
  int s = trackLength() - 1;
  bool tracking = false;
  do {
    Point m = toLocal(e.mouse.where);
    tracking = area.contains(m);
    int i;
    if (tracking) {
      i = isVertical() ? m.y : m.x;
      if (i <= 0) {
        i = 1;
      }
      if (i >= s) {
        i = s - 1;
      }
    } else {
      // Outside the margin the indicator jumps back to the value's own cell, and a release there
      // leaves the value unchanged.
      i = indicatorPos();
    }
    if (i != p) {
      drawAt(i);
      p = i;
    }
  } while (awaitMouse(e, MouseMotion));
  // A track of 3 cells has s == 2, and the division below would then be by 0.
  if (tracking && s > 2) {
    s -= 2;
    const int64_t span = int64_t{maxValue} - minValue;
    // The inverse of indicatorPos: with 10 cells and range 0..100, cell 5 gives (4 * 100 + 3) / 7
    // = 57, which indicatorPos maps back to 5.
    changeValue(saturated((int64_t{p - 1} * span + s / 2) / s + minValue));
  }
  // The dragged indicator may stand where the value, rounded, does not put it
  // (and an unchanged value redraws nothing): show the value's own position.
  if (indicatorPos() != p) {
    drawAt(indicatorPos());
  }
}

void ScrollBar::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == MousePress) {
    sendMessage(owner, BroadcastEvent, ScrollBarClickedCmd, static_cast<void*>(this));
    int part = partAt(toLocal(e.mouse.where), indicatorPos());
    if (part == IndicatorPart) {
      trackIndicator(e);
    } else if (part != NoPart) {
      // Holding the button repeats the step while the mouse stays on the part;
      // the indicator is looked up afresh, so paging stops under the mouse.
      do {
        if (partAt(toLocal(e.mouse.where), indicatorPos()) == part) {
          changeValue(steppedValue(part));
        }
      } while (awaitMouse(e, MouseRepeat));
    }
    consumeEvent(e);
  } else if (e.what == KeyPress && (state & Visible) != 0) {
    uint16_t key = controlToMotionKey(e.keyCode);
    bool horizontal = size.y == 1;
    const KeyAction* found = nullptr;
    for (const KeyAction& a : horizontal ? std::span<const KeyAction>(HorizontalKeys)
                                         : std::span<const KeyAction>(VerticalKeys)) {
      if (a.key == key) {
        found = &a;
        break;
      }
    }
    if (found == nullptr) {
      return;
    }
    // Sent before the target is worked out, so changes a listener makes to the bar count in the
    // step.
    sendMessage(owner, BroadcastEvent, ScrollBarClickedCmd, static_cast<void*>(this));
    int target;
    if (found->part == NoPart) {
      target = found->toStart ? minValue : maxValue;
    } else {
      target = steppedValue(found->part);
    }
    changeValue(target);
    consumeEvent(e);
  } else if (e.what == MouseWheel) {
    // A vertical bar leaves the sideways wheel to its window; a horizontal one takes
    // either, as the wheel of most mice only turns up and down.
    const uint8_t wheel = e.mouse.wheel;
    if ((wheel & (isVertical() ? (WheelUp | WheelDown) : 0x0F)) != 0) {
      wheelScroll(wheelForward(e));
      consumeEvent(e);
    }
  }
}

} // namespace qv
