/*
 * Edits one line of UTF-8 text. cursor, scroll and the selection ends are byte offsets into text,
 * kept at the starts of whole characters (clusters), while drawing and the mouse work in screen
 * columns; columnsFromScroll and mousePosition convert between them. A key press passes through
 * handleKey, which changes text and cursor, and handleKeyPress then settles the selection and
 * scrolls the cursor into view. The first and last columns of the view are kept for the scroll
 * arrows, so the text field is two columns narrower than the view.
 */
#include <quillview/dialogs/InputLine.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {

// Normal, normal, selected, arrows.
constexpr uint8_t inputLinePalette[] = {19, 19, 20, 21};
constexpr uint8_t RightArrow = 0x10;
constexpr uint8_t LeftArrow = 0x11;
constexpr uint8_t CtrlY = 25;

int16_t to16(int v) { return static_cast<int16_t>(v); }

// `s` without a UTF-8 sequence its end cuts short (a lead byte followed by
// fewer continuation bytes than it announces).
std::string_view withoutCutSequence(std::string_view s) {
  // Three bytes back are enough, since a cut sequence has at most three of its four bytes. For E2
  // 82 the loop passes 82, finds that E2 needs 3 bytes but has 2, and drops both.
  for (size_t back = 1; back <= std::min<size_t>(3, s.size()); ++back) {
    const auto c = static_cast<uint8_t>(s[s.size() - back]);
    if ((c & 0xC0) == 0x80) {
      continue; // a continuation byte: the lead lies further back
    }
    const size_t needed = c >= 0xC2 && c <= 0xDF   ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 1;
    return needed > back ? s.substr(0, s.size() - back) : s;
  }
  return s;
}

} // namespace

// Shared by the input lines, so text cut in one can be pasted into another.
std::string inputLineClipboard;

InputLine::InputLine(const Rect& bounds, uint16_t maxLength_)
    : View(bounds), maxLength(std::min(maxLength_, MaxInputLength)) {
  state |= CursorShown;
  options |= Selectable | FirstClick;
}

InputLine::InputLine(Stream& s) : View(s) {
  // The reading order must match store. The length limit is applied before the text is cut to it,
  // and the positions are checked last, against the final text.
  maxLength = std::min(s.readU16(), MaxInputLength);
  cursor = s.readI16();
  scroll = s.readI16();
  selectionStart = s.readI16();
  selectionEnd = s.readI16();
  text = s.readString();
  text.resize(wholeClustersPrefix(text, maxLength).size());
  keepPositionsInText();
}

void InputLine::store(Stream& s) const {
  View::store(s);
  s.writeU16(maxLength);
  s.writeI16(cursor);
  s.writeI16(scroll);
  s.writeI16(selectionStart);
  s.writeI16(selectionEnd);
  s.writeString(text);
}

void InputLine::keepPositionsInText() {
  // A stored form or a program may put a position inside a character.
  auto clampToText = [&](int16_t v) {
    const int p = std::clamp<int>(v, 0, length());
    // Moves a position inside a character back to its start. In "aéb" the é takes bytes 1 and 2,
    // so 2 becomes previousCluster(3) = 1. The end of the text is valid as it is.
    return to16(p < length() ? previousCluster(p + 1) : p);
  };
  cursor = clampToText(cursor);
  scroll = clampToText(scroll);
  selectionStart = clampToText(selectionStart);
  // Keeps the end from lying before the start, so the selection length is never negative.
  selectionEnd = std::max(clampToText(selectionEnd), selectionStart);
}

// One length byte, then room for the longest text.
uint16_t InputLine::dataLength() { return static_cast<uint16_t>(maxLength + 1); }

Palette InputLine::palette() const { return Palette(inputLinePalette); }

int InputLine::nextCluster(int p) const {
  return static_cast<int>(text::nextBoundary(text, static_cast<size_t>(p)));
}

int InputLine::previousCluster(int p) const {
  return static_cast<int>(text::previousBoundary(text, static_cast<size_t>(p)));
}

