// The output path: colour mapping through the palettes of the owner chain, the
// cell writer that carries a row of cells up the owner chain (clipped by each
// owner, cut by the visible siblings in front, darkened under their shadows,
// stored into each cache buffer on the way) and the exposure test and redraws
// built on the same walk.
//
// This is the inner loop of every screen update: it allocates nothing and
// never writes outside a cache buffer, whatever coordinates a view passes.
#include <algorithm>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/Screen.h>
#include <quillview/views/Group.h>
#include <quillview/views/View.h>

namespace qv {

// --- Colours -------------------------------------------------------------------

uint8_t View::mapColour(uint8_t index) const {
  if (index == 0) {
    return errorAttr;
  }
  for (const View* v = this; v != nullptr; v = v->owner) {
    Palette p = v->palette();
    if (!p.isNone()) {
      if (index > p.length()) {
        return errorAttr;
      }
      index = p[index];
      if (index == 0) {
        return errorAttr;
      }
    }
  }
  return index;
}

uint16_t View::colourPair(uint16_t pair) const {
  uint16_t result = mapColour(static_cast<uint8_t>(pair & 0xFF));
  if ((pair >> 8) != 0) {
    result = static_cast<uint16_t>(result | (mapColour(static_cast<uint8_t>(pair >> 8)) << 8));
  }
  return result;
}

// --- The cell writer ---------------------------------------------------------------

namespace {

// One row on its way up: the source cells and where they start, the row, and
// the shadow depth of the part being carried.
struct RowWrite {
  const Cell* src;
  int y;
  int refX;
};

void climb(const RowWrite& w, View* v, int x1, int x2, int sh);
void passSiblings(const RowWrite& w, View* v, Group* g, View* p, int x1, int x2, int sh);

// Copies [x1, x2) of the row into g's buffer (g coordinates).
void storeCells(const RowWrite& w, Group* g, int x1, int x2, int sh) {
  auto* buffer = static_cast<Cell*>(g->cacheBuffer);
  if (buffer == nullptr) {
    return;
  }
  // The clip rectangle lies inside the extent, but a buffer write must never
  // trust that: cut to the buffer's own rows and columns. Screen memory has the
  // screen's shape, which differs from the root's for a moment after a resize.
  const bool toScreen = buffer == screenBuffer;
  const int width = toScreen ? std::min<int>(g->size.x, screenWidth) : g->size.x;
  const int height = toScreen ? std::min<int>(g->size.y, screenHeight) : g->size.y;
  const size_t stride = toScreen ? screenWidth : static_cast<size_t>(std::max<int>(g->size.x, 0));
  if (w.y < 0 || w.y >= height) {
    return;
  }
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width);
  if (x1 >= x2) {
    return;
  }
  Cell* rowStart = buffer + static_cast<size_t>(w.y) * stride;
  Cell* dest = rowStart + x1;
  const Cell* from = w.src + (x1 - w.refX);
  int n = x2 - x1;
  // A two-column glyph cut by the segment's ends (an owner's edge, a view in
  // front, a shadow's edge), or one of the buffer's whose other half is about
  // to be overwritten, shows as a blank: never half a glyph. Decided from the
  // cells before the copy, which are in cache and not just stored to.
  const int a = (x1 > 0 && cellIsWide(rowStart[x1 - 1])) ? x1 - 1 : x1;
  const int b = (x2 < width && cellIsContinuation(rowStart[x2])) ? x2 + 1 : x2;
  const bool mend = a != x1 || b != x2 || cellIsContinuation(from[0]) || cellIsWide(from[n - 1]);
  auto copy = [&] {
    if (sh == 0) {
      std::copy(from, from + n, dest);
    } else {
      for (int i = 0; i < n; ++i) {
        dest[i] = withAttribute(from[i], shadowAttr);
      }
    }
    if (mend) {
      mendWideCells(std::span<Cell>(rowStart + a, static_cast<size_t>(b - a)));
    }
  };
  if (!toScreen) {
    copy();
    return;
  }
  // The pointer is drawn into screen memory by the driver: hide it while writing
  // under it, and write again if it moved meanwhile.
  Point m = mousePositionNow;
  if (m.y == w.y && x1 <= m.x && m.x < x2) {
    hideMouse();
    copy();
    showMouse();
    return;
  }
  mouseMoved = 0;
  copy();
  if (mouseMoved != 0) {
    hideMouse();
    copy();
    showMouse();
  }
}

// Carries the part of [x1, x2) left of column l past the siblings after p and
// leaves x1 at l; false when all of it lies left of l (and so passes p untouched).
bool passLeftOf(const RowWrite& w, View* v, Group* g, View* p, int& x1, int x2, int l, int sh) {
  if (x1 < l) {
    if (x2 <= l) {
      return false;
    }
    passSiblings(w, v, g, p->next, x1, l, sh);
    x1 = l;
  }
  return true;
}

// p's shadow reaches column e: [x1, e) is carried on one shade deeper and x1 left
// at e, or all of [x1, x2) is shaded when it ends before e.
void shadeUpTo(const RowWrite& w, View* v, Group* g, View* p, int& x1, int x2, int e, int& sh) {
  if (x1 >= e) {
    return;
  }
  ++sh;
  if (x2 <= e) {
    return;
  }
  passSiblings(w, v, g, p->next, x1, e, sh);
  --sh;
  x1 = e;
}

// The row crosses p's body: what is under it is hidden, what is right of it may
// be in its shadow. False when nothing of [x1, x2) is left to show.
bool cutByBody(const RowWrite& w, View* v, Group* g, View* p, int& x1, int x2, int& sh) {
  const int l = p->origin.x;
  const int r = l + p->size.x;
  if (!passLeftOf(w, v, g, p, x1, x2, l, sh)) {
    return true;
  }
  if (x1 < r) {
    if (x2 <= r) {
      return false;
    }
    x1 = r;
  }
  if ((p->state & Shadowed) != 0 && w.y >= p->origin.y + shadowSize.y) {
    shadeUpTo(w, v, g, p, x1, x2, r + shadowSize.x, sh);
  }
  return true;
}

// The row is below p's body: it may cross the shadow under it.
void cutByShadowBelow(const RowWrite& w, View* v, Group* g, View* p, int& x1, int x2, int& sh) {
  if ((p->state & Shadowed) == 0 || w.y >= p->origin.y + p->size.y + shadowSize.y) {
    return;
  }
  const int l = p->origin.x + shadowSize.x;
  if (passLeftOf(w, v, g, p, x1, x2, l, sh)) {
    shadeUpTo(w, v, g, p, x1, x2, l + p->size.x, sh);
  }
}

// Steps 5 to 7 from sibling p on: the siblings in front of v cut and shade the
// row; what is left is stored in g and carried further up.
void passSiblings(const RowWrite& w, View* v, Group* g, View* p, int x1, int x2, int sh) {
  for (; p != v && p != nullptr; p = p->next) {
    if ((p->state & Visible) == 0 || w.y < p->origin.y) {
      continue;
    }
    if (w.y < p->origin.y + p->size.y) {
      if (!cutByBody(w, v, g, p, x1, x2, sh)) {
        return;
      }
    } else {
      cutByShadowBelow(w, v, g, p, x1, x2, sh);
    }
  }
  storeCells(w, g, x1, x2, sh);
  if (g->lockCount != 0) {
    return;
  }
  climb(w, g, x1, x2, sh);
}

// Step 3 and 4: from v's coordinates to its owner's, clipped by the owner.
void climb(const RowWrite& w, View* v, int x1, int x2, int sh) {
  if ((v->state & Visible) == 0 || v->owner == nullptr) {
    return;
  }
  Group* g = v->owner;
  RowWrite up{w.src, w.y + v->origin.y, w.refX + v->origin.x};
  x1 += v->origin.x;
  x2 += v->origin.x;
  if (up.y < g->clip.a.y || up.y >= g->clip.b.y) {
    return;
  }
  x1 = std::max<int>(x1, g->clip.a.x);
  x2 = std::min<int>(x2, g->clip.b.x);
  if (x1 >= x2) {
    return;
  }
  passSiblings(up, v, g, g->firstSubview(), x1, x2, sh);
}

void writeRow(View* self, int x, int y, int n, const Cell* src) {
  if (y < 0 || y >= self->size.y) {
    return;
  }
  int x1 = std::max(x, 0);
  int x2 = std::min(x + n, static_cast<int>(self->size.x));
  if (x1 >= x2) {
    return;
  }
  climb(RowWrite{src, y, x}, self, x1, x2, 0);
}

} // namespace

