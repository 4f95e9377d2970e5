/*
 * Shows a text file in a scrolling window while it is still being read, and lets the user scroll,
 * search and jump to a line. The true position lives in topLine and leftColumn; keepDelta and
 * updateBars copy it, clamped, to the base class and the scroll bars, and syncToBars carries a
 * moved bar back. Jumps, found matches and ordinary key moves go through scrollToPosition, which
 * reads ahead before it clamps. Ctrl-PgDn on a partly read file shows tailLines_ instead, with no
 * line numbers known, so leaveTail must run before topLine counts again. Idle-time broadcasts read
 * in the rest.
 */
#include "FileViewer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <span>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/editor/EditorDialogs.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

// The number the next FileWindow takes. Each new window raises it, and loadDesktop sets it past
// the highest number it finds on the desktop.
int16_t fileWindowCounter = 1;

namespace {

// What one idle step reads: well under a millisecond of work, so a key pressed
// meanwhile waits for no more than that.
constexpr size_t ReadStepBytes = size_t{64} << 10;
constexpr uint8_t Tab = 9;
// The longest line number the go-to-line dialog takes, in digits.
constexpr uint16_t LineNumberDigits = 19;

// Calls `f(offset, bytes, column, width, cluster)` for each cluster of `line`
// in order, tabs expanded; stops when `f` answers false.
template <class F> void forEachCluster(std::string_view line, F f) {
  int64_t column = 0;
  size_t at = 0;
  while (at < line.size()) {
    if (static_cast<uint8_t>(line[at]) == Tab) {
      // A tab reaches to the next multiple of the tab width and so fills at least one column: with
      // a width of 8, a tab at column 5 takes 3 columns and one at column 8 takes all 8.
      const int width = FileViewerTabWidth - static_cast<int>(column % FileViewerTabWidth);
      // The null cluster tells `f` that this is a tab, which has no glyph to draw.
      if (!f(at, size_t{1}, column, width, static_cast<const text::Cluster*>(nullptr))) {
        return;
      }
      column += width;
      ++at;
      continue;
    }
    const text::Cluster c = text::clusterAt(line, at);
    // Without this stop, a cluster of no bytes would leave `at` where it is and the loop would not
    // end.
    if (c.bytes == 0) {
      return;
    }
    if (!f(at, c.bytes, column, c.width, &c)) {
      return;
    }
    column += c.width;
    at += c.bytes;
  }
}

// Whether a word character ends just before byte `offset` of `s`.
bool wordBefore(std::string_view s, size_t offset) {
  if (offset == 0) {
    return false;
  }
  size_t start = offset - 1;
  // Back to the lead byte of a UTF-8 sequence, at most three steps.
  for (int i = 0; i < 3 && start > 0 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80; ++i) {
    --start;
  }
  char32_t cp = 0;
  const size_t n = text::decodeUtf8(s, start, cp);
  // The sequence must end exactly at `offset`; a shorter one followed by stray continuation bytes
  // does not count as the character before it.
  if (n == 0 || start + n != offset) {
    return false; // a byte that is not UTF-8 is a glyph, not a letter
  }
  return text::isWordCodePoint(cp);
}

// Whether a word character starts at byte `offset` of `s`.
bool wordAt(std::string_view s, size_t offset) {
  if (offset >= s.size()) {
    return false;
  }
  char32_t cp = 0;
  return text::decodeUtf8(s, offset, cp) != 0 && text::isWordCodePoint(cp);
}

// The first match of `what` in `line` at or after `from`: its offset and length,
// or npos. `folded` is `what` folded, for a search that ignores case.
std::pair<size_t, size_t> findInLine(std::string_view line, size_t from, std::string_view what,
                                     std::string_view folded, uint16_t flags) {
  const bool matchCase = (flags & MatchCase) != 0;
  const bool wholeWords = (flags & WholeWords) != 0;
  // The folded text serves for this first-byte test alone; the comparison itself is left to
  // matchFoldedAt.
  const auto first = static_cast<uint8_t>(folded.empty() ? 0 : folded[0]);
  for (size_t at = from; at < line.size();) {
    size_t length = 0;
    if (matchCase) {
      const size_t found = line.find(what, at);
      if (found == std::string_view::npos) {
        break;
      }
      at = found;
      length = what.size();
    } else {
      const auto c = static_cast<uint8_t>(line[at]);
      // Only an ASCII byte that folds to the needle's first byte, or a non-ASCII
      // character (which may fold to anything), can start a match.
      if (c < 0x80 && static_cast<uint8_t>(std::tolower(c)) != first) {
        ++at;
        continue;
      }
      // The length is counted in bytes of the line, not of `what`, since the two spellings may
      // differ in size. The caller marks this many bytes.
      length = text::matchFoldedAt(line, at, what);
      if (length == 0) {
        at = text::nextBoundary(line, at);
        continue;
      }
    }
    // Both ends must be free of word characters. Searching "cat" in "concat cat", the match at 3
    // fails because of the "n" before it, and the one at 7 is returned.
    if (!wholeWords || (!wordBefore(line, at) && !wordAt(line, at + length))) {
      return {at, length};
    }
    // Moves on by one character rather than by the match's length, so a match overlapping the
    // rejected one is still tried.
    at = text::nextBoundary(line, at);
  }
  return {std::string_view::npos, 0};
}

} // namespace