int InputLine::columnsFromScroll(int p) const {
  // Positions scrolled out on the left count as column 0, which also clips a selection that begins
  // there.
  if (p <= scroll) {
    return 0;
  }
  return text::displayWidth(
      std::string_view(text).substr(static_cast<size_t>(scroll), static_cast<size_t>(p - scroll)));
}

namespace {

// Letters, digits and every character beyond ASCII make words; ASCII spaces
// and punctuation part them.
bool isWordCluster(std::string_view s, size_t p) {
  const auto c = static_cast<uint8_t>(s[p]);
  return c >= 0x80 || std::isalnum(c) != 0;
}

} // namespace

int InputLine::wordLeft(int p) const {
  // Passes the separators first, then the word: in "ab, cd" position 4 goes back to 2 and on to 0.
  while (p > 0 && !isWordCluster(text, static_cast<size_t>(previousCluster(p)))) {
    p = previousCluster(p);
  }
  while (p > 0 && isWordCluster(text, static_cast<size_t>(previousCluster(p)))) {
    p = previousCluster(p);
  }
  return p;
}

int InputLine::wordRight(int p) const {
  // The reverse order, so the cursor lands on the start of the next word: in "ab, cd" position 0
  // goes to 2 and on to 4.
  while (p < length() && isWordCluster(text, static_cast<size_t>(p))) {
    p = nextCluster(p);
  }
  while (p < length() && !isWordCluster(text, static_cast<size_t>(p))) {
    p = nextCluster(p);
  }
  return p;
}

bool InputLine::canScroll(int delta) const {
  if (delta < 0) {
    return scroll > 0;
  }
  if (delta > 0) {
    // The 2 stands for the arrow columns. In a view 10 wide, 8 remaining columns of text fit and 9
    // can still be scrolled.
    return columnsFromScroll(length()) + 2 > size.x;
  }
  return false;
}

void InputLine::draw() {
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  const int field = std::max(width - 2, 0);
  const uint8_t colour = (state & Focused) != 0 ? mapColour(2) : mapColour(1);
  DrawBuffer b;
  b.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
  if (field > 0 && scroll < length()) {
    // A wide character that the field's edge would cut shows as a blank.
    qv::putString(b.from(1).first(static_cast<size_t>(field)),
                  std::string_view(text).substr(static_cast<size_t>(scroll)), colour);
  }
  // The right arrow shows whenever text is hidden there; the left one and the selection appear
  // only in the selected line.
  if (canScroll(1)) {
    b.putCell(width - 1, RightArrow, mapColour(4));
  }
  if ((state & Selected) != 0) {
    if (canScroll(-1)) {
      b.putCell(0, LeftArrow, mapColour(4));
    }
    const int l = columnsFromScroll(selectionStart);
    // Stops the selection colour at the field's edge, so the right arrow keeps its own.
    const int r = std::min(columnsFromScroll(selectionEnd), field);
    for (int x = l; x < r; ++x) {
      // Text column x lies in cell x + 1, behind the left arrow.
      b.putAttribute(x + 1, mapColour(3));
    }
  }
  writeRepeated(0, 0, width, size.y, b.data());
  moveCursor(columnsFromScroll(cursor) + 1, 0);
}

void InputLine::selectAll(bool enable) {
  // Also with enable false the cursor and the view return to the start of the text.
  cursor = 0;
  scroll = 0;
  selectionStart = 0;
  selectionEnd = enable ? to16(length()) : to16(0);
  refresh();
}

std::string_view wholeClustersPrefix(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) {
    return s;
  }
  // The cluster that holds byte maxBytes starts where the prefix must end.
  return s.substr(0, text::previousBoundary(s, maxBytes + 1));
}

void InputLine::setText(std::string_view s) {
  text.assign(wholeClustersPrefix(s, maxLength));
  selectAll(true);
}

int InputLine::mousePosition(const Event& e) const {
  // A point on or left of the left arrow counts as the first text column.
  const int x = std::max<int>(toLocal(e.mouse.where).x, 1);
  const std::string_view shown = std::string_view(text).substr(static_cast<size_t>(scroll));
  return std::clamp(scroll + static_cast<int>(text::offsetOfColumn(shown, x - 1)), 0, length());
}

