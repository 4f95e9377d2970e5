// The editor view: key maps, mouse, drawing, clipboard, scroll bars and the
// indicator around the text engine. Every command runs under the engine's lock,
// so the screen is brought up to date once, at the final unlock.
#include <quillview/editor/Editor.h>

#include <algorithm>
#include <array>
#include <climits>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/ScreenLimits.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/editor/BufferHeap.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

// Turns events into calls on the text engine in `content` and draws what the engine reports back.
// A key first passes translateKey, which may rewrite it as a command; onEvent then edits, moves
// the cursor or scrolls. The engine answers through performUpdate, which places the cursor,
// redraws a line or the whole view and hands the new position to the bars and the indicator; a bar
// that moves comes back as a broadcast. The editors share `theClipboard`, which is itself an
// editor: its selection is what a paste inserts.
Editor* theClipboard = nullptr;

namespace {

struct KeyBinding {
  uint16_t key; // character low byte; scan code high byte, 0 = any scan code
  uint16_t command;
};

// The prefixes are not commands to run: translateKey keeps their low byte in `keyState`, where 1
// selects `quickKeys` for the next key and 2 selects `blockKeys`.
constexpr uint16_t QPrefix = 0xFF01;
constexpr uint16_t KPrefix = 0xFF02;

constexpr uint16_t ctrl(char letter) { return static_cast<uint16_t>(letter - 'A' + 1); }

constexpr std::array<KeyBinding, 37> plainKeys = {{
    {ctrl('A'), WordLeftCmd},   {ctrl('C'), PageDownCmd},    {ctrl('D'), CharRightCmd},
    {ctrl('E'), LineUpCmd},     {ctrl('F'), WordRightCmd},   {ctrl('G'), DeleteCharCmd},
    {ctrl('H'), BackspaceCmd},  {ctrl('K'), KPrefix},        {ctrl('L'), SearchAgainCmd},
    {ctrl('M'), NewLineCmd},    {ctrl('O'), AutoIndentCmd},  {ctrl('Q'), QPrefix},
    {ctrl('R'), PageUpCmd},     {ctrl('S'), CharLeftCmd},    {ctrl('T'), DeleteWordCmd},
    {ctrl('U'), UndoCmd},       {ctrl('V'), InsertModeCmd},  {ctrl('X'), LineDownCmd},
    {ctrl('Y'), DeleteLineCmd}, {KbLeft, CharLeftCmd},       {KbRight, CharRightCmd},
    {KbCtrlLeft, WordLeftCmd},  {KbCtrlRight, WordRightCmd}, {KbHome, LineStartCmd},
    {KbEnd, LineEndCmd},        {KbUp, LineUpCmd},           {KbDown, LineDownCmd},
    {KbPgUp, PageUpCmd},        {KbPgDn, PageDownCmd},       {KbCtrlPgUp, TextStartCmd},
    {KbCtrlPgDn, TextEndCmd},   {KbIns, InsertModeCmd},      {KbDel, DeleteCharCmd},
    {KbShiftIns, PasteCmd},     {KbShiftDel, CutCmd},        {KbCtrlIns, CopyCmd},
    {KbCtrlDel, ClearCmd},
}};

// Letters stand in upper case here and in `blockKeys` because translateKey folds the key to a
// capital before the lookup.
constexpr std::array<KeyBinding, 8> quickKeys = {{
    {'A', ReplaceCmd},
    {'C', TextEndCmd},
    {'D', LineEndCmd},
    {'F', FindCmd},
    {'H', DeleteLineStartCmd},
    {'R', TextStartCmd},
    {'S', LineStartCmd},
    {'Y', DeleteLineEndCmd},
}};

constexpr std::array<KeyBinding, 5> blockKeys = {{
    {'B', StartSelectCmd},
    {'C', PasteCmd},
    {'H', HideSelectCmd},
    {'K', CopyCmd},
    {'Y', CutCmd},
}};

// The first match wins, and 0 means no match, so no binding may use command 0. A binding without a
// scan code compares the character byte alone: ctrl('S') is 0x0013 and matches 0x1F13.
template <size_t N> uint16_t lookUp(const std::array<KeyBinding, N>& table, uint16_t key) {
  for (const KeyBinding& b : table) {
    const bool charMatches = (b.key & 0xFF) == (key & 0xFF);
    const bool scanMatches = (b.key >> 8) == 0 || (b.key >> 8) == (key >> 8);
    if (charMatches && scanMatches) {
      return b.command;
    }
  }
  return 0;
}

bool shiftHeld() {
  Host* h = host();
  return h != nullptr && (h->readShiftState() & ShiftDown) != 0;
}

constexpr uint8_t editorPaletteEntries[] = {6, 7};
constexpr uint8_t indicatorPaletteEntries[] = {2, 3};

constexpr uint8_t Tab = 9;

// Every value the editor hands to a scroll bar, or compares with one, passes
// here: a bar holds no negative position.
int toWord(int value) { return std::max(value, 0); }

} // namespace