// Fits a 64-bit position or size into what a scroll bar can hold. Negative values, such as the
// range of a file shorter than the view, become 0; values too large become the bar's maximum.
int viewerBarValue(int64_t v) {
  using BarValue = decltype(ScrollBar::value);
  return static_cast<int>(std::clamp<int64_t>(v, 0, std::numeric_limits<BarValue>::max()));
}

// The end column of the last cluster, with tabs expanded; 0 for an empty line.
int64_t viewerLineWidth(std::string_view line) {
  int64_t width = 0;
  forEachCluster(line, [&](size_t, size_t, int64_t column, int w, const text::Cluster*) {
    width = column + w;
    return true;
  });
  return width;
}

// The column where the cluster holding byte `offset` starts, or the line's width when the offset
// lies at or past its end. For "a", a tab and "b" with a tab width of 8, offsets 1, 2 and 3 give
// columns 1, 8 and 9.
int64_t viewerColumnOf(std::string_view line, size_t offset) {
  int64_t result = -1;
  int64_t end = 0;
  forEachCluster(line, [&](size_t at, size_t bytes, int64_t column, int w, const text::Cluster*) {
    end = column + w;
    if (offset < at + bytes) {
      result = column;
      return false;
    }
    return true;
  });
  return result >= 0 ? result : end;
}

FileViewer::FileViewer(const Rect& bounds, ScrollBar* hBar_, ScrollBar* vBar_,
                       const std::string& name)
    : ScrollingView(bounds, hBar_, vBar_) {
  growMode = TrackRight | TrackBottom;
  readFile(name);
}

FileViewer::FileViewer(Stream& s) : ScrollingView(s) {
  const std::string name = s.readString();
  if (!s.ok()) {
    fileName = name;
    return;
  }
  // The stored position must be taken now: readFile resets it to the top and overwrites delta
  // through keepDelta.
  const int64_t column = delta.x;
  const int64_t line = delta.y;
  readFile(name);
  if (isValid) {
    // shownLines counts the lines read so far, so the text has to be read down to the stored page
    // before clamping. A file that has shrunk since then opens on its last page.
    text.readThroughLine(line + size.y);
    topLine = std::clamp<int64_t>(line, 0, std::max<int64_t>(0, shownLines() - size.y));
    leftColumn = std::clamp<int64_t>(column, 0, std::max<int64_t>(0, widthLimit() - size.x));
    keepDelta();
  }
}

// Writes the base part and then the name, the order in which the stream constructor reads them.
// The text is not stored; it is read from the file again on loading.
void FileViewer::store(Stream& s) const {
  ScrollingView::store(s);
  s.writeString(fileName);
}

