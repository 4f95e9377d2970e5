// The status line's definitions, drawing, hot keys, mouse tracking and stored form.
#include <quillview/menus/StatusLine.h>

#include <algorithm>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {

// Draws one line of entries and turns their keys and clicks into commands. The definitions form a
// linked chain of ranges, each with its own chain of entries, and items points into the range that
// findItems picked for helpNumber. It must therefore be chosen again whenever defs or helpNumber
// changes, as both constructors and update do. Drawing and mouse hits walk the same entries with
// the same column arithmetic. A click posts a new command event, while a key press is rewritten in
// place.
constexpr uint8_t StatusPaletteEntries[] = {2, 3, 4, 5, 6, 7};

// In each of these pairs the low byte colours the blanks around an entry, and the whole pair goes
// to putTildeString for its text.
constexpr uint16_t NormalIndexes = 0x0301;
constexpr uint16_t SelectedIndexes = 0x0604;
constexpr uint16_t DisabledIndexes = 0x0202;
constexpr uint16_t SelectedDisabledIndexes = 0x0505;

constexpr uint8_t HintBar = 0xB3;

// Smallest stored sizes: a definition is min, max and an entry count; an entry a
// text length byte, key code and command.
constexpr int64_t StoredRangeBytes = 6;
constexpr int64_t StoredEntryBytes = 5;
// The largest int16_t, so in practice only the byte check can refuse a positive count.
constexpr int64_t MaxStoredCount = 0x7FFF;

uint8_t lowByte(uint16_t pair) { return static_cast<uint8_t>(pair & 0xFF); }

// A line is built in one DrawBuffer: a view wider than that (only a loaded one can
// be) is drawn as wide as the buffer, never read beyond it.
int drawWidth(int width) { return std::min(width, static_cast<int>(DrawBuffer::size())); }

void freeEntries(StatusEntry* p) {
  while (p != nullptr) {
    StatusEntry* following = p->next;
    delete p;
    p = following;
  }
}

} // namespace

// Takes over both chains, which freeStatusRanges later deletes. With next as the last argument,
// nested calls list the ranges in search order.
StatusRange* makeStatusRange(uint16_t min, uint16_t max, StatusEntry* items, StatusRange* next) {
  auto* r = new StatusRange;
  r->next = next;
  r->min = min;
  r->max = max;
  r->items = items;
  return r;
}

// The text is copied, so the caller's characters need not outlive the call.
StatusEntry* makeStatusEntry(std::string_view text, uint16_t keyCode, uint16_t command,
                             StatusEntry* next) {
  auto* e = new StatusEntry;
  e->next = next;
  e->text = std::string(text);
  e->keyCode = keyCode;
  e->command = command;
  return e;
}

void freeStatusRanges(StatusRange* defs) {
  while (defs != nullptr) {
    StatusRange* following = defs->next;
    freeEntries(defs->items);
    delete defs;
    defs = following;
  }
}

StatusLine::StatusLine(const Rect& bounds, StatusRange* aDefs) : View(bounds) {
  options |= PreProcess;
  eventMask |= BroadcastEvent;
  growMode = TrackTop | TrackRight | TrackBottom;
  defs = aDefs;
  findItems();
}

// Each node is linked into its chain before its fields are read, so a stream that fails midway
// still leaves a complete chain for destroy to free. The tail pointers keep the stored order.
StatusLine::StatusLine(Stream& s) : View(s) {
  int16_t rangeCount = s.readI16();
  if (rangeCount > 0 && s.checkCount(rangeCount, StoredRangeBytes, MaxStoredCount)) {
    StatusRange** rangeTail = &defs;
    for (int i = 0; i < rangeCount && s.ok(); ++i) {
      auto* r = new StatusRange;
      *rangeTail = r;
      rangeTail = &r->next;
      r->min = s.readU16();
      r->max = s.readU16();
      int16_t entryCount = s.readI16();
      // A range without entries stays in the chain and shows an empty line. After a refused count
      // the stream is in error and the outer loop ends.
      if (entryCount <= 0 || !s.checkCount(entryCount, StoredEntryBytes, MaxStoredCount)) {
        continue;
      }
      StatusEntry** entryTail = &r->items;
      for (int j = 0; j < entryCount && s.ok(); ++j) {
        auto* e = new StatusEntry;
        *entryTail = e;
        entryTail = &e->next;
        e->text = s.readString();
        e->keyCode = s.readU16();
        e->command = s.readU16();
      }
    }
  }
  findItems();
}

// The chains hold no counts, so each is walked once to count it and again to write it, because the
// loader needs the count first.
void StatusLine::store(Stream& s) const {
  View::store(s);
  int16_t rangeCount = 0;
  for (const StatusRange* r = defs; r != nullptr; r = r->next) {
    ++rangeCount;
  }
  s.writeI16(rangeCount);
  for (const StatusRange* r = defs; r != nullptr; r = r->next) {
    s.writeU16(r->min);
    s.writeU16(r->max);
    int16_t entryCount = 0;
    for (const StatusEntry* e = r->items; e != nullptr; e = e->next) {
      ++entryCount;
    }
    s.writeI16(entryCount);
    for (const StatusEntry* e = r->items; e != nullptr; e = e->next) {
      s.writeString(e->text);
      s.writeU16(e->keyCode);
      s.writeU16(e->command);
    }
  }
}

