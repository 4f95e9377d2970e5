/*
 * Lays out labelled items in columns as tall as the view, filled top to bottom, and moves a
 * cursor, sel, among them by key or mouse. Columns have no stored positions: columnStart and
 * columnWidth work them out from the captions, and itemAt walks the same widths, so what is drawn
 * and what a click hits agree. onEvent changes sel first, then calls movedTo or pressItem, then
 * redraws. Subclasses give value its meaning through mark and pressItem and pass their box text to
 * drawBox.
 */
#include <quillview/dialogs/ChoiceGroup.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/Group.h>

namespace qv {

namespace {

// Normal, selected, shortcut, shortcut.
constexpr uint8_t choiceGroupPalette[] = {16, 17, 18, 18};
// The box's five cells plus one blank; that spare cell after the widest caption is where drawBox
// puts the right marker.
constexpr int ColumnGap = 6;
constexpr int BoxWidth = 5;

} // namespace

StringItem* makeStringItem(std::string_view text, StringItem* next) {
  return new StringItem{std::string(text), next};
}

ChoiceGroup::ChoiceGroup(const Rect& bounds, StringItem* items) : View(bounds) {
  options |= Selectable | FirstClick | PreProcess | PostProcess;
  // A first pass counts the items so the collection starts with the right capacity.
  int16_t n = 0;
  for (const StringItem* p = items; p != nullptr; p = p->next) {
    ++n;
  }
  strings = new StringCollection(n, 0);
  while (items != nullptr) {
    // The link is read before its item is deleted, and appending at count keeps the list order, so
    // item i stays bit or choice i.
    StringItem* following = items->next;
    strings->insertAt(strings->count, StringCollection::makeItem(items->text));
    delete items;
    items = following;
  }
  moveCursor(2, 0);
  cursorOn();
}

ChoiceGroup::ChoiceGroup(Stream& s) : View(s) {
  // The reading order must match store field by field.
  value = s.readU16();
  sel = s.readI16();
  strings = new StringCollection(0, 0);
  strings->load(s);
}

void ChoiceGroup::store(Stream& s) const {
  View::store(s);
  s.writeU16(value);
  s.writeI16(sel);
  strings->store(s);
}

void ChoiceGroup::destroy() {
  if (strings != nullptr) {
    strings->destroy();
    // With the pointer cleared, itemCount answers 0 and the collection is not freed twice.
    strings = nullptr;
  }
  View::destroy();
}

uint16_t ChoiceGroup::dataLength() { return sizeof(uint16_t); }

void ChoiceGroup::exportData(std::span<uint8_t> rec) {
  if (rec.size() < sizeof value) {
    return;
  }
  std::memcpy(rec.data(), &value, sizeof value);
  refresh();
}

void ChoiceGroup::importData(std::span<const uint8_t> rec) {
  // A record too short for the value is ignored and the cluster keeps its state.
  if (rec.size() < sizeof value) {
    return;
  }
  std::memcpy(&value, rec.data(), sizeof value);
  refresh();
}

uint16_t ChoiceGroup::helpContext() {
  const uint16_t h = View::helpContext();
  // Each item has its own help number counted from the cluster's: with 100 set and sel 2 the
  // answer is 102. 0 stays 0, meaning no help for the whole cluster.
  return h == 0 ? 0 : static_cast<uint16_t>(h + sel);
}

Palette ChoiceGroup::palette() const { return Palette(choiceGroupPalette); }

void ChoiceGroup::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  // drawBox colours the item at sel by the Selected state, so a change of it needs a redraw.
  if (flag == Selected) {
    refresh();
  }
}

// The base cluster shows nothing as on and ignores choices; subclasses override these hooks.
bool ChoiceGroup::mark(int) { return false; }
void ChoiceGroup::pressItem(int) {}
void ChoiceGroup::movedTo(int) {}

int ChoiceGroup::itemCount() const { return strings != nullptr ? strings->count : 0; }