// Starts over on `name` at the top left, forgetting the last match and the measured width. When
// the file cannot be opened the user is told and isValid turns false, which makes validate refuse
// the viewer.
void FileViewer::readFile(const std::string& name) {
  isValid = true;
  fileName = name;
  topLine = leftColumn = 0;
  foundLine = -1;
  widestShown_ = 0;
  if (!text.open(name)) {
    messageBox("Cannot open file %s.", {&fileName}, ErrorKind | OkButton);
    isValid = false;
  }
  keepDelta();
}

// The notice takes a row of its own below the text, but counts once the whole file is read: 100
// lines and a notice give 101.
int64_t FileViewer::shownLines() const {
  return text.lineCount() + (text.complete() && !text.notice().empty() ? 1 : 0);
}

// The longest line's size knows nothing of expanded tabs; widestShown_ adds what drawing and
// searching have measured, so the limit can grow as the user moves about.
int64_t FileViewer::widthLimit() const { return std::max(text.longestLine(), widestShown_); }

void FileViewer::keepDelta() {
  // The stored form and the base class see the position as a bar holds it.
  delta.x = static_cast<decltype(delta.x)>(viewerBarValue(leftColumn));
  delta.y = static_cast<decltype(delta.y)>(viewerBarValue(topLine));
  limit.x = static_cast<decltype(limit.x)>(viewerBarValue(widthLimit()));
  limit.y = static_cast<decltype(limit.y)>(viewerBarValue(shownLines()));
}

void FileViewer::updateBars() {
  keepDelta();
  // With the hold raised, a syncToBars run while the bars are being set marks a draw as pending
  // instead of painting halfway through.
  ++redrawHold;
  if (hBar != nullptr) {
    hBar->setParams(viewerBarValue(leftColumn), 0, viewerBarValue(widthLimit() - size.x),
                    size.x - 1, 1);
  }
  if (vBar != nullptr) {
    // The last position still fills the view: 100 lines in 20 rows end at 80. For the tail the bar
    // simply stands at its end, as the line number of its top row is not known yet.
    const int last = viewerBarValue(shownLines() - size.y);
    vBar->setParams(showingTail_ ? last : viewerBarValue(topLine), 0, last, size.y - 1, 1);
  }
  --redrawHold;
  checkDraw();
}

void FileViewer::applyBounds(const Rect& r) {
  assignBounds(r);
  // The tail was read for the old height, so it is given up for a real position, which the next
  // call clamps to the new size.
  leaveTail();
  scrollToPosition(leftColumn, topLine);
  // The refresh below paints everything, so a pending draw would be a second one.
  drawPending = false;
  refresh();
}

void FileViewer::scrollToPosition(int64_t column, int64_t line) {
  if (line > 0) {
    text.readThroughLine(line + size.y);
  }
  line = std::clamp<int64_t>(line, 0, std::max<int64_t>(0, shownLines() - size.y));
  column = std::clamp<int64_t>(column, 0, std::max<int64_t>(0, widthLimit() - size.x));
  if (line != topLine || column != leftColumn) {
    topLine = line;
    leftColumn = column;
    drawPending = true;
  }
  // This outer hold keeps the checkDraw inside updateBars quiet, so a move and its bar changes
  // lead to one draw, at the end.
  ++redrawHold;
  updateBars();
  --redrawHold;
  checkDraw();
}

void FileViewer::syncToBars() {
  if (showingTail_) {
    if ((vBar == nullptr || vBar->value == vBar->maxValue) &&
        (hBar == nullptr || hBar->value == viewerBarValue(leftColumn))) {
      return; // the bars as the view of the last lines set them
    }
    // The bars are read before leaveTail moves topLine to the last page; the user's bar position
    // then wins over it.
    const int64_t column = hBar != nullptr ? hBar->value : leftColumn;
    const int64_t line = vBar != nullptr ? vBar->value : topLine;
    leaveTail();
    scrollToPosition(column, line);
    refresh();
    return;
  }
  int64_t column = leftColumn;
  int64_t line = topLine;
  // The comparison uses the clamped value because a position beyond the bar's range stands at its
  // maximum. Such a bar has not been moved, and taking its value would throw the view back in a
  // huge file.
  if (hBar != nullptr && hBar->value != viewerBarValue(leftColumn)) {
    column = hBar->value;
  }
  if (vBar != nullptr && vBar->value != viewerBarValue(topLine)) {
    line = vBar->value;
  }
  if (column == leftColumn && line == topLine) {
    return;
  }
  topLine = line;
  leftColumn = column;
  keepDelta();
  if (redrawHold != 0) {
    drawPending = true;
  } else {
    refresh();
  }
}