// --- PositionIndicator ---------------------------------------------------------

PositionIndicator::PositionIndicator(const Rect& bounds) : View(bounds) {}

PositionIndicator::PositionIndicator(Stream& s) : View(s) {}

void PositionIndicator::draw() {
  const bool dragging = owner != nullptr && (owner->state & Dragging) != 0;
  const uint8_t colour = dragging ? mapColour(2) : mapColour(1);
  const uint8_t frame = dragging ? 0xC4 : 0xCD;
  DrawBuffer b;
  b.putRepeated(0, frame, colour, size.x);
  if (modified) {
    b.putChar(0, 15);
  }
  const std::string text = formatText(" %d:%d ", {location.y + 1, location.x + 1});
  const size_t colon = text.find(':');
  // Keeps the colon in column 7 as the line number grows: " 9:1 " has it at index 2 and starts at
  // 5, " 120:1 " has it at 4 and starts at 3.
  const int start = std::max(0, 7 - static_cast<int>(colon));
  b.putString(start, text, colour);
  writeCells(0, 0, size.x, 1, b);
}

Palette PositionIndicator::palette() const { return Palette(indicatorPaletteEntries); }

void PositionIndicator::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  if (flag == Dragging) {
    refresh();
  }
}

void PositionIndicator::setValue(TextPoint at, bool isModified) {
  if (at != location || isModified != modified) {
    location = at;
    modified = isModified;
    refresh();
  }
}

// --- Editor: construction ------------------------------------------------------

Editor::Editor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
               PositionIndicator* indicatorView, uint32_t bufferSize)
    : View(bounds) {
  initialise(horizontal, vertical, indicatorView, bufferSize);
  setUpBuffer();
}

Editor::Editor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
               PositionIndicator* indicatorView, uint32_t bufferSize, DeferBuffer)
    : View(bounds) {
  initialise(horizontal, vertical, indicatorView, bufferSize);
}

void Editor::initialise(ScrollBar* horizontal, ScrollBar* vertical,
                        PositionIndicator* indicatorView, uint32_t bufferSize) {
  growMode = TrackRight | TrackBottom;
  options |= Selectable;
  eventMask = MousePress | KeyPress | CommandEvent | BroadcastEvent;
  cursorOn();
  horizontalScrollBar = horizontal;
  verticalScrollBar = vertical;
  indicator = indicatorView;
  // The product is formed in 64 bits so that it cannot wrap before the comparison; the result is
  // at most `bufferSize` and so fits the 32-bit offset.
  content.bufferSize =
      static_cast<TextOffset>(std::min<uint64_t>(bufferSize, uint64_t{bufferHeapCapacity} * 16));
  content.undoAllowed = true;
}

Editor::Editor(Stream& s) : View(s) {
  loadFields(s);
  // The matching unlock is in changeState, so updates asked for before then are held back instead
  // of drawing a view that is not yet on screen.
  content.lock(); // until first exposed
  setUpBuffer();
}

Editor::Editor(Stream& s, DeferBuffer) : View(s) { loadFields(s); }

// Reads in the order `store` writes: three peer references, the 16-bit size, the undo byte. A
// change to one needs the same change in the other.
void Editor::loadFields(Stream& s) {
  readPeerRef(s, horizontalScrollBar);
  readPeerRef(s, verticalScrollBar);
  readPeerRef(s, indicator);
  content.bufferSize = std::min(s.readU16(), MaxBufferSize);
  content.undoAllowed = s.readU8() != 0;
}

