// List pane: column arithmetic, focus, drawing and navigation.
#include <quillview/views/ListPane.h>

#include <algorithm>
#include <climits>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/RunError.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

constexpr uint8_t ListPanePalette[] = {26, 26, 27, 28, 29};
constexpr uint8_t ColumnDivider = 0xB3;

// A wheel notch: the items shown move by `delta`, within the list. The focused item
// stays the same (and so does the bar, which shows it), so a dialog's other views
// that follow the focus do not change; a key brings the focus back into view.
void scrollListByWheel(ListPane& list, int delta) {
  const int height = std::max<int>(list.size.y, 1);
  const int columns = std::max<int>(list.columnCount, 1);
  // The last first item that still fills the pane (a column's start in columns).
  const int lastFirst =
      std::max(0, columns == 1 ? list.range - height
                               : (list.range + height - 1) / height * height - height * columns);
  const int first =
      std::max(0, std::min(list.firstShown + delta, std::max<int>(lastFirst, list.firstShown)));
  if (first != list.firstShown) {
    list.firstShown = static_cast<decltype(list.firstShown)>(first);
    list.refresh();
  }
}

// Sets whole cells [x, x + count) of `row`, cut at the row's end.
void fillCells(DrawBuffer& row, int x, uint8_t c, uint8_t attr, int count) {
  for (int i = std::max(x, 0); i < x + count && i < static_cast<int>(DrawBuffer::size()); ++i) {
    row[static_cast<size_t>(i)] = makeCell(c, attr);
  }
}

// Positions are computed in 64 bits and held within 32.
int saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int16_t toStored(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, INT16_MAX)); }

void setCharacter(DrawBuffer& row, int x, uint8_t c) {
  if (x >= 0 && x < static_cast<int>(DrawBuffer::size())) {
    row[static_cast<size_t>(x)] = makeCell(c, cellAttribute(row[static_cast<size_t>(x)]));
  }
}

} // namespace

ListPane::ListPane(const Rect& bounds, int columns, ScrollBar* hBar_, ScrollBar* vBar_)
    : View(bounds), hBar(hBar_), vBar(vBar_) {
  options |= Selectable | FirstClick;
  eventMask |= BroadcastEvent;
  // Every column computation divides by the count.
  columnCount = std::max(columns, 1);
  if (vBar != nullptr) {
    if (columnCount == 1) {
      vBar->setSteps(size.y - 1, 1);
    } else {
      vBar->setSteps(saturated(int64_t{size.y} * columnCount), size.y);
    }
  }
  if (hBar != nullptr) {
    hBar->setSteps(size.x / columnCount, 1);
  }
}

ListPane::ListPane(Stream& s) : View(s), loadedFromStream_(true) {
  readPeerRef(s, hBar);
  readPeerRef(s, vBar);
  columnCount = s.readI16();
  firstShown = s.readI16();
  focused = s.readI16();
  range = s.readI16();
  // Items are counted from 0: a negative position would ask the derived class
  // for the text of an item that cannot exist.
  for (int32_t v : {columnCount - 1, firstShown, focused, range}) {
    if (s.ok() && v < 0) {
      s.invalidData(static_cast<int16_t>(v));
    }
  }
  columnCount = std::max(columnCount, 1);
  firstShown = std::max(firstShown, 0);
  focused = std::max(focused, 0);
  range = std::max(range, 0);
}

void ListPane::store(Stream& s) const {
  View::store(s);
  writePeerRef(s, hBar);
  writePeerRef(s, vBar);
  s.writeI16(toStored(columnCount));
  s.writeI16(toStored(firstShown));
  s.writeI16(toStored(focused));
  s.writeI16(toStored(range));
}

Palette ListPane::palette() const { return Palette(ListPanePalette); }

int ListPane::columnWidth() const { return size.x / columnCount + 1; }

int ListPane::itemAt(Point m) const {
  return saturated(m.y + int64_t{size.y} * (m.x / columnWidth()) + firstShown);
}

void ListPane::setRange(int n) {
  range = std::max(n, 0);
  if (range < focused) {
    focused = 0;
  } else if (focused == range && range > 0) {
    // One past the new last item: the last item, where the bar's clamped value
    // would put the focus anyway, so a pane without a bar never reports an
    // item the list does not have.
    focused = range - 1;
  }
  if (vBar != nullptr) {
    vBar->setParams(focused, 0, range - 1, vBar->pageStep, vBar->arrowStep);
  }
}