// Paints the part of `line` that falls between leftColumn and the row's right edge. Cells it does
// not reach keep what they held, so the caller blanks the row first.
void FileViewer::drawLine(std::span<Cell> row, std::string_view line, bool hasFound) {
  const uint8_t normal = mapColour(1);
  const uint8_t marked = mapColour(2);
  const auto width = static_cast<int64_t>(row.size());
  const int64_t right = leftColumn + width;
  const size_t foundEnd = foundOffset + foundLength;
  forEachCluster(line, [&](size_t at, size_t, int64_t column, int w, const text::Cluster* c) {
    if (column >= right) {
      return false;
    }
    if (column + w <= leftColumn) {
      return true;
    }
    const uint8_t colour = hasFound && at >= foundOffset && at < foundEnd ? marked : normal;
    const int64_t x = column - leftColumn;
    if (c == nullptr || x < 0 || column + w > right) {
      // A tab, or a wide character cut by an edge: blanks where it shows.
      for (int64_t k = std::max<int64_t>(x, 0); k < std::min<int64_t>(x + w, width); ++k) {
        row[static_cast<size_t>(k)] = makeCell(' ', colour);
      }
      return true;
    }
    const Cell glyph = c->glyph & CellGlyphMask;
    const Cell attr = static_cast<Cell>(colour) << CellAttributeShift;
    // A wide character fills two cells with the same glyph, the second flagged as the continuation
    // of the first.
    if (w == 2) {
      row[static_cast<size_t>(x)] = glyph | CellWide | attr;
      row[static_cast<size_t>(x) + 1] = glyph | CellContinuation | attr;
    } else {
      row[static_cast<size_t>(x)] = glyph | attr;
    }
    return true;
  });
  // A line wider than its bytes (tabs) widens the horizontal range.
  if (static_cast<int64_t>(line.size()) > widestShown_ / FileViewerTabWidth &&
      line.find('\t') != std::string_view::npos) {
    // A byte covers at most one tab width, so short lines are skipped: with a tab width of 8 and
    // 80 columns already known, a line of 10 bytes cannot be wider.
    widestShown_ = std::max(widestShown_, viewerLineWidth(line));
  }
}

int64_t FileViewer::widestOnScreen() const {
  // The range counts a line's bytes, which can be far more than its columns
  // (CJK takes three bytes for two): measure what is on the screen instead.
  int64_t widest = 0;
  if (showingTail_) {
    for (const std::string_view line : tailLines_) {
      widest = std::max(widest, viewerLineWidth(line));
    }
    return widest;
  }
  const int64_t end = std::min<int64_t>(topLine + size.y, text.lineCount());
  for (int64_t i = topLine; i < end; ++i) {
    const std::string_view line = text.line(i);
    // Without tabs a line is no wider than its byte count, so one with no more bytes than the
    // widest so far need not be measured.
    if (static_cast<int64_t>(line.size()) > widest || line.find('\t') != std::string_view::npos) {
      widest = std::max(widest, viewerLineWidth(line));
    }
  }
  return widest;
}

void FileViewer::draw() {
  const uint8_t normal = mapColour(1);
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  if (!showingTail_) {
    text.readThroughLine(topLine + size.y);
  }
  DrawBuffer buffer;
  const std::span<Cell> row(buffer.data(), static_cast<size_t>(width));
  for (int i = 0; i < size.y; ++i) {
    // Blanking comes first, so short lines and rows past the end of the text leave nothing of the
    // previous row in the shared buffer.
    buffer.putRepeated(0, ' ', normal, static_cast<uint16_t>(width));
    const int64_t index = topLine + i;
    if (showingTail_) {
      if (static_cast<size_t>(i) < tailLines_.size()) {
        drawLine(row, tailLines_[static_cast<size_t>(i)], false);
      }
    } else if (index < text.lineCount()) {
      drawLine(row, text.line(index), index == foundLine);
    } else if (index == text.lineCount() && !text.notice().empty()) {
      const std::string_view notice = text.notice();
      // The test also keeps substr from throwing when the view is scrolled right past the notice.
      if (leftColumn < static_cast<int64_t>(notice.size())) {
        putString(row, notice.substr(static_cast<size_t>(leftColumn)), mapColour(2));
      }
    }
    writeCells(0, i, size.x, 1, buffer);
  }
}