int InputLine::mouseDelta(const Event& e) const {
  const int x = toLocal(e.mouse.where).x;
  // The arrow columns and the space beyond them mean scrolling; the field between gives 0, for
  // which canScroll is false.
  if (x <= 0) {
    return -1;
  }
  return x >= size.x - 1 ? 1 : 0;
}

void InputLine::deleteSelection() {
  if (selectionStart != selectionEnd) {
    text.erase(static_cast<size_t>(selectionStart),
               static_cast<size_t>(selectionEnd - selectionStart));
    // The selection ends keep their old values here; handleKeyPress resets them once the key is
    // done.
    cursor = selectionStart;
  }
}

void InputLine::copySelection() const {
  // Copying nothing keeps what the clipboard holds.
  if (selectionStart < selectionEnd) {
    inputLineClipboard = text.substr(static_cast<size_t>(selectionStart),
                                     static_cast<size_t>(selectionEnd - selectionStart));
    if (Host* h = host(); h != nullptr) {
      h->setSystemClipboard(inputLineClipboard); // so other programs can paste it
    }
  }
}

void InputLine::paste() {
  // The selection goes first, so its bytes count as free room for the pasted text.
  deleteSelection();
  std::string printable;
  for (char ch : inputLineClipboard) {
    // Drops control characters such as line breaks and tabs. The cast keeps UTF-8 bytes, which may
    // be negative as char.
    if (static_cast<uint8_t>(ch) >= ' ') {
      printable.push_back(ch);
    }
  }
  // Cuts the pasted text to the room left, in whole characters: with a limit of 10 and 7 bytes in
  // the line, at most 3 bytes go in.
  const std::string_view fitting =
      wholeClustersPrefix(printable, static_cast<size_t>(std::max(maxLength - length(), 0)));
  text.insert(static_cast<size_t>(cursor), fitting);
  cursor = to16(cursor + static_cast<int>(fitting.size()));
  // Pasted text may join its neighbours into one character, which could leave a position inside
  // it.
  keepPositionsInText();
}

bool InputLine::insertCharacter(char32_t cp) {
  const std::string bytes = text::encodeUtf8(cp);
  const int n = static_cast<int>(bytes.size());
  // What typing takes away to make room: the cluster under the cursor in
  // overwrite mode, else the selection.
  int from = cursor;
  int to = cursor;
  if ((state & CursorBlock) != 0) {
    to = cursor < length() ? nextCluster(cursor) : cursor;
  } else if (selectionStart != selectionEnd) {
    from = selectionStart;
    to = selectionEnd;
  }
  // The bytes taken away count as room: in a full line of 10, a two-byte character over a
  // three-byte selection gives 9 and fits.
  if (length() - (to - from) + n > maxLength) {
    return false; // a character that does not fit whole changes nothing
  }
  text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), bytes);
  // The replaced part may begin left of the view, so the view moves back to show the new
  // character.
  if (scroll > from) {
    scroll = to16(from);
  }
  // A mark or joiner typed in front of a character joins it into one cluster:
  // the cursor goes behind the whole cluster.
  const int end = from + n;
  const int start = end < length() ? previousCluster(end + 1) : end;
  cursor = to16(start == end ? end : nextCluster(start));
  // The edit can also leave scroll inside a joined character; this takes it back to that
  // character's start.
  if (scroll > 0 && scroll < length()) {
    scroll = to16(previousCluster(scroll + 1));
  }
  return true;
}