void Editor::setUpBuffer() {
  allocateBuffer();
  if (content.buffer != nullptr) {
    valid = true;
  } else {
    valid = false;
    editorPrompt(OutOfMemoryPrompt, nullptr);
    // With a size of 0, Editor::resizeBuffer refuses a text of even one byte, which keeps the
    // engine from writing through the null buffer.
    content.bufferSize = 0;
  }
  content.setTextLength(0);
}

void Editor::store(Stream& s) const {
  View::store(s);
  writePeerRef(s, horizontalScrollBar);
  writePeerRef(s, verticalScrollBar);
  writePeerRef(s, indicator);
  // Without the cap the cast would keep just the low 16 bits: a size of 100000 would be stored as
  // 34464 instead of 65520.
  s.writeU16(static_cast<uint16_t>(std::min<TextOffset>(content.bufferSize, MaxBufferSize)));
  s.writeU8(content.undoAllowed ? 1 : 0);
}

void Editor::destroy() {
  if (theClipboard == this) {
    theClipboard = nullptr; // never leave the other editors pasting from a freed buffer
  }
  releaseBuffer();
  View::destroy();
}

void Editor::releaseBuffer() {
  if (content.buffer != nullptr) {
    // The size given here must be the one allocated, so `bufferSize` may not change on its own
    // while a buffer is held. Clearing the pointer makes a second call do nothing.
    freeMemory(content.buffer, content.bufferSize);
    content.buffer = nullptr;
  }
}

void Editor::allocateBuffer() {
  content.buffer = static_cast<uint8_t*>(allocateOrNone(content.bufferSize));
}

bool Editor::resizeBuffer(TextOffset newSize) { return newSize <= content.bufferSize; }

bool Editor::validate(uint16_t) { return valid; }

bool Editor::isClipboard() const { return theClipboard == this; }

Palette Editor::palette() const { return Palette(editorPaletteEntries); }

// --- Geometry and state --------------------------------------------------------

void Editor::applyBounds(const Rect& r) {
  View::applyBounds(r);
  EditBuffer& c = content;
  // A limit of 256 and a width of 80 allow a scroll of up to 176. In a view larger than the text
  // the difference is negative, and the outer max turns it into 0.
  c.scrollOffset.x = std::max(0, std::min(c.scrollOffset.x, c.limit.x - size.x));
  c.scrollOffset.y = std::max(0, std::min(c.scrollOffset.y, c.limit.y - size.y));
  c.update(UpdateView);
}

void Editor::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  if (flag == Active) {
    for (View* v : {static_cast<View*>(horizontalScrollBar), static_cast<View*>(verticalScrollBar),
                    static_cast<View*>(indicator)}) {
      if (v != nullptr) {
        if (on) {
          v->show();
        } else {
          v->hide();
        }
      }
    }
    // Must follow the base class call, because setCommandState reads Active from `state`: once it
    // is cleared, the commands are forbidden.
    refreshCommands();
  } else if (flag == Exposed && on) {
    content.unlock();
  }
}

void Editor::setCommandState(uint16_t command, bool enable) {
  if (enable && (state & Active) != 0) {
    allowCommand(command);
  } else {
    forbidCommand(command);
  }
}

void Editor::refreshCommands() {
  const EditBuffer& c = content;
  setCommandState(UndoCmd, c.deletedCount != 0 || c.insertedCount != 0);
  if (!isClipboard()) {
    setCommandState(CutCmd, c.hasSelection());
    setCommandState(CopyCmd, c.hasSelection());
    setCommandState(PasteCmd, theClipboard != nullptr && theClipboard->content.hasSelection());
  }
  setCommandState(ClearCmd, c.hasSelection());
  setCommandState(FindCmd, true);
  setCommandState(ReplaceCmd, true);
  setCommandState(SearchAgainCmd, true);
}

// --- Updates and drawing -------------------------------------------------------