// Turns the view of the last lines into an ordinary position, which takes reading the whole file
// to learn the line count: 500 lines in 20 rows give topLine 480. It paints nothing itself and
// does nothing when no tail is shown.
void FileViewer::leaveTail() {
  if (!showingTail_) {
    return;
  }
  showingTail_ = false;
  tailLines_.clear();
  text.readAll();
  topLine = std::max<int64_t>(0, shownLines() - size.y);
  keepDelta();
}

void FileViewer::changeState(uint16_t flag, bool on) {
  ScrollingView::changeState(flag, on);
  if (on && (flag & Exposed) != 0) {
    // Construction fills in delta and limit but leaves the bars alone, so they get their ranges
    // when the view becomes exposed.
    updateBars();
  }
}

bool FileViewer::scrollByKey(uint16_t keyCode) {
  // One line less than the height, so a line of the old page stays in sight, and at least 1 so
  // that a tiny view still moves.
  const int64_t page = std::max(size.y - 1, 1);
  const int64_t sidePage = std::max(size.x - 1, 1);
  const uint16_t key = controlToMotionKey(keyCode);
  // Shows the end of a large file without waiting for all of it. When the last lines cannot be had
  // this way, the key falls through to the readAll case below.
  if (key == KbCtrlPgDn && !text.complete() && text.readLastLines(size.y, tailLines_)) {
    showingTail_ = true;
    updateBars();
    refresh();
    return true;
  }
  const bool wasTail = showingTail_;
  switch (key) {
  case KbUp:
  case KbDown:
  case KbPgUp:
  case KbPgDn:
  case KbCtrlPgUp:
  case KbCtrlPgDn:
  case KbLeft:
  case KbRight:
  case KbCtrlLeft:
  case KbCtrlRight:
  case KbHome:
  // The tail has to go before the second switch, whose targets are computed from topLine. Keys
  // that do not scroll return without disturbing it.
  case KbEnd: leaveTail(); break;
  default: return false;
  }
  if (wasTail) {
    // The screen still shows the tail, and scrollToPosition asks for no draw when the target
    // equals the position leaveTail chose.
    drawPending = true;
  }
  switch (key) {
  case KbUp: scrollToPosition(leftColumn, topLine - 1); break;
  case KbDown: scrollToPosition(leftColumn, topLine + 1); break;
  case KbPgUp: scrollToPosition(leftColumn, topLine - page); break;
  case KbPgDn: scrollToPosition(leftColumn, topLine + page); break;
  case KbCtrlPgUp: scrollToPosition(leftColumn, 0); break;
  case KbCtrlPgDn:
    text.readAll();
    // One past the last possible top line; the clamp turns it into the last page.
    scrollToPosition(leftColumn, shownLines());
    break;
  case KbLeft: scrollToPosition(leftColumn - 1, topLine); break;
  case KbRight: scrollToPosition(leftColumn + 1, topLine); break;
  case KbCtrlLeft: scrollToPosition(leftColumn - sidePage, topLine); break;
  case KbCtrlRight: scrollToPosition(leftColumn + sidePage, topLine); break;
  case KbHome: scrollToPosition(0, topLine); break;
  case KbEnd: scrollToPosition(widestOnScreen() - size.x, topLine); break;
  default: return false;
  }
  return true;
}