std::string_view ChoiceGroup::itemText(int i) const {
  if (i < 0 || i >= itemCount()) {
    return {};
  }
  return StringCollection::textOf(strings->itemAt(static_cast<int16_t>(i)));
}

int ChoiceGroup::columnWidth(int first) const {
  int width = 0;
  // The last column may be only partly filled, so the end is capped at the item count.
  for (int k = first; k < std::min(first + rows(), itemCount()); ++k) {
    width = std::max(width, text::displayWidth(itemText(k)));
  }
  return width;
}

int ChoiceGroup::columnStart(int i) const {
  const int h = rows();
  int start = 0;
  // Adds up the columns wholly before item i. With 3 rows, item 4 passes the loop once, for first
  // = 3, and starts at the width of column 0 plus 6; items 0 to 2 start at 0.
  for (int first = h; first <= i; first += h) {
    start += columnWidth(first - h) + ColumnGap;
  }
  return start;
}

int ChoiceGroup::itemAt(Point p) const {
  // Being inside the extent also keeps p.y below the row count, so the row cannot run into the
  // next column.
  if (!extent().contains(p)) {
    return -1;
  }
  const int h = rows();
  const int n = itemCount();
  int first = 0;
  int start = 0;
  // The first column whose next column starts to the right of x.
  for (; first < n; first += h) {
    const int nextStart = start + columnWidth(first) + ColumnGap;
    if (nextStart > p.x) {
      break;
    }
    start = nextStart;
  }
  const int i = first + p.y;
  // A point below the last item of a short column, or right of the last column, gives an index of
  // n or more and so no item.
  return i < n ? i : -1;
}

void ChoiceGroup::drawBox(std::string_view box, uint8_t marker) {
  // The low byte colours the blanks and the box; the caption gets the whole pair, so its hot
  // letter can differ.
  const uint16_t normal = colourPair(0x0301);
  const uint16_t cursorColour = colourPair(0x0402);
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  const int h = rows();
  const int n = itemCount();
  const bool selected = (state & Selected) != 0;
  // Only rows inside the owner's clip can show: a stored cluster may be far taller
  // than any screen.
  const Rect clipped = clipRect();
  const int rowEnd = std::min<int>(clipped.b.y, size.y);
  DrawBuffer b;
  for (int y = std::max<int>(clipped.a.y, 0); y < rowEnd; ++y) {
    b.putRepeated(0, ' ', static_cast<uint8_t>(normal), static_cast<uint16_t>(width));
    for (int first = 0; first < n; first += h) {
      const int i = first + y;
      if (i >= n) {
        break;
      }
      const int x = columnStart(i);
      const std::string_view text = itemText(i);
      // Skips a caption that would run past the widest screen, and a column starting beyond the
      // view, where width - x below would not be positive.
      if (x + tildeLength(text) + BoxWidth >= static_cast<int>(MaxScreenWidth) || x >= width) {
        continue;
      }
      const uint16_t colour = i == sel && selected ? cursorColour : normal;
      // Blanks everything to the right in this item's colour; the next column then paints over its
      // own part.
      b.putRepeated(x, ' ', static_cast<uint8_t>(colour), static_cast<uint16_t>(width - x));
      b.putBytes(x, box.data(), static_cast<uint8_t>(colour), static_cast<uint16_t>(box.size()));
      if (mark(i)) {
        // Cell 2 is the middle of the five-character box, the blank in " [ ] ".
        b.putChar(x + 2, marker);
      }
      b.putTildeString(x + BoxWidth, text, colour);
      if (showMarkers && selected && i == sel) {
        b.putChar(x, markerChars[0]);
        const int right = x + columnWidth(first) + ColumnGap - 1;
        if (right < width) {
          b.putChar(right, markerChars[1]);
        }
      }
    }
    // The next column and the markers cover a wide character in part: a blank.
    mendWideCells(std::span<Cell>(b.data(), static_cast<size_t>(std::max(width, 0))));
    writeCells(0, y, width, 1, b.data());
  }
  // The text cursor goes to the same middle cell; a negative sel must not reach the remainder.
  moveCursor(columnStart(sel) + 2, sel >= 0 ? sel % h : 0);
}