namespace {

// The rows of [y, y + h) that the owner's clip lets through: a view may be far
// taller than anything that can show, and every other row would be cut at once.
void clippedRows(const View* v, int y, int h, int& first, int& end) {
  const Rect c = v->clipRect();
  first = std::max<int>(y, c.a.y) - y;
  end = std::min<int>(y + h, c.b.y) - y;
}

} // namespace

void View::writeCells(int x, int y, int w, int h, const Cell* cells) {
  if (w <= 0) {
    return;
  }
  int first = 0;
  int end = 0;
  clippedRows(this, y, h, first, end);
  for (int row = first; row < end; ++row) {
    writeRow(this, x, y + row, w, cells + static_cast<size_t>(row) * static_cast<size_t>(w));
  }
}

void View::writeRepeated(int x, int y, int w, int h, const Cell* cells) {
  int first = 0;
  int end = 0;
  clippedRows(this, y, h, first, end);
  for (int row = first; row < end; ++row) {
    writeRow(this, x, y + row, w, cells);
  }
}

void View::writeText(int x, int y, std::string_view text, uint8_t colour) {
  if (text.empty()) {
    return;
  }
  DrawBuffer row;
  const auto n = static_cast<int>(qv::putString(row.from(0), text, mapColour(colour)));
  writeRow(this, x, y, n, row.data());
}