void FileViewer::onEvent(Event& e) {
  ScrollingView::onEvent(e);
  switch (e.what) {
  case KeyPress:
    if (isValid && scrollByKey(e.keyCode)) {
      consumeEvent(e);
    }
    break;
  case CommandEvent:
    switch (e.message.command) {
    case FileViewerFindCmd: find(); break;
    case FileViewerFindNextCmd: searchAgain(); break;
    case FileViewerGoToLineCmd: askLineNumber(); break;
    default: return;
    }
    consumeEvent(e);
    break;
  case BroadcastEvent:
    if (e.message.command == FileViewerReadCmd && isValid && !text.complete()) {
      text.readStep(ReadStepBytes);
      // The line count is known at last, so the tail can become a normal position without further
      // reading.
      if (text.complete() && showingTail_) {
        leaveTail();
        refresh();
      }
      updateBars();
      if (!text.complete()) {
        // Consumed while text remains to be read; the step that completes the file leaves the
        // broadcast unconsumed.
        consumeEvent(e);
      }
    }
    break;
  default: break;
  }
}

// The command does not matter: a viewer whose file did not open refuses them all.
bool FileViewer::validate(uint16_t) { return isValid; }

// Takes a number counted from 1. Numbers below 1 go to the first line and those past the end to
// the last: 500 in a file of 200 lines gives index 199, which a view of 20 rows shows with line
// index 180 on top.
void FileViewer::goToLine(int64_t number) {
  leaveTail();
  const int64_t line = std::max<int64_t>(number, 1) - 1;
  text.readThroughLine(line);
  scrollToPosition(0, std::min(line, std::max<int64_t>(text.lineCount() - 1, 0)));
}

// Searches line by line from the top of the screen to the end of the file, without wrapping round;
// a match cannot span two lines. The text is read on as the search needs it, and a failed search
// leaves the previous match marked.
bool FileViewer::findNext(std::string_view what, uint16_t flags) {
  if (what.empty() || !isValid) {
    return false;
  }
  leaveTail();
  const std::string folded = text::foldCase(what);
  int64_t line = topLine;
  size_t from = 0;
  if (foundLine >= topLine && foundLine < topLine + size.y) {
    line = foundLine;
    // While the last match is on screen the search resumes one character after its start, so "aa"
    // is found twice in "aaa".
    from = text::nextBoundary(text.line(foundLine), foundOffset);
  }
  for (;; ++line, from = 0) {
    if (line >= text.lineCount()) {
      text.readThroughLine(line);
      if (line >= text.lineCount()) {
        return false;
      }
    }
    const auto [at, length] = findInLine(text.line(line), from, what, folded, flags);
    if (at != std::string_view::npos) {
      foundLine = line;
      foundOffset = at;
      foundLength = length;
      showFound();
      return true;
    }
  }
}

void FileViewer::showFound() {
  const std::string_view line = text.line(foundLine);
  const int64_t first = viewerColumnOf(line, foundOffset);
  const int64_t last = viewerColumnOf(line, foundOffset + foundLength);
  int64_t column = leftColumn;
  if (last <= size.x) {
    column = 0;
  } else if (first < leftColumn || last > leftColumn + size.x) {
    // Moves just far enough to show the match's end, but not past its start. In 80 columns a match
    // at 100 to 110 gives column 30; one at 100 to 200 does not fit and gives 100.
    column = std::max<int64_t>(0, std::min(first, last - size.x));
  }
  // Must precede scrollToPosition, whose clamp would otherwise hold the column short of a match
  // pushed right by tabs.
  widestShown_ = std::max(widestShown_, viewerLineWidth(line));
  int64_t top = topLine;
  if (foundLine < topLine || foundLine >= topLine + size.y) {
    top = foundLine;
  }
  scrollToPosition(column, top);
  // Needed even when the position stays the same, since the marked text has changed.
  refresh();
}