void Editor::performUpdate(uint8_t flags) {
  EditBuffer& c = content;
  // Keeps the cursor within 16-bit coordinates. Column 5 under a scroll of 20 gives -15 and
  // becomes -1, just outside the view; 40000 becomes 32767 instead of wrapping to a negative
  // column.
  moveCursor(std::clamp(c.cursorPosition.x - c.scrollOffset.x, -1, int{INT16_MAX}),
             std::clamp(c.cursorPosition.y - c.scrollOffset.y, -1, int{INT16_MAX}));
  if ((flags & UpdateView) != 0) {
    refresh();
  } else if ((flags & UpdateLine) != 0 && isExposed()) {
    // When the cursor is scrolled out of view this row is negative or past the height, and
    // drawRows returns without drawing.
    drawRows(c.cursorPosition.y - c.scrollOffset.y, 1, c.lineStart(c.cursorOffset));
  }
  if (horizontalScrollBar != nullptr) {
    horizontalScrollBar->setParams(toWord(c.scrollOffset.x), 0, toWord(c.limit.x - size.x),
                                   size.x / 2, 1);
  }
  if (verticalScrollBar != nullptr) {
    verticalScrollBar->setParams(toWord(c.scrollOffset.y), 0, toWord(c.limit.y - size.y),
                                 size.y - 1, 1);
  }
  if (indicator != nullptr) {
    // The indicator gets characters, not display columns: after one leading tab it shows 2,
    // although the cursor stands at display column 8.
    indicator->setValue({c.cursorCharacters, c.cursorPosition.y}, c.modified);
  }
  // An inactive editor must skip this, since setCommandState would forbid commands that the active
  // editor has enabled.
  if ((state & Active) != 0) {
    refreshCommands();
  }
}

void Editor::draw() {
  EditBuffer& c = content;
  if (c.buffer == nullptr) {
    View::draw();
    return;
  }
  while (c.drawLine < c.scrollOffset.y && c.drawOffset < c.textLength) {
    c.drawOffset = c.nextLine(c.drawOffset);
    ++c.drawLine;
  }
  while (c.drawLine > c.scrollOffset.y && c.drawOffset > 0) {
    c.drawOffset = c.prevLine(c.drawOffset);
    --c.drawLine;
  }
  c.drawLine = c.scrollOffset.y;
  drawRows(0, size.y, c.drawOffset);
}

namespace {

// The visible columns [left, right) of one row as it is built.
struct RowCells {
  DrawBuffer& cells;
  int left;
  int right;

  // Columns count from the start of the line, and those outside the window are dropped here, so
  // callers need not clip. With `left` at 20, column 25 goes to cell 5.
  void put(int column, Cell cell) {
    if (column >= left && column < right) {
      cells[static_cast<size_t>(column - left)] = cell;
    }
  }
};

// The colours of the text: selected bytes in the second.
struct TextColours {
  TextOffset selectionStart;
  TextOffset selectionEnd;
  uint8_t normal;
  uint8_t selected;