bool InputLine::handleKey(const Event& e) {
  const uint16_t keyCode = e.keyCode;
  switch (controlToMotionKey(keyCode)) {
  case KbShiftDel:
    // The copy must come before the deletion, which removes the bytes it reads.
    copySelection();
    deleteSelection();
    return true;
  case KbShiftIns: paste(); return true;
  case KbBack:
    if (cursor > 0) {
      const int from = previousCluster(cursor);
      const int removed = cursor - from;
      text.erase(static_cast<size_t>(from), static_cast<size_t>(removed));
      // Deleting backwards brings one more character into view on the left.
      if (scroll >= cursor) {
        // The view starts at or behind the cursor, so it moves back by the removed bytes and stays
        // on a character's start.
        scroll = to16(scroll - removed);
      } else if (scroll > 0) {
        scroll = to16(previousCluster(scroll));
      }
      cursor = to16(from);
    }
    return true;
  case KbLeft: cursor = to16(previousCluster(cursor)); return true;
  case KbRight: cursor = to16(nextCluster(cursor)); return true;
  case KbCtrlLeft: cursor = to16(wordLeft(cursor)); return true;
  case KbCtrlRight: cursor = to16(wordRight(cursor)); return true;
  case KbHome: cursor = 0; return true;
  case KbEnd: cursor = to16(length()); return true;
  // CursorBlock is both the cursor's look and the overwrite mode insertCharacter tests.
  case KbIns: changeState(CursorBlock, (state & CursorBlock) == 0); return true;
  case KbDel:
    // Without a selection the character under the cursor becomes one, so a single deletion path
    // serves both cases.
    if (selectionStart == selectionEnd && cursor < length()) {
      selectionStart = cursor;
      selectionEnd = to16(nextCluster(cursor));
    }
    deleteSelection();
    return true;
  default: break;
  }
  // Typed text is UTF-8: a character code page 437 has comes with its cp437
  // key code and no code point from older sources, so its glyph is what was meant.
  const uint8_t c = static_cast<uint8_t>(keyCode & 0xFF);
  char32_t cp = e.codePoint;
  // Only a key without a code point is translated: key byte 0x82 becomes é.
  if (cp == 0 && c >= ' ') {
    cp = cp437ToUnicode(c);
  }
  // Leaves out the control codes below the blank and those from 0x7F to 0x9F.
  if (cp >= ' ' && (cp < 0x7F || cp > 0x9F)) {
    // The result is ignored, so a character that does not fit is still consumed and reaches no
    // other view.
    insertCharacter(cp);
    return true;
  }
  if (c == CtrlY) {
    // The caller resets the selection, and scrollToCursor brings scroll back to 0.
    text.clear();
    cursor = 0;
    return true;
  }
  // Keys not used here, such as Tab or Enter, stay unconsumed for the owner.
  return false;
}

void InputLine::scrollOneCluster(int delta) {
  scroll = to16(delta < 0 ? previousCluster(scroll) : nextCluster(scroll));
}

void InputLine::scrollWhileHeld(Event& e, int delta) {
  // Scrolls once for the press itself, then once for each repeat while the button is held.
  do {
    if (canScroll(delta)) {
      scrollOneCluster(delta);
      refresh();
    }
  } while (awaitMouse(e, MouseRepeat));
}

void InputLine::selectWhileDragged(Event& e) {
  // The anchor is a byte offset, so it holds its place in the text while dragging scrolls the
  // view.
  const int anchor = mousePosition(e);
  do {
    // Holding the mouse at an edge scrolls by repeats; plain motion only moves the cursor, so
    // shaking the mouse does not speed up scrolling.
    if (e.what == MouseRepeat) {
      const int d = mouseDelta(e);
      if (canScroll(d)) {
        scrollOneCluster(d);
      }
    }
    cursor = to16(mousePosition(e));
    selectBetween(anchor, cursor);
    refresh();
  } while (awaitMouse(e, MouseMotion | MouseRepeat));
}

void InputLine::handleMousePress(Event& e) {
  const int delta = mouseDelta(e);
  // A press on an edge with hidden text behind it scrolls, even as part of a double click;
  // otherwise it selects.
  if (canScroll(delta)) {
    scrollWhileHeld(e, delta);
  } else if (e.mouse.isDouble != 0) {
    selectAll(true);
  } else {
    selectWhileDragged(e);
  }
  consumeEvent(e);
}