// Both pointers are cleared before the chain is freed, since items points into it and
// View::destroy still runs afterwards.
void StatusLine::destroy() {
  StatusRange* chain = defs;
  defs = nullptr;
  items = nullptr;
  freeStatusRanges(chain);
  View::destroy();
}

Palette StatusLine::palette() const { return Palette(StatusPaletteEntries); }

std::string StatusLine::hint(uint16_t) { return std::string(); }

// The first matching range wins, so narrow ranges must precede wide ones: with 0...99 before
// 0...65535, context 50 takes the first and 200 the second. Without a match no entries are shown
// and no keys work.
void StatusLine::findItems() {
  items = nullptr;
  for (const StatusRange* r = defs; r != nullptr; r = r->next) {
    if (r->min <= helpNumber && helpNumber <= r->max) {
      items = r->items;
      return;
    }
  }
}

void StatusLine::update() {
  View* top = modalTop();
  uint16_t context = top != nullptr ? top->helpContext() : 0;
  if (context != helpNumber) {
    helpNumber = context;
    findItems();
    refresh();
  }
}

void StatusLine::draw() { drawSelected(nullptr); }

// Each visible entry takes its text length plus a blank on either side: a length of 7 at x = 0
// fills columns 0 to 8, and the next entry starts at 9.
void StatusLine::drawSelected(const StatusEntry* selected) {
  DrawBuffer b;
  const int width = drawWidth(size.x);
  if (width <= 0) {
    return;
  }
  uint16_t normal = colourPair(NormalIndexes);
  b.putRepeated(0, ' ', lowByte(normal), static_cast<uint16_t>(width));
  int x = 0;
  for (const StatusEntry* e = items; e != nullptr; e = e->next) {
    if (e->text.empty()) {
      continue;
    }
    int l = tildeLength(e->text);
    // An entry whose text does not fit whole is left out. x still moves past the width, so neither
    // later entries nor the hint are drawn.
    if (x + l < width) {
      bool isSelected = e == selected;
      uint16_t indexes = isCommandEnabled(e->command)
                             ? (isSelected ? SelectedIndexes : NormalIndexes)
                             : (isSelected ? SelectedDisabledIndexes : DisabledIndexes);
      uint16_t pair = colourPair(indexes);
      b.putCell(x, ' ', lowByte(pair));
      b.putTildeString(x + 1, e->text, pair);
      b.putCell(x + l + 1, ' ', lowByte(pair));
    }
    x += l + 2;
  }
  // The hint needs three free columns: the bar, a blank and at least one for text.
  if (x < width - 2) {
    std::string text = hint(helpNumber);
    if (!text.empty()) {
      b.putCell(x, HintBar, lowByte(normal));
      x += 2;
      // Cut by columns: a wide character at the end of the line shows as a blank.
      if (x < width) {
        qv::putString(b.from(x).first(static_cast<size_t>(width - x)), text, lowByte(normal));
      }
    }
  }
  writeCells(0, 0, width, 1, b.data());
}

// Must advance exactly as drawSelected does, or clicks would hit the wrong entry. With text
// lengths 7 and 5 the entries cover columns 0 to 8 and 9 to 15, so p.x = 9 answers the second.
StatusEntry* StatusLine::entryAt(Point p) const {
  if (p.y != 0) {
    return nullptr;
  }
  int x = 0;
  for (StatusEntry* e = items; e != nullptr; e = e->next) {
    if (e->text.empty()) {
      continue;
    }
    int end = x + tildeLength(e->text) + 2;
    if (p.x >= x && p.x < end) {
      return e;
    }
    x = end;
  }
  return nullptr;
}

void StatusLine::onEvent(Event& e) {
  View::onEvent(e);
  switch (e.what) {
  case MousePress: {
    StatusEntry* selected = nullptr;
    // The body runs before the first wait, so the press itself already highlights an entry.
    // awaitMouse puts later events into e, and dragging off the entries resets selected to none,
    // which cancels the choice.
    do {
      StatusEntry* under = entryAt(toLocal(e.mouse.where));
      if (under != selected) {
        selected = under;
        drawSelected(selected);
      }
    } while (awaitMouse(e, MouseMotion));
    // Disabled entries are highlighted while tracked too, so the command is tested only here, once
    // tracking has ended.
    if (selected != nullptr && isCommandEnabled(selected->command)) {
      postEvent(Event::command(selected->command));
    }
    consumeEvent(e);
    refresh();
    break;
  }
  case KeyPress:
    // Entries with empty text take part as well. A disabled entry does not end the search, so a
    // later enabled one with the same key can still answer.
    for (const StatusEntry* p = items; p != nullptr; p = p->next) {
      if (p->keyCode == e.keyCode && isCommandEnabled(p->command)) {
        e = Event::command(p->command);
        break;
      }
    }
    break;
  case BroadcastEvent:
    // An entry's colours depend on whether its command is enabled.
    if (e.message.command == CommandsChangedCmd) {
      refresh();
    }
    break;
  default: break;
  }
}

} // namespace qv