  uint8_t at(TextOffset offset) const {
    return (offset >= selectionStart && offset < selectionEnd) ? selected : normal;
  }
};

// An ASCII byte followed by one of 0x80 or above may carry a combining mark in the same cluster,
// so it is left to placeCluster.
bool isLoneAscii(std::string_view line, size_t i) {
  const auto b = static_cast<uint8_t>(line[i]);
  return b >= 0x20 && b < 0x7F &&
         (i + 1 == line.size() || static_cast<uint8_t>(line[i + 1]) < 0x80);
}

void placeTab(int& column, uint8_t colour, RowCells& row) {
  // A tab at column 10 reaches 16, and so does one at column 8, so a tab covers at least one
  // column.
  const int stop = (column / TabWidth + 1) * TabWidth;
  for (; column < stop; ++column) {
    row.put(column, makeCell(' ', colour));
  }
}

// Places the cluster at line[i]; advances `i` and `column` past it.
void placeCluster(std::string_view line, size_t& i, int& column, uint8_t colour, RowCells& row) {
  const text::Cluster cluster = text::clusterAt(line, i);
  // At least one byte is taken, or the loop in layOutLine could stay on the same byte forever. The
  // minimum of one column below likewise gives a cluster of width 0 its own cell.
  i += std::max<size_t>(cluster.bytes, 1);
  const Cell glyph = cluster.glyph & CellGlyphMask;
  if (cluster.width == 2 && column >= row.left && column + 1 < row.right) {
    row.put(column, makeGlyphCell(glyph | CellWide, colour));
    row.put(column + 1, makeGlyphCell(glyph | CellContinuation, colour));
  } else if (cluster.width == 2) {
    // Half of a wide character shows as a blank at either edge.
    row.put(column, makeCell(' ', colour));
    row.put(column + 1, makeCell(' ', colour));
  } else {
    row.put(column, makeGlyphCell(glyph, colour));
  }
  column += std::max(cluster.width, 1);
}

// Lays out `line`, whose first byte is at `start`, into the row and blanks the rest of it.
void layOutLine(std::string_view line, TextOffset start, const TextColours& colours,
                RowCells& row) {
  int column = 0;
  size_t i = 0;
  while (i < line.size() && column < row.right) {
    if (column < row.left) {
      // Passes quickly over the part of a long line left of the window. Bytes and columns advance
      // together in a plain run, and the minimum stops at the edge: with `left` at 100 and a run
      // of 160, 100 bytes are skipped. After a run of 0 the line advances by one character, whose
      // cells left of the window are dropped.
      const size_t skip =
          std::min(EditBuffer::plainRun(line, i), static_cast<size_t>(row.left - column));
      if (skip > 0) {
        column += static_cast<int>(skip);
        i += skip;
        continue;
      }
    }
    const uint8_t colour = colours.at(start + static_cast<TextOffset>(i));
    if (isLoneAscii(line, i)) {
      row.put(column, makeGlyphCell(static_cast<uint8_t>(line[i]), colour));
      ++column;
      ++i;
    } else if (static_cast<uint8_t>(line[i]) == Tab) {
      placeTab(column, colour, row);
      ++i;
    } else {
      placeCluster(line, i, column, colour, row);
    }
  }
  // At the end of the line `i` points at its line break, so the rest of the row shows as selected
  // when the break is in the selection. If the row filled up first, the loop below does not run.
  const uint8_t fill = colours.at(start + static_cast<TextOffset>(i));
  for (int k = std::max(column, row.left); k < row.right; ++k) {
    row.put(k, makeCell(' ', fill));
  }
}

} // namespace

void Editor::drawRows(int row, int count, TextOffset offset) {
  const EditBuffer& c = content;
  if (row < 0 || row >= size.y) {
    return;
  }
  const uint16_t pair = colourPair(0x0201);
  const TextColours colours{c.selectionStart, c.selectionEnd, static_cast<uint8_t>(pair & 0xFF),
                            static_cast<uint8_t>(pair >> 8)};
  const int width = std::min<int>(size.x, static_cast<int>(DrawBuffer::size()));
  DrawBuffer cells;
  // Only the visible columns are built: a line may be any length.
  RowCells rowCells{cells, c.scrollOffset.x, c.scrollOffset.x + width};
  // A line that the gap cuts in two is copied here, and the next row may overwrite it, so a line
  // is laid out before the next is fetched.
  std::string scratch;
  TextOffset p = offset;
  for (int y = row; y < row + count && y < size.y; ++y) {
    const TextOffset end = c.lineEnd(p);
    layOutLine(c.textRange(p, end, scratch), p, colours, rowCells);
    writeCells(0, y, width, 1, cells);
    if (width < size.x) {
      DrawBuffer blank;
      blank.putRepeated(0, ' ', colours.normal, static_cast<uint16_t>(size.x - width));
      writeCells(width, y, size.x - width, 1, blank);
    }
    p = c.nextChar(end);
  }
}

// --- Events ----------------------------------------------------------------------