// --- Exposure ------------------------------------------------------------------------

namespace {

bool segmentVisible(const View* v, int y, int x1, int x2);

// From sibling p on, whether any of [x1, x2) of row y (g coordinates) is left
// uncovered by the siblings in front of v and reaches a buffer further up.
bool passSiblingsVisible(const View* v, const Group* g, const View* p, int y, int x1, int x2) {
  for (; p != v && p != nullptr; p = p->next) {
    if ((p->state & Visible) == 0 || y < p->origin.y || y >= p->origin.y + p->size.y) {
      continue;
    }
    int l = p->origin.x;
    int r = l + p->size.x;
    if (x1 >= l) {
      if (x1 >= r) {
        continue;
      }
      x1 = r;
      if (x1 >= x2) {
        return false;
      }
    } else {
      if (x2 <= l) {
        continue;
      }
      if (x2 <= r) {
        x2 = l;
        continue;
      }
      if (passSiblingsVisible(v, g, p->next, y, x1, l)) {
        return true;
      }
      x1 = r;
    }
  }
  if (g->cacheBuffer != nullptr) {
    return true;
  }
  return segmentVisible(g, y, x1, x2);
}

bool segmentVisible(const View* v, int y, int x1, int x2) {
  y += v->origin.y;
  x1 += v->origin.x;
  x2 += v->origin.x;
  const Group* g = v->owner;
  if (g == nullptr) {
    return true;
  }
  if (y < g->clip.a.y || y >= g->clip.b.y) {
    return false;
  }
  x1 = std::max<int>(x1, g->clip.a.x);
  x2 = std::min<int>(x2, g->clip.b.x);
  if (x1 >= x2) {
    return false;
  }
  return passSiblingsVisible(v, g, g->firstSubview(), y, x1, x2);
}

} // namespace

bool View::isExposed() const {
  if ((state & Exposed) == 0 || size.x <= 0 || size.y <= 0) {
    return false;
  }
  // Rows outside the owner's clip never show, and a view may be far taller.
  const Rect c = clipRect();
  const int end = std::min<int>(c.b.y, size.y);
  for (int y = std::max<int>(c.a.y, 0); y < end; ++y) {
    if (segmentVisible(this, y, 0, size.x)) {
      return true;
    }
  }
  return false;
}

// --- Redraws ---------------------------------------------------------------------------

void View::refresh() {
  if (isExposed()) {
    draw();
    refreshCursor();
  }
}

void View::hideDrawn(View* last) {
  refreshCursor();
  redrawUnderView((state & Shadowed) != 0, last);
}

void View::showDrawn(View* last) {
  refresh();
  if (state & Shadowed) {
    redrawUnderView(true, last);
  }
}

void View::redrawUnderView(bool withShadow, View* last) {
  Rect r = bounds();
  if (withShadow) {
    r.b += shadowSize;
  }
  redrawBeneath(r, last);
}

void View::redrawBeneath(const Rect& r, View* last) {
  if (owner == nullptr) {
    return;
  }
  // A column more on each side: a two-column character whose other half lies
  // just outside the uncovered area is drawn whole again, not left a blank.
  Rect wider = r;
  --wider.a.x;
  ++wider.b.x;
  owner->clip.intersect(wider);
  owner->drawSubviewsFrom(nextSibling(), last);
  owner->clip = owner->extent();
}

} // namespace qv