void ListPane::focusItem(int i) {
  focused = i;
  if (vBar != nullptr) {
    vBar->changeValue(i);
  }
  // A zero-height pane still needs a divisor.
  const int64_t height = std::max<int>(size.y, 1);
  if (i < firstShown) {
    firstShown = saturated(columnCount == 1 ? i : i - i % height);
  } else if (i >= firstShown + height * columnCount) {
    firstShown =
        saturated(columnCount == 1 ? i - height + 1 : i - i % height - (columnCount - 1) * height);
  }
  // With a bar, its broadcast redraws the pane; without one nothing else would.
  if (vBar == nullptr) {
    refresh();
  }
}

void ListPane::focusItemClamped(int i) {
  if (i < 0) {
    i = 0;
  } else if (i >= range && range > 0) {
    i = range - 1;
  }
  if (range != 0) {
    focusItem(i);
  }
}

std::string ListPane::itemText(int, int) {
  if (loadedFromStream_) {
    return {};
  }
  runError(AbstractCallError);
}

bool ListPane::isItemSelected(int i) { return i == focused; }

void ListPane::chooseItem(int) {
  sendMessage(owner, BroadcastEvent, ItemChosenCmd, static_cast<void*>(this));
}

void ListPane::applyBounds(const Rect& r) {
  View::applyBounds(r);
  if (hBar != nullptr) {
    hBar->setSteps(size.x / columnCount, 1);
  }
}

void ListPane::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  if ((flag & (Selected | Active)) != 0) {
    for (ScrollBar* bar : {hBar, vBar}) {
      if (bar != nullptr) {
        if ((state & Active) != 0) {
          bar->show();
        } else {
          bar->hide();
        }
      }
    }
    refresh();
  }
}

void ListPane::draw() {
  bool active = (state & (Selected | Active)) == (Selected | Active);
  uint8_t normal = static_cast<uint8_t>(colourPair(active ? 1 : 2));
  uint8_t focusedColour = static_cast<uint8_t>(colourPair(3));
  uint8_t selectedColour = static_cast<uint8_t>(colourPair(4));
  uint8_t dividerColour = static_cast<uint8_t>(colourPair(5));
  int indent = hBar != nullptr ? hBar->value : 0;
  int colWidth = columnWidth();
  int shownWidth = std::min<int>(size.x, static_cast<int>(DrawBuffer::size()));
  // Only what lies in the owner's clip can show: a stored pane may be thousands of
  // rows tall and thousands of columns wide. A column starting one cell past the
  // clip still marks the cell before it.
  const Rect clipped = clipRect();
  const int rowEnd = std::min<int>(clipped.b.y, size.y);
  const int lastColumnX = std::min<int>(clipped.b.x, shownWidth);
  DrawBuffer row;
  for (int i = std::max<int>(clipped.a.y, 0); i < rowEnd; ++i) {
    for (int j = 0; j < columnCount; ++j) {
      int x = j * colWidth;
      if (x >= shownWidth || x > lastColumnX) {
        break; // nothing of this column or the ones after it can show
      }
      int64_t item = int64_t{j} * size.y + i + firstShown;
      uint8_t colour;
      int marker;
      if (active && item == focused && range > 0) {
        colour = focusedColour;
        marker = 0;
      } else if (item < range && isItemSelected(static_cast<int>(item))) {
        colour = selectedColour;
        marker = 2;
      } else {
        colour = normal;
        marker = 4;
      }
      fillCells(row, x, ' ', colour, colWidth);
      if (item < range) {
        std::string t = itemText(static_cast<int>(item), colWidth + indent);
        // Scrolled by columns: a wide character the left edge cuts shows as a blank.
        const int start = std::max(indent - 1, 0);
        size_t from = text::offsetOfColumn(t, start);
        int blank = 0;
        if (from < t.size() && text::columnOfOffset(t, from) < start) {
          from = text::nextBoundary(t, from);
          blank = 1;
        }
        if (from < t.size()) {
          std::span<Cell> cells = row.from(x + 1 + blank);
          cells =
              cells.first(std::min<size_t>(cells.size(), static_cast<size_t>(colWidth - blank)));
          qv::putString(cells, std::string_view(t).substr(from), colour);
        }
        if (showMarkers) {
          setCharacter(row, x, markerChars[static_cast<size_t>(marker)]);
          setCharacter(row, x + colWidth - 2, markerChars[static_cast<size_t>(marker) + 1]);
        }
      }
      fillCells(row, x + colWidth - 1, ColumnDivider, dividerColour, 1);
    }
    // Markers, dividers and the next column cover wide characters in part: blanks.
    mendWideCells(std::span<Cell>(row.data(), static_cast<size_t>(std::max(shownWidth, 0))));
    writeCells(0, i, shownWidth, 1, row.data());
  }
  // The cursor goes to the focused item, shown or not (a column past the view's
  // edge puts it outside the view).
  const int64_t at = int64_t{focused} - firstShown;
  if (active && range > 0 && size.y > 0 && at >= 0 && at / size.y < columnCount) {
    moveCursor(saturated(std::min<int64_t>(at / size.y * colWidth + 1, INT16_MAX)),
               static_cast<int>(at % size.y));
  }
}

