// List pane: column arithmetic, focus, drawing and navigation.
#include "views/ListPane.h"

#include <algorithm>
#include <climits>

#include "devices/DrawBuffer.h"
#include "devices/EventSource.h"
#include "devices/RunError.h"
#include "devices/TextRule.h"
#include "objects/Stream.h"
#include "views/Group.h"
#include "views/ScrollBar.h"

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
  DrawBuffer row;
  for (int i = 0; i < size.y; ++i) {
    for (int j = 0; j < columnCount; ++j) {
      int x = j * colWidth;
      if (x >= shownWidth) {
        // Nothing of this column or the ones after it shows; the cursor still
        // goes to a focused item there (outside the view).
        const int64_t column = size.y > 0 ? (int64_t{focused} - firstShown - i) / size.y : -1;
        if (active && range > 0 && focused >= firstShown && column >= j && column < columnCount &&
            (int64_t{focused} - firstShown) % size.y == i) {
          moveCursor(saturated(std::min<int64_t>(column * colWidth + 1, INT16_MAX)), i);
        }
        break;
      }
      int64_t item = int64_t{j} * size.y + i + firstShown;
      uint8_t colour;
      int marker;
      if (active && item == focused && range > 0) {
        colour = focusedColour;
        marker = 0;
        moveCursor(x + 1, i);
      } else if (item < range && isItemSelected(static_cast<int>(item))) {
        colour = selectedColour;
        marker = 2;
      } else {
        colour = normal;
        marker = 4;
      }
      fillCells(row, x, ' ', colour, colWidth);
      if (item < range) {
        // Item text is text (UTF-8 by the text rule), scrolled and cut by columns.
        std::string t = itemText(static_cast<int>(item), colWidth + indent);
        const size_t start = text::offsetOfColumn(t, std::max(indent - 1, 0));
        const int room = std::min(colWidth - 2, static_cast<int>(DrawBuffer::size()) - x - 1);
        if (start < t.size() && room > 0) {
          putString(row.from(x + 1).first(static_cast<size_t>(room)),
                    std::string_view(t).substr(start), colour);
        }
        if (showMarkers) {
          setCharacter(row, x, markerChars[static_cast<size_t>(marker)]);
          setCharacter(row, x + colWidth - 2, markerChars[static_cast<size_t>(marker) + 1]);
        }
      }
      fillCells(row, x + colWidth - 1, ColumnDivider, dividerColour, 1);
    }
    writeCells(0, i, shownWidth, 1, row.data());
  }
}

void ListPane::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == MousePress) {
    int old = focused;
    int newItem = itemAt(toLocal(e.mouse.where));
    int count = 0;
    const int64_t height = std::max<int>(size.y, 1);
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
          const int64_t f = focused;
          if (columnCount == 1) {
            if (m.y < 0) {
              newItem = saturated(f - 1);
            } else if (m.y >= size.y) {
              newItem = saturated(f + 1);
            }
          } else if (m.x < 0) {
            newItem = saturated(f - size.y);
          } else if (m.x >= size.x) {
            newItem = saturated(f + size.y);
          } else if (m.y < 0) {
            newItem = saturated(f - f % height);
          } else if (m.y >= size.y) {
            newItem = saturated(f + size.y - f % height - 1);
          }
        }
      }
    } while (awaitMouse(e, MouseMotion | MouseRepeat));
    focusItemClamped(newItem);
    if (e.mouse.isDouble != 0 && focused < range) {
      chooseItem(focused);
    }
    consumeEvent(e);
  } else if (e.what == KeyPress) {
    int64_t newItem;
    const int64_t f = focused;
    if (e.charCode() == ' ' && focused < range) {
      chooseItem(focused);
      newItem = focused;
    } else {
      const int64_t page = int64_t{size.y} * columnCount;
      switch (controlToMotionKey(e.keyCode)) {
      case KbUp: newItem = f - 1; break;
      case KbDown: newItem = f + 1; break;
      case KbRight:
        if (columnCount == 1) {
          return;
        }
        newItem = f + size.y;
        break;
      case KbLeft:
        if (columnCount == 1) {
          return;
        }
        newItem = f - size.y;
        break;
      case KbPgDn: newItem = f + page; break;
      case KbPgUp: newItem = f - page; break;
      case KbHome: newItem = firstShown; break;
      case KbEnd: newItem = firstShown + page - 1; break;
      case KbCtrlPgDn: newItem = int64_t{range} - 1; break;
      case KbCtrlPgUp: newItem = 0; break;
      default: return;
      }
    }
    focusItemClamped(saturated(newItem));
    consumeEvent(e);
  } else if (e.what == MouseWheel) {
    // Sideways: the text of wide items, else the columns of a list in columns.
    const bool sideways = (e.mouse.wheel & (WheelUp | WheelDown)) == 0;
    if (sideways && hBar != nullptr) {
      hBar->wheelScroll(wheelForward(e));
      consumeEvent(e);
    } else if (vBar != nullptr && (!sideways || columnCount > 1)) {
      scrollListByWheel(*this, wheelForward(e) ? vBar->wheelStep() : -vBar->wheelStep());
      consumeEvent(e);
    }
  } else if (e.what == BroadcastEvent && (options & Selectable) != 0) {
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
}

} // namespace qv
