// Scrolling view: the link between a contents offset and two sibling bars.
#include <quillview/views/ScrollingView.h>

#include <algorithm>
#include <climits>

#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

constexpr uint8_t ScrollingViewPalette[] = {6, 7};

int32_t saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

Point stored(ScrollPoint p) {
  return Point(std::clamp<int32_t>(p.x, INT16_MIN, INT16_MAX),
               std::clamp<int32_t>(p.y, INT16_MIN, INT16_MAX));
}

} // namespace

ScrollingView::ScrollingView(const Rect& bounds, ScrollBar* hBar_, ScrollBar* vBar_)
    : View(bounds), hBar(hBar_), vBar(vBar_) {
  options |= Selectable;
  eventMask |= BroadcastEvent;
}

ScrollingView::ScrollingView(Stream& s) : View(s) {
  readPeerRef(s, hBar);
  readPeerRef(s, vBar);
  // Taken as stored, without asking the bars: they may come later in the group and are then filled
  // in through the peer fixups.
  delta = s.readPoint();
  limit = s.readPoint();
}

void ScrollingView::store(Stream& s) const {
  View::store(s);
  writePeerRef(s, hBar);
  writePeerRef(s, vBar);
  s.writePoint(stored(delta));
  s.writePoint(stored(limit));
}

Palette ScrollingView::palette() const { return Palette(ScrollingViewPalette); }

void ScrollingView::syncToBars() {
  ScrollPoint d(hBar != nullptr ? hBar->value : 0, vBar != nullptr ? vBar->value : 0);
  if (d == delta) {
    return;
  }
  // Far scrolls put the cursor far outside, never around into the view.
  const auto cell = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
  };
  // With delta.x going from 10 to 14, a cursor in column 20 moves to column 16.
  moveCursor(cell(int64_t{cursor.x} + delta.x - d.x), cell(int64_t{cursor.y} + delta.y - d.y));
  delta = d;
  if (redrawHold != 0) {
    drawPending = true;
  } else {
    refresh();
  }
}

void ScrollingView::scrollTo(int x, int y) {
  // A bar that changes broadcasts and so leads back to syncToBars; under the hold that just sets
  // drawPending, and checkDraw then draws once. The hold is a counter, so holds can nest.
  ++redrawHold;
  if (hBar != nullptr) {
    hBar->changeValue(x);
  }
  if (vBar != nullptr) {
    vBar->changeValue(y);
  }
  --redrawHold;
  checkDraw();
}

void ScrollingView::setLimit(int x, int y) {
  limit = ScrollPoint(x, y);
  ++redrawHold;
  if (hBar != nullptr) {
    hBar->setParams(hBar->value, 0, saturated(int64_t{x} - size.x), size.x - 1, 1);
  }
  if (vBar != nullptr) {
    // Contents of 100 rows in a view 20 high give a range of 0..80 and a page of 19, so one row
    // stays in sight across a page. When the contents fit with room to spare, the upper bound is
    // negative and setParams raises it to 0.
    vBar->setParams(vBar->value, 0, saturated(int64_t{y} - size.y), size.y - 1, 1);
  }
  --redrawHold;
  checkDraw();
}

void ScrollingView::checkDraw() {
  if (redrawHold == 0 && drawPending) {
    drawPending = false;
    refresh();
  }
}

void ScrollingView::applyBounds(const Rect& r) {
  assignBounds(r);
  ++redrawHold;
  setLimit(limit.x, limit.y);
  --redrawHold;
  // The outer hold kept setLimit from drawing. The new size needs a redraw even when delta stayed
  // put, so a pending one is dropped and a single refresh is made.
  drawPending = false;
  refresh();
}

void ScrollingView::onEvent(Event& e) {
  View::onEvent(e);
  // The null test matters when a bar is missing: a message without an info pointer would otherwise
  // match the empty slot.
  if (e.what == BroadcastEvent && e.message.command == ScrollBarMovedCmd &&
      (e.message.infoPtr == hBar || e.message.infoPtr == vBar) && e.message.infoPtr != nullptr) {
    syncToBars();
  } else if (e.what == MouseWheel) {
    // Without a bar that way the notch goes on to the owner.
    if (ScrollBar* bar = barForWheel(e, hBar, vBar); bar != nullptr) {
      bar->wheelScroll(wheelForward(e));
      consumeEvent(e);
    }
  }
}

void ScrollingView::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  if ((flag & (Active | Selected)) != 0) {
    // The base call ran first, so state already holds the change being judged here.
    bool showBars = (state & (Active | Selected)) == (Active | Selected);
    for (ScrollBar* bar : {hBar, vBar}) {
      if (bar != nullptr) {
        if (showBars) {
          bar->show();
        } else {
          bar->hide();
        }
      }
    }
  }
}

} // namespace qv