// Where a drag held outside the pane moves the focus: one item towards the
// pointer, a column sideways in a list in columns.
int ListPane::dragTarget(Point m, int current) const {
  const int64_t f = focused;
  const int64_t height = std::max<int>(size.y, 1);
  if (columnCount == 1) {
    if (m.y < 0) {
      return saturated(f - 1);
    }
    if (m.y >= size.y) {
      return saturated(f + 1);
    }
  } else if (m.x < 0) {
    return saturated(f - size.y);
  } else if (m.x >= size.x) {
    return saturated(f + size.y);
  } else if (m.y < 0) {
    return saturated(f - f % height);
  } else if (m.y >= size.y) {
    return saturated(f + size.y - f % height - 1);
  }
  return current;
}

// The focus follows the pointer until the button is let go; a double click chooses.
void ListPane::trackPress(Event& e) {
  int old = focused;
  int newItem = itemAt(toLocal(e.mouse.where));
  int count = 0;
  do {
    if (newItem != old) {
      focusItemClamped(newItem);
    }
    old = newItem;
    Point m = toLocal(e.mouse.where);
    if (coversPoint(e.mouse.where)) {
      newItem = itemAt(m);
    } else {
      // Outside the pane the list scrolls by itself, one item every fourth repeat.
      if (e.what == MouseRepeat) {
        ++count;
      }
      if (count >= 4) {
        count = 0;
        newItem = dragTarget(m, newItem);
      }
    }
  } while (awaitMouse(e, MouseMotion | MouseRepeat));
  focusItemClamped(newItem);
  if (e.mouse.isDouble != 0 && focused < range) {
    chooseItem(focused);
  }
  consumeEvent(e);
}

// The item `key` moves the focus to; false for a key the list does not take.
bool ListPane::keyTarget(uint16_t key, int64_t& newItem) const {
  const int64_t f = focused;
  const int64_t page = int64_t{size.y} * columnCount;
  switch (key) {
  case KbUp: newItem = f - 1; return true;
  case KbDown: newItem = f + 1; return true;
  case KbRight: newItem = f + size.y; return columnCount != 1;
  case KbLeft: newItem = f - size.y; return columnCount != 1;
  case KbPgDn: newItem = f + page; return true;
  case KbPgUp: newItem = f - page; return true;
  case KbHome: newItem = firstShown; return true;
  case KbEnd: newItem = firstShown + page - 1; return true;
  case KbCtrlPgDn: newItem = int64_t{range} - 1; return true;
  case KbCtrlPgUp: newItem = 0; return true;
  default: return false;
  }
}

void ListPane::onKey(Event& e) {
  int64_t newItem = focused;
  if (e.charCode() == ' ' && focused < range) {
    chooseItem(focused);
    newItem = focused;
  } else if (!keyTarget(controlToMotionKey(e.keyCode), newItem)) {
    return;
  }
  focusItemClamped(saturated(newItem));
  consumeEvent(e);
}

void ListPane::onWheel(Event& e) {
  // Sideways: the text of wide items, else the columns of a list in columns.
  const bool sideways = (e.mouse.wheel & (WheelUp | WheelDown)) == 0;
  if (sideways && hBar != nullptr) {
    hBar->wheelScroll(wheelForward(e));
    consumeEvent(e);
  } else if (vBar != nullptr && (!sideways || columnCount > 1)) {
    scrollListByWheel(*this, wheelForward(e) ? vBar->wheelStep() : -vBar->wheelStep());
    consumeEvent(e);
  }
}

void ListPane::onScrollBarNotice(const Event& e) {
  void* from = e.message.infoPtr;
  if (from == nullptr) {
    return;
  }
  if (e.message.command == ScrollBarClickedCmd && (from == hBar || from == vBar)) {
    makeCurrent();
  } else if (e.message.command == ScrollBarMovedCmd) {
    if (from == vBar) {
      focusItemClamped(vBar->value);
      refresh();
    } else if (from == hBar) {
      refresh();
    }
  }
}

void ListPane::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == MousePress) {
    trackPress(e);
  } else if (e.what == KeyPress) {
    onKey(e);
  } else if (e.what == MouseWheel) {
    onWheel(e);
  } else if (e.what == BroadcastEvent && (options & Selectable) != 0) {
    onScrollBarNotice(e);
  }
}

} // namespace qv