void InputLine::selectBetween(int anchor, int end) {
  selectionStart = to16(std::min<int>(anchor, end));
  selectionEnd = to16(std::max<int>(anchor, end));
}

bool InputLine::extendsSelection(const Event& e) const {
  const uint16_t motion = controlToMotionKey(e.keyCode);
  const bool isMove = motion == KbLeft || motion == KbRight || motion == KbHome ||
                      motion == KbEnd || motion == KbCtrlLeft || motion == KbCtrlRight;
  // Shift is read from the host's present state; without a host, moves do not extend the
  // selection.
  return isMove && host() != nullptr && (host()->readShiftState() & ShiftDown) != 0;
}

int InputLine::selectionAnchor() const {
  // With bytes 2 to 5 selected and the cursor at 5 the anchor is 2, with the cursor at 2 it is 5.
  // A cursor elsewhere starts a new selection from its own place.
  if (selectionStart != selectionEnd && cursor == selectionStart) {
    return selectionEnd;
  }
  if (selectionStart != selectionEnd && cursor == selectionEnd) {
    return selectionStart;
  }
  return cursor;
}

void InputLine::scrollToCursor() {
  if (scroll > cursor) {
    scroll = cursor;
  }
  // Drops characters on the left until the cursor's column fits the field. The first test ends the
  // loop even in a view too narrow for text.
  while (scroll < cursor && columnsFromScroll(cursor) > size.x - 2) {
    scroll = to16(nextCluster(scroll));
  }
}

void InputLine::handleKeyPress(Event& e) {
  if (e.keyCode == KbCtrlIns) {
    // Copying leaves the line and its selection as they are.
    copySelection();
    consumeEvent(e);
    return;
  }
  // Shift with a move extends the selection from the end the cursor is not at.
  const bool extends = extendsSelection(e);
  // Taken before handleKey, which moves the cursor the anchor is worked out from.
  const int anchor = selectionAnchor();
  if (!handleKey(e)) {
    return;
  }
  if (extends) {
    selectBetween(anchor, cursor);
  } else {
    // A handled key that does not extend the selection removes it, whether it moved or edited.
    selectionStart = 0;
    selectionEnd = 0;
  }
  // Must follow the edit: handleKey may leave the cursor outside the visible part.
  scrollToCursor();
  refresh();
  consumeEvent(e);
}

void InputLine::onEvent(Event& e) {
  View::onEvent(e);
  // An unselected line ignores keys and mouse presses once the base view has handled them.
  if ((state & Selected) == 0) {
    return;
  }
  if (e.what == MousePress) {
    handleMousePress(e);
  } else if (e.what == KeyPress) {
    handleKeyPress(e);
  }
}

void InputLine::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  // Becoming selected, or active while selected, marks the whole text, so typing in insert mode
  // replaces it; leaving removes the mark.
  if (flag == Selected || (flag == Active && (state & Selected) != 0)) {
    selectAll(on);
  }
}

void InputLine::exportData(std::span<uint8_t> rec) {
  if (rec.size() < dataLength()) {
    return;
  }
  uint8_t* bytes = rec.data();
  // Clears the rest of the record so no old bytes stay behind the text: with maxLength 5, "abc"
  // gives 3, the three letters and two zeros.
  std::memset(bytes, 0, maxLength + 1u);
  bytes[0] = static_cast<uint8_t>(length());
  std::memcpy(bytes + 1, text.data(), text.size());
}

void InputLine::importData(std::span<const uint8_t> rec) {
  if (rec.size() < dataLength()) {
    return;
  }
  const uint8_t* bytes = rec.data();
  // A length byte beyond maxLength would reach past the record: keep the whole
  // characters that fit.
  const std::string_view stored(reinterpret_cast<const char*>(bytes + 1),
                                std::min<size_t>(bytes[0], maxLength));
  // Only a record whose length was reduced can end in a cut sequence; otherwise the bytes are
  // taken as they are.
  text.assign(bytes[0] > maxLength ? withoutCutSequence(stored) : stored);
  selectAll(true);
}

} // namespace qv