void FileViewer::find() {
  Dialog* d = makeFindDialog();
  d->helpNumber = FileViewerFindHelpContext;
  if (theApplication != nullptr && theApplication->checkNewView(d) == nullptr) {
    return;
  }
  FindRecord record;
  record.setFindText(findText);
  record.setOptionWord(editorFlags);
  d->importData(recordBytes(record));
  // The dialog runs on the desktop, or on the application when there is no desktop; with neither
  // it counts as cancelled.
  Group* runner = theDesktop != nullptr ? static_cast<Group*>(theDesktop) : theApplication;
  const uint16_t answer = runner != nullptr ? runner->execModal(d) : CancelCmd;
  if (answer != CancelCmd) {
    d->exportData(recordBytes(record));
  }
  qv::destroy(d);
  if (answer == CancelCmd) {
    return;
  }
  findText = record.findText();
  const uint16_t searchOptions = MatchCase | WholeWords;
  // Takes over the two options the viewer searches by and keeps the other bits of editorFlags as
  // they were.
  editorFlags =
      static_cast<uint16_t>((editorFlags & ~searchOptions) | (record.optionWord() & searchOptions));
  // Forgetting the old match makes a new search start at the top of the screen instead of after
  // that match.
  foundLine = -1;
  searchAgain();
}

void FileViewer::searchAgain() {
  if (findText.empty()) {
    find();
    return;
  }
  if (!findNext(findText, editorFlags)) {
    messageBox("Search string not found.", ErrorKind | OkButton);
  }
}

void FileViewer::askLineNumber() {
  auto* d = new Dialog(Rect(0, 0, 34, 8), "Go to line");
  d->options |= Centered;
  d->helpNumber = FileViewerGoToLineHelpContext;
  auto* input = new InputLine(Rect(3, 3, 24, 4), LineNumberDigits);
  d->addSubview(input);
  d->addSubview(new Label(Rect(2, 2, 24, 3), "~L~ine number", input));
  d->addSubview(new Button(Rect(5, 5, 15, 7), "O~K~", OkCmd, IsDefault));
  d->addSubview(new Button(Rect(18, 5, 28, 7), "Cancel", CancelCmd, 0));
  input->makeCurrent();
  if (theApplication != nullptr && theApplication->checkNewView(d) == nullptr) {
    return;
  }
  // The field's data is a length byte followed by the characters, hence the extra byte and the
  // text starting at index 1.
  std::array<uint8_t, LineNumberDigits + 1> record{};
  Group* runner = theDesktop != nullptr ? static_cast<Group*>(theDesktop) : theApplication;
  const uint16_t answer = runner != nullptr ? runner->execModal(d) : CancelCmd;
  if (answer != CancelCmd) {
    d->exportData(record);
  }
  qv::destroy(d);
  if (answer == CancelCmd) {
    return;
  }
  std::string typed(reinterpret_cast<const char*>(record.data() + 1),
                    std::min<size_t>(record[0], LineNumberDigits));
  // With nothing but blanks the search yields npos and the whole string is erased, which leaves it
  // to the empty check below.
  typed.erase(0, typed.find_first_not_of(' '));
  typed.erase(typed.find_last_not_of(' ') + 1);
  int64_t number = 0;
  bool ok = !typed.empty();
  for (const char ch : typed) {
    // The bound is tested before multiplying: the largest number let through, 922337203685477579,
    // still fits 64 bits after taking another 9.
    if (ch < '0' || ch > '9' || number > (std::numeric_limits<int64_t>::max() - 9) / 10) {
      ok = false;
      break;
    }
    number = number * 10 + (ch - '0');
  }
  if (!ok || number < 1) {
    messageBox("Not a line number: %s", {&typed}, ErrorKind | OkButton);
    return;
  }
  goToLine(number);
}

FileWindow::FileWindow(const std::string& fileName)
    : Window(theDesktop != nullptr ? theDesktop->extent() : Rect(0, 0, 80, 23), fileName,
             fileWindowCounter) {
  ++fileWindowCounter;
  options |= Tileable;
  // The bars come first because the viewer is given both when it is made.
  ScrollBar* h = addStandardScrollBar(BarHandlesKeys);
  ScrollBar* v = addStandardScrollBar(VerticalBar | BarHandlesKeys);
  Rect r = extent();
  // One cell less on each side keeps the viewer inside the window's frame, where the bars are.
  r.grow(-1, -1);
  addSubview(new FileViewer(r, h, v, fileName));
}

// Lets streams store and load both classes, as the desktop file requires for its viewer windows.
// The static array serves repeated calls with the same records.
void registerFileViewer() {
  static StreamRegistration records[] = {
      registrationFor<FileViewer>(FileViewerTypeId),
      registrationFor<FileWindow>(FileWindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