void Editor::translateKey(Event& e) {
  if (e.what != KeyPress) {
    return;
  }
  uint16_t key = e.keyCode;
  const uint8_t scan = static_cast<uint8_t>(key >> 8);
  if (shiftHeld() && scan >= 0x47 && scan <= 0x51) {
    // Dropping the character byte lets the key match the bindings that consist of a scan code
    // alone, so a motion key still works while Shift extends the selection.
    key = static_cast<uint16_t>(key & 0xFF00);
  }
  uint16_t command = 0;
  if (keyState != 0) {
    // After a prefix, Ctrl-B, b and B find the same entry: 2 + 64 and 98 - 32 both give 66, the
    // code of B.
    uint16_t letter = key & 0xFF;
    if (letter >= 1 && letter <= 26) {
      letter = static_cast<uint16_t>(letter + 0x40);
    } else if (letter >= 'a' && letter <= 'z') {
      letter = static_cast<uint16_t>(letter - 32);
    }
    const uint16_t prefixed = static_cast<uint16_t>((key & 0xFF00) | letter);
    command = keyState == 1 ? lookUp(quickKeys, prefixed) : lookUp(blockKeys, prefixed);
  }
  // Cleared before the plain lookup, so a prefix covers one key. Ctrl-K followed by Ctrl-Q
  // therefore starts the other prefix, and Ctrl-K followed by x types an x.
  keyState = 0;
  if (command == 0) {
    // A key the prefix table does not list is taken as a plain key.
    command = lookUp(plainKeys, key);
  }
  if (command == QPrefix || command == KPrefix) {
    keyState = command & 0xFF;
    consumeEvent(e);
  } else if (command != 0) {
    // The switch in onEvent sees the rewritten event, so a bound key runs through the same branch
    // as a command sent by another view.
    e = Event::command(command);
  }
}

TextOffset Editor::offsetAt(Point where) const {
  const EditBuffer& c = content;
  Point m = toLocal(where);
  // A pointer outside the view counts as the nearest edge cell, so a drag past the border selects
  // up to that edge.
  m.x = static_cast<int16_t>(std::clamp<int>(m.x, 0, std::max(0, size.x - 1)));
  m.y = static_cast<int16_t>(std::clamp<int>(m.y, 0, std::max(0, size.y - 1)));
  // `drawLine` may lag behind a scroll made under the lock, so the difference is added: with
  // `drawLine` 100, a scroll of 101 and pointer row 3, the line lies 4 below `drawOffset`.
  const TextOffset line = c.lineMove(c.drawOffset, m.y + c.scrollOffset.y - c.drawLine);
  return c.offsetOfColumn(c.lineStart(line), m.x + c.scrollOffset.x);
}

void Editor::handleMouse(Event& e, uint8_t selectMode) {
  EditBuffer& c = content;
  if (e.mouse.isDouble != 0) {
    selectMode |= SelectLines;
  }
  do {
    // Locking for one pass shows the scroll and the cursor move as one update; unlocking before
    // the wait lets the screen follow the drag.
    c.lock();
    if (e.what == MouseRepeat) {
      const Point m = toLocal(e.mouse.where);
      int x = c.scrollOffset.x;
      int y = c.scrollOffset.y;
      if (m.x < 0) {
        --x;
      } else if (m.x >= size.x) {
        ++x;
      }
      if (m.y < 0) {
        --y;
      } else if (m.y >= size.y) {
        ++y;
      }
      c.scrollTo(x, y);
    }
    c.moveCursor(offsetAt(e.mouse.where), selectMode);
    // The first pass sets the anchor unless a selection is already being extended; later passes
    // extend from there.
    selectMode |= ExtendSelection;
    c.unlock();
  } while (awaitMouse(e, MouseMotion | MouseRepeat));
}

