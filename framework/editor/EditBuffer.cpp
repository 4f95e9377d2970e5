// The gap-buffer text engine. Every change goes through `insertBuffer` and every
// cursor movement through `setSelection`; the gap moves only there, by one block
// copy, and lines are counted only in the bytes moved or inserted.
#include "editor/EditBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/EditorCommands.h"
#include "editor/EditorPrompt.h"

namespace qv {

namespace {

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t Tab = 9;

// Answers of `editorPrompt` the search loop looks at (the dialogs' codes).
constexpr uint16_t AnswerCancel = 11;
constexpr uint16_t AnswerYes = 12;

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

} // namespace

bool EditBuffer::isWordChar(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int EditBuffer::countLineEnds(const uint8_t* data, size_t n, uint8_t before) {
  int lines = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = data[i];
    if (c == CR || (c == LF && before != CR)) {
      ++lines;
    }
    before = c;
  }
  return lines;
}

bool EditBuffer::isLineEndAt(uint16_t p) const {
  if (p >= textLength) {
    return false;
  }
  const uint8_t c = charAt(p);
  return c == CR || (c == LF && (p == 0 || charAt(p - 1) != CR));
}

std::string EditBuffer::text() const {
  std::string result;
  result.reserve(textLength);
  result.append(reinterpret_cast<const char*>(buffer), cursorOffset);
  result.append(reinterpret_cast<const char*>(buffer) + cursorOffset + gapLength,
                static_cast<size_t>(textLength - cursorOffset));
  return result;
}

size_t EditBuffer::selectionIndex() const {
  // The cursor stands at one end of the selection, so the selection never
  // straddles the gap.
  return cursorOffset == selectionStart ? static_cast<size_t>(selectionStart) + gapLength
                                        : selectionStart;
}

std::string_view EditBuffer::lineBreakText() const {
  switch (lineBreak) {
  case LineBreak::CrLf: return "\r\n";
  case LineBreak::Cr: return "\r";
  case LineBreak::Lf: break;
  }
  return "\n";
}

// --- Positions ---------------------------------------------------------------

uint16_t EditBuffer::lineEnd(uint16_t p) const {
  while (p < textLength) {
    const uint8_t c = charAt(p);
    if (c == CR || c == LF) {
      return p;
    }
    ++p;
  }
  return textLength;
}

uint16_t EditBuffer::lineStart(uint16_t p) const {
  p = std::min(p, textLength);
  while (p > 0) {
    const uint8_t c = charAt(p - 1);
    if (c == CR || c == LF) {
      return p;
    }
    --p;
  }
  return 0;
}

uint16_t EditBuffer::nextChar(uint16_t p) const {
  if (p >= textLength) {
    return textLength;
  }
  if (p + 1 < textLength && charAt(p) == CR && charAt(p + 1) == LF) {
    return static_cast<uint16_t>(p + 2);
  }
  return static_cast<uint16_t>(p + 1);
}

uint16_t EditBuffer::prevChar(uint16_t p) const {
  if (p <= 1) {
    return 0;
  }
  p = std::min(p, textLength);
  if (p >= 2 && charAt(p - 2) == CR && charAt(p - 1) == LF) {
    return static_cast<uint16_t>(p - 2);
  }
  return static_cast<uint16_t>(p - 1);
}

uint16_t EditBuffer::nextWord(uint16_t p) const {
  while (p < textLength && isWordChar(charAt(p))) {
    ++p;
  }
  while (p < textLength && !isWordChar(charAt(p))) {
    ++p;
  }
  return p;
}

uint16_t EditBuffer::prevWord(uint16_t p) const {
  p = std::min(p, textLength);
  while (p > 0 && !isWordChar(charAt(p - 1))) {
    --p;
  }
  while (p > 0 && isWordChar(charAt(p - 1))) {
    --p;
  }
  return p;
}

int EditBuffer::columnOf(uint16_t s, uint16_t p) const {
  int column = 0;
  p = std::min(p, textLength);
  for (uint16_t q = s; q < p; ++q) {
    column = charAt(q) == Tab ? (column / TabWidth + 1) * TabWidth : column + 1;
  }
  return column;
}

uint16_t EditBuffer::offsetOfColumn(uint16_t s, int c) const {
  int column = 0;
  uint16_t p = s;
  while (column < c && p < textLength) {
    const uint8_t ch = charAt(p);
    if (ch == CR || ch == LF) {
      break;
    }
    column = ch == Tab ? (column / TabWidth + 1) * TabWidth : column + 1;
    ++p;
  }
  if (column > c) {
    --p; // inside a tab: stay before it
  }
  return p;
}

uint16_t EditBuffer::lineMove(uint16_t p, int n) const {
  const uint16_t start = lineStart(p);
  const int column = columnOf(start, p);
  uint16_t line = start;
  for (; n > 0; --n) {
    line = nextLine(line);
  }
  for (; n < 0; ++n) {
    line = prevLine(line);
  }
  return line == start ? p : offsetOfColumn(line, column);
}

// --- Editing -----------------------------------------------------------------

void EditBuffer::setTextLength(uint16_t n) {
  n = std::min(n, bufferSize);
  textLength = n;
  gapLength = static_cast<uint16_t>(bufferSize - n);
  selectionStart = selectionEnd = cursorOffset = 0;
  cursorPosition = {};
  scrollOffset = {};
  drawLine = 0;
  drawOffset = 0;
  const uint8_t* data = buffer + gapLength;
  limit = {MaxLineWidth, (buffer != nullptr ? countLineEnds(data, n, 0) : 0) + 1};
  lineBreak = LineBreak::Lf;
  for (size_t i = 0; buffer != nullptr && i < n; ++i) {
    if (data[i] == LF) {
      break;
    }
    if (data[i] == CR) {
      lineBreak = (i + 1 < n && data[i + 1] == LF) ? LineBreak::CrLf : LineBreak::Cr;
      break;
    }
  }
  deletedCount = insertedCount = 0;
  modified = false;
  update(UpdateView);
}

bool EditBuffer::insertBuffer(const uint8_t* source, size_t sourceIndex, uint16_t length,
                              bool allowUndo, bool selectText) {
  selecting = false;
  const int s = selectionEnd - selectionStart;
  if (s == 0 && length == 0) {
    return true;
  }
  int d = 0;
  if (allowUndo) {
    if (cursorOffset == selectionStart) {
      d = s;
    } else if (s > insertedCount) {
      d = s - insertedCount;
    }
  }
  const long newSize = static_cast<long>(textLength) + deletedCount - s + d + length;
  const uint8_t* from = length > 0 ? source + sourceIndex : nullptr;
  std::vector<uint8_t> held;
  if (newSize > static_cast<long>(textLength) + deletedCount) {
    if (newSize > MaxBufferSize) {
      editorPrompt(OutOfMemoryPrompt, nullptr);
      return false;
    }
    // A growing buffer may move, and so may the other buffers of its heap: keep
    // the source bytes apart while it does.
    held.assign(from, from + length);
    from = held.data();
    if (!resizeBuffer(static_cast<uint16_t>(newSize))) {
      editorPrompt(OutOfMemoryPrompt, nullptr);
      return false;
    }
  }

  // Lines the change takes out, and whether the byte after the selection ends a
  // line only because of what lies before it (a line feed after a carriage return).
  const int linesRemoved = [&] {
    int lines = 0;
    for (uint16_t q = selectionStart; q < selectionEnd; ++q) {
      lines += isLineEndAt(q) ? 1 : 0;
    }
    return lines;
  }();
  const int junctionBefore = isLineEndAt(selectionEnd) ? 1 : 0;

  if (cursorOffset == selectionEnd) {
    if (allowUndo) {
      if (d > 0) {
        std::memmove(buffer + cursorOffset + gapLength - deletedCount - d, buffer + selectionStart,
                     static_cast<size_t>(d));
      }
      insertedCount = static_cast<uint16_t>(insertedCount - (s - d));
    }
    cursorOffset = selectionStart;
    cursorPosition.y -= linesRemoved;
  }
  if (scrollOffset.y > cursorPosition.y) {
    scrollOffset.y = std::max(cursorPosition.y, scrollOffset.y - linesRemoved);
  }

  if (length > 0) {
    std::memmove(buffer + cursorOffset, from, length);
  }
  const uint8_t before = cursorOffset > 0 ? buffer[cursorOffset - 1] : 0;
  const int linesAdded = countLineEnds(buffer + cursorOffset, length, before);
  cursorOffset = static_cast<uint16_t>(cursorOffset + length);
  textLength = static_cast<uint16_t>(textLength + length - s);
  gapLength = static_cast<uint16_t>(gapLength - (length - s));
  cursorPosition.y += linesAdded;
  drawLine = cursorPosition.y;
  drawOffset = lineStart(cursorOffset);
  cursorPosition.x = columnOf(drawOffset, cursorOffset);

  if (!selectText) {
    selectionStart = cursorOffset;
  }
  selectionEnd = cursorOffset;
  if (allowUndo) {
    deletedCount = static_cast<uint16_t>(deletedCount + d);
    insertedCount = static_cast<uint16_t>(insertedCount + length);
  }
  const int junctionAfter = isLineEndAt(cursorOffset) ? 1 : 0;
  const int lineChange = linesAdded - linesRemoved + junctionAfter - junctionBefore;
  limit.y += lineChange;
  scrollOffset.y = std::max(0, std::min(scrollOffset.y, limit.y - viewSize().y));
  if (!isClipboard()) {
    modified = true;
  }
  resizeBuffer(static_cast<uint16_t>(textLength + deletedCount));
  update(linesAdded == 0 && linesRemoved == 0 && lineChange == 0 ? UpdateLine : UpdateView);
  return true;
}

bool EditBuffer::insertText(std::string_view text, bool selectText) {
  if (text.size() > MaxBufferSize) {
    editorPrompt(OutOfMemoryPrompt, nullptr);
    return false;
  }
  return insertBuffer(reinterpret_cast<const uint8_t*>(text.data()), 0,
                      static_cast<uint16_t>(text.size()), undoAllowed, selectText);
}

bool EditBuffer::insertFrom(const EditBuffer& other, bool selectText) {
  const auto length = static_cast<uint16_t>(other.selectionEnd - other.selectionStart);
  return insertBuffer(other.buffer, other.selectionIndex(), length, undoAllowed, selectText);
}

void EditBuffer::deleteRange(uint16_t from, uint16_t to, bool selectionFirst) {
  if (hasSelection() && selectionFirst) {
    deleteSelection();
    return;
  }
  // The part after the cursor first, then the part before it, so that both end
  // up in the kept deletions for undo.
  setSelection(cursorOffset, std::max(to, cursorOffset), true);
  deleteSelection();
  setSelection(std::min(from, cursorOffset), cursorOffset, false);
  deleteSelection();
}

void EditBuffer::setSelection(uint16_t newStart, uint16_t newEnd, bool cursorAtStart) {
  newStart = std::min(newStart, textLength);
  newEnd = std::min(newEnd, textLength);
  if (newStart > newEnd) {
    std::swap(newStart, newEnd);
  }
  const uint16_t p = cursorAtStart ? newStart : newEnd;
  uint8_t flags = UpdateCursor;
  const bool changed = newStart != selectionStart || newEnd != selectionEnd;
  if (changed && (newStart != newEnd || hasSelection())) {
    flags = UpdateView;
  }
  if (p != cursorOffset) {
    if (p > cursorOffset) {
      const size_t n = p - cursorOffset;
      const uint8_t before = cursorOffset > 0 ? buffer[cursorOffset - 1] : 0;
      cursorPosition.y += countLineEnds(buffer + cursorOffset + gapLength, n, before);
      std::memmove(buffer + cursorOffset, buffer + cursorOffset + gapLength, n);
    } else {
      const size_t n = cursorOffset - p;
      const uint8_t before = p > 0 ? buffer[p - 1] : 0;
      cursorPosition.y -= countLineEnds(buffer + p, n, before);
      std::memmove(buffer + p + gapLength, buffer + p, n);
    }
    cursorOffset = p;
    drawLine = cursorPosition.y;
    drawOffset = lineStart(p);
    cursorPosition.x = columnOf(drawOffset, p);
    deletedCount = insertedCount = 0;
    resizeBuffer(textLength);
  }
  selectionStart = newStart;
  selectionEnd = newEnd;
  update(flags);
}

void EditBuffer::moveCursor(uint16_t p, uint8_t selectMode) {
  uint16_t anchor = p;
  if ((selectMode & ExtendSelection) != 0) {
    anchor = cursorOffset == selectionStart ? selectionEnd : selectionStart;
  }
  if (p < anchor) {
    if ((selectMode & SelectLines) != 0) {
      p = prevLine(nextLine(p));
      anchor = nextLine(prevLine(anchor));
    }
    setSelection(p, anchor, true);
  } else {
    if ((selectMode & SelectLines) != 0) {
      p = nextLine(p);
      anchor = prevLine(nextLine(anchor));
    }
    setSelection(anchor, p, false);
  }
}

void EditBuffer::undo() {
  if (deletedCount == 0 && insertedCount == 0) {
    return;
  }
  setSelection(static_cast<uint16_t>(cursorOffset - insertedCount), cursorOffset, false);
  const uint16_t length = deletedCount;
  const size_t index = static_cast<size_t>(cursorOffset) + gapLength - length;
  deletedCount = insertedCount = 0;
  insertBuffer(buffer, index, length, false, true);
}

void EditBuffer::newLine() {
  const uint16_t start = lineStart(cursorOffset);
  const uint16_t end = std::min(cursorOffset, selectionStart);
  std::string indent;
  for (uint16_t i = start; i < end && (charAt(i) == ' ' || charAt(i) == Tab); ++i) {
    indent.push_back(static_cast<char>(charAt(i)));
  }
  if (insertText(lineBreakText(), false) && autoIndent) {
    insertText(indent, false);
  }
}

void EditBuffer::typeCharacter(uint8_t ch, bool centre) {
  lock();
  if (overwrite && !hasSelection() && cursorOffset != lineEnd(cursorOffset)) {
    setSelection(cursorOffset, nextChar(cursorOffset), true);
  }
  const char c = static_cast<char>(ch);
  insertText(std::string_view(&c, 1), false);
  trackCursor(centre);
  unlock();
}

bool EditBuffer::runCommand(uint16_t command, uint8_t selectMode, bool centre) {
  const int height = viewSize().y;
  const uint16_t p = cursorOffset;
  lock();
  switch (command) {
  case CharLeftCmd: moveCursor(prevChar(p), selectMode); break;
  case CharRightCmd: moveCursor(nextChar(p), selectMode); break;
  case WordLeftCmd: moveCursor(prevWord(p), selectMode); break;
  case WordRightCmd: moveCursor(nextWord(p), selectMode); break;
  case LineStartCmd: moveCursor(lineStart(p), selectMode); break;
  case LineEndCmd: moveCursor(lineEnd(p), selectMode); break;
  case LineUpCmd: moveCursor(lineMove(p, -1), selectMode); break;
  case LineDownCmd: moveCursor(lineMove(p, 1), selectMode); break;
  case PageUpCmd: moveCursor(lineMove(p, -(height - 1)), selectMode); break;
  case PageDownCmd: moveCursor(lineMove(p, height - 1), selectMode); break;
  case TextStartCmd: moveCursor(0, selectMode); break;
  case TextEndCmd: moveCursor(textLength, selectMode); break;
  case NewLineCmd: newLine(); break;
  case BackspaceCmd: deleteRange(prevChar(p), p, true); break;
  case DeleteCharCmd: deleteRange(p, nextChar(p), true); break;
  case DeleteWordCmd: deleteRange(p, nextWord(p), false); break;
  case DeleteLineStartCmd: deleteRange(lineStart(p), p, false); break;
  case DeleteLineEndCmd: deleteRange(p, lineEnd(p), false); break;
  case DeleteLineCmd: deleteRange(lineStart(p), nextLine(p), false); break;
  case UndoCmd: undo(); break;
  case ClearCmd: deleteSelection(); break;
  case InsertModeCmd:
    overwrite = !overwrite;
    overwriteChanged();
    break;
  case StartSelectCmd:
    setSelection(cursorOffset, cursorOffset, false);
    selecting = true;
    break;
  case HideSelectCmd:
    selecting = false;
    setSelection(cursorOffset, cursorOffset, false);
    break;
  case AutoIndentCmd: autoIndent = !autoIndent; break;
  default: unlock(); return false;
  }
  trackCursor(centre);
  unlock();
  return true;
}

// --- Search ------------------------------------------------------------------

bool EditBuffer::search(std::string_view what, uint16_t flags) {
  const size_t n = what.size();
  if (n == 0 || n > textLength) {
    return false;
  }
  // From the cursor on, the text is contiguous after the gap.
  const uint8_t* after = buffer + gapLength;
  const bool matchCase = (flags & MatchCase) != 0;
  const auto* pattern = reinterpret_cast<const uint8_t*>(what.data());
  const uint8_t first = matchCase ? pattern[0] : upper(pattern[0]);
  size_t p = cursorOffset;
  while (p + n <= textLength) {
    size_t i = p;
    bool found = false;
    for (; i + n <= textLength; ++i) {
      const uint8_t c = matchCase ? after[i] : upper(after[i]);
      if (c != first) {
        continue;
      }
      size_t k = 1;
      while (k < n &&
             (matchCase ? after[i + k] == pattern[k] : upper(after[i + k]) == upper(pattern[k]))) {
        ++k;
      }
      if (k == n) {
        found = true;
        break;
      }
    }
    if (!found) {
      return false;
    }
    const auto at = static_cast<uint16_t>(i);
    const auto end = static_cast<uint16_t>(i + n);
    if ((flags & WholeWords) != 0 &&
        ((at > 0 && isWordChar(charAt(at - 1))) || (end < textLength && isWordChar(charAt(end))))) {
      p = i + 1;
      continue;
    }
    lock();
    setSelection(at, end, false);
    trackCursor(!cursorVisible());
    unlock();
    return true;
  }
  return false;
}

void EditBuffer::find() {
  FindRecord record;
  record.setFindText(findText);
  record.setOptionWord(editorFlags);
  if (editorPrompt(FindPrompt, &record) != AnswerCancel) {
    findText = record.findText();
    editorFlags = static_cast<uint16_t>(record.optionWord() & ~ReplaceMode);
    searchAgain();
  }
}

void EditBuffer::replace() {
  ReplaceRecord record;
  record.setFindText(findText);
  record.setReplaceText(replaceText);
  record.setOptionWord(editorFlags);
  if (editorPrompt(ReplacePrompt, &record) != AnswerCancel) {
    findText = record.findText();
    replaceText = record.replaceText();
    editorFlags = static_cast<uint16_t>(record.optionWord() | ReplaceMode);
    searchAgain();
  }
}

void EditBuffer::searchAgain() {
  uint16_t answer = AnswerCancel;
  do {
    answer = AnswerCancel;
    if (!search(findText, editorFlags)) {
      if ((editorFlags & (ReplaceEvery | ReplaceMode)) != (ReplaceEvery | ReplaceMode)) {
        editorPrompt(NotFoundPrompt, nullptr);
      }
    } else if ((editorFlags & ReplaceMode) != 0) {
      answer = AnswerYes;
      if ((editorFlags & ConfirmReplace) != 0) {
        Point where = cursorOnScreen();
        answer = editorPrompt(ConfirmReplacePrompt, &where);
      }
      if (answer == AnswerYes) {
        lock();
        const bool replaced = insertText(replaceText, false);
        trackCursor(false);
        unlock();
        if (!replaced) {
          // A full buffer ends a replace-all instead of failing at every match.
          answer = AnswerCancel;
        }
      }
    }
  } while (answer != AnswerCancel && (editorFlags & ReplaceEvery) != 0);
}

// --- Scrolling and updates -----------------------------------------------------

void EditBuffer::scrollTo(int x, int y) {
  const TextPoint size = viewSize();
  x = std::max(0, std::min(x, limit.x - size.x));
  y = std::max(0, std::min(y, limit.y - size.y));
  if (x != scrollOffset.x || y != scrollOffset.y) {
    scrollOffset = {x, y};
    update(UpdateView);
  }
}

void EditBuffer::trackCursor(bool centre) {
  const TextPoint size = viewSize();
  if (centre) {
    scrollTo(cursorPosition.x - size.x + 1, cursorPosition.y - size.y / 2);
  } else {
    scrollTo(std::max(cursorPosition.x - size.x + 1, std::min(scrollOffset.x, cursorPosition.x)),
             std::max(cursorPosition.y - size.y + 1, std::min(scrollOffset.y, cursorPosition.y)));
  }
}

bool EditBuffer::cursorVisible() const {
  return cursorPosition.y >= scrollOffset.y && cursorPosition.y < scrollOffset.y + viewSize().y;
}

void EditBuffer::unlock() {
  if (lockCount > 0) {
    --lockCount;
    if (lockCount == 0) {
      update(0);
    }
  }
}

void EditBuffer::update(uint8_t flags) {
  updateFlags = static_cast<uint8_t>(updateFlags | flags);
  if (lockCount == 0 && updateFlags != 0) {
    const uint8_t pending = updateFlags;
    updateFlags = 0;
    performUpdate(pending);
  }
}

} // namespace qv