bool ChoiceGroup::moveCursorByKey(uint16_t code) {
  const int n = itemCount();
  const int h = rows();
  int s = sel;
  switch (code) {
  case KbUp:
    if (--s < 0) {
      s = n - 1;
    }
    break;
  case KbDown:
    if (++s >= n) {
      s = 0;
    }
    break;
  case KbRight:
    // Right goes one column on; past the end it wraps to the first column, one row lower. With 5
    // items in 3 rows, item 1 goes to 4, and item 3 gives 6, which is too far, so (6 + 1) % 3 = 1.
    s += h;
    if (s >= n) {
      s = (s + 1) % h;
      if (s >= n) {
        s = 0;
      }
    }
    break;
  case KbLeft:
    if (s <= 0) {
      s = n - 1;
    } else {
      s -= h;
      if (s < 0) {
        // Left from the first column wraps to the last column, one row higher. With 5 items in 3
        // rows, item 1 gives -2, then 6 - 2 - 1 = 3. If that row is missing in a short last
        // column, the last item is taken.
        s = ((n + h - 1) / h) * h + s - 1;
        if (s >= n) {
          s = n - 1;
        }
      }
    }
    break;
  default: return false;
  }
  // With no items there is nowhere to move: the value must stay as it was set.
  if (n > 0) {
    sel = static_cast<int16_t>(s);
    movedTo(sel);
  }
  return true;
}

void ChoiceGroup::onEvent(Event& e) {
  View::onEvent(e);
  switch (e.what) {
  case MousePress: {
    const int i = itemAt(toLocal(e.mouse.where));
    // A press beside the items leaves the cursor where it was.
    if (i != -1) {
      sel = static_cast<int16_t>(i);
    }
    refresh();
    do {
      // While the button is held, the text cursor shows only over the pressed item, telling the
      // user whether a release would choose it.
      if (itemAt(toLocal(e.mouse.where)) == sel) {
        cursorOn();
      } else {
        cursorOff();
      }
    } while (awaitMouse(e, MouseMotion));
    cursorOn();
    // The choice is made on release and only over the same item, so dragging away cancels it.
    if (itemAt(toLocal(e.mouse.where)) == sel && sel >= 0) {
      pressItem(sel);
      refresh();
    }
    consumeEvent(e);
    break;
  }
  case KeyPress: {
    const uint16_t code = controlToMotionKey(e.keyCode);
    if (code == KbUp || code == KbDown || code == KbLeft || code == KbRight) {
      // Without the focus an arrow key is left unconsumed for other views.
      if ((state & Focused) == 0) {
        return;
      }
      moveCursorByKey(code);
      refresh();
      consumeEvent(e);
      return;
    }
    const bool focused = (state & Focused) != 0;
    // The cluster also sees keys meant for other views. There a plain letter counts only in the
    // post-process phase, after the focused view had its chance to take it as text.
    const bool plainLetterCounts =
        focused || (owner != nullptr && owner->phase == PhasePostProcess);
    for (int i = 0; i < itemCount(); ++i) {
      if (matchesHotLetter(e, itemText(i), plainLetterCounts)) {
        // A hot letter moves the focus here, places the cursor and chooses the item in one step;
        // the first matching caption wins.
        makeCurrent();
        sel = static_cast<int16_t>(i);
        movedTo(i);
        pressItem(i);
        refresh();
        consumeEvent(e);
        return;
      }
    }
    if (e.charCode() == ' ' && focused) {
      if (sel >= 0 && sel < itemCount()) {
        pressItem(sel);
      }
      refresh();
      consumeEvent(e);
    }
    break;
  }
  default: break;
  }
}

} // namespace qv