void Editor::onEvent(Event& e) {
  View::onEvent(e);
  translateKey(e);
  EditBuffer& c = content;
  // Taken before the event is handled, because the handling may move the cursor.
  const bool centre = !c.cursorVisible();
  uint8_t selectMode = (c.selecting || shiftHeld()) ? ExtendSelection : 0;
  switch (e.what) {
  case MouseWheel:
    // Through the bar, as its arrows scroll; without a bar that way the notch goes
    // on to the owner.
    if (ScrollBar* bar = barForWheel(e, horizontalScrollBar, verticalScrollBar); bar != nullptr) {
      bar->wheelScroll(wheelForward(e));
      consumeEvent(e);
    }
    break;
  case MousePress:
    handleMouse(e, selectMode);
    consumeEvent(e);
    break;
  case KeyPress:
    // A character the text cannot hold (one cp437 lacks, in a cp437 file) is
    // taken and changes nothing.
    if (e.charCode() != '\t' && e.codePoint >= 32) {
      c.typeCodePoint(e.codePoint, centre);
      consumeEvent(e);
    } else if (e.charCode() == '\t' || e.charCode() >= 32) {
      // Serves the tab and events that carry a character byte but no printable code point. A
      // control key without a binding reaches neither branch and stays unconsumed.
      c.typeCharacter(e.charCode(), centre);
      consumeEvent(e);
    }
    break;
  case CommandEvent:
    switch (e.message.command) {
    case FindCmd: c.find(); break;
    case ReplaceCmd: c.replace(); break;
    case SearchAgainCmd: c.searchAgain(); break;
    case CutCmd:
    case CopyCmd:
    case PasteCmd:
      c.lock();
      if (e.message.command == CutCmd) {
        clipboardCut();
      } else if (e.message.command == CopyCmd) {
        clipboardCopy();
      } else {
        clipboardPaste();
      }
      c.trackCursor(centre);
      c.unlock();
      break;
    default:
      if (!c.runCommand(e.message.command, selectMode, centre)) {
        // Returning skips the consumeEvent below, so a command the engine does not know stays
        // available to other views.
        return;
      }
      break;
    }
    consumeEvent(e);
    break;
  case BroadcastEvent:
    if (e.message.command == ScrollBarMovedCmd) {
      const void* bar = e.message.infoPtr;
      if (bar != nullptr && bar == horizontalScrollBar) {
        // Once performUpdate has set the bar the two values agree, so a report of that move starts
        // no second update.
        if (horizontalScrollBar->value != toWord(c.scrollOffset.x)) {
          c.scrollOffset.x = horizontalScrollBar->value;
          c.update(UpdateView);
        }
        consumeEvent(e);
      } else if (bar != nullptr && bar == verticalScrollBar) {
        if (verticalScrollBar->value != toWord(c.scrollOffset.y)) {
          c.scrollOffset.y = verticalScrollBar->value;
          c.update(UpdateView);
        }
        consumeEvent(e);
      }
    }
    break;
  default: break;
  }
}

// --- Clipboard -------------------------------------------------------------------

bool Editor::insertFromEditor(Editor& editor) {
  // Text put into the clipboard stays selected. That selection is what insertFrom reads on a paste
  // and what refreshCommands tests to enable Paste, and the next copy replaces it.
  return content.insertFrom(editor.content, isClipboard());
}

bool Editor::clipboardCopy() {
  // The system's clipboard gets the text too, so other programs can paste it; only
  // the editor's own clipboard counts for a cut, which must not lose the text.
  if (Host* h = host(); h != nullptr && content.hasSelection() && theClipboard != this) {
    h->setSystemClipboard(
        std::string_view(reinterpret_cast<const char*>(content.buffer) + content.selectionIndex(),
                         content.selectionEnd - content.selectionStart));
  }
  // Copying nothing would replace the clipboard's current text by nothing.
  if (theClipboard == nullptr || theClipboard == this || !content.hasSelection()) {
    return false;
  }
  const bool copied = theClipboard->insertFromEditor(*this);
  content.selecting = false;
  content.update(UpdateCursor);
  return copied;
}

bool Editor::clipboardCut() {
  // The text is deleted only after a copy that succeeded. With no clipboard, no selection, or a
  // clipboard that cannot take the text, it stays in place.
  if (!clipboardCopy()) {
    return false;
  }
  content.deleteSelection();
  return true;
}

bool Editor::clipboardPaste() {
  if (theClipboard == nullptr || theClipboard == this) {
    return false;
  }
  return insertFromEditor(*theClipboard);
}

Point Editor::Content::cursorOnScreen() const {
  return editor_.toGlobal(
      Point(cursorPosition.x - scrollOffset.x, cursorPosition.y - scrollOffset.y));
}

// Mirrors the engine's mode in the view's state flags, where the cursor's shape is kept.
void Editor::Content::overwriteChanged() { editor_.changeState(CursorBlock, overwrite); }

} // namespace qv
