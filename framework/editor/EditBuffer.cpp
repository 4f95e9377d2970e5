// The gap-buffer text engine. Every change goes through `insertBuffer` and every
// cursor movement through `setSelection`; the gap moves only there, by one block
// copy, and lines are counted only in the bytes moved or inserted.
#include <quillview/editor/EditBuffer.h>

#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/TextRule.h>

#include <quillview/editor/EditorCommands.h>
#include <quillview/editor/EditorPrompt.h>

namespace qv {

namespace {

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t Tab = 9;

// Answers of `editorPrompt` the search loop looks at (the dialogs' codes).
constexpr uint16_t AnswerCancel = 11;
constexpr uint16_t AnswerYes = 12;

// The most bytes a cluster step looks at: longer clusters are cut there.
constexpr TextOffset ClusterWindow = 256;
// How far back a step to the previous boundary looks for a place to start.
constexpr TextOffset LookBehind = 1100;
// Line ends are looked for in blocks of this many bytes.
constexpr size_t SearchBlock = 1024;

// Changes ASCII capitals alone; bytes from 0x80 up pass through, which lets callers run it over
// UTF-8 or cp437 bytes.
uint8_t lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

bool isPlainAscii(uint8_t c) { return c >= 0x20 && c < 0x7F; }

// Whether none of the 8 bytes in `w` is outside printable ASCII (0x20-0x7E).
bool allPlainAscii(uint64_t w) {
  // Tests eight bytes at once through their top bits: `w` itself flags bytes from 0x80, `below`
  // those under 0x20 and `del` a 0x7F, found as a zero byte after the XOR. A borrow can flag a
  // further byte only above one already flagged, so the yes or no answer stays exact.
  constexpr uint64_t ones = 0x0101010101010101;
  constexpr uint64_t highs = 0x8080808080808080;
  const uint64_t below = (w - ones * 0x20) & ~w;
  const uint64_t del = ((w ^ (ones * 0x7F)) - ones) & ~(w ^ (ones * 0x7F));
  return ((w | below | del) & highs) == 0;
}

} // namespace

// Plain text (even a line of megabytes) is walked at memory speed without
// asking the text rule.
size_t EditBuffer::plainRun(std::string_view line, size_t i) {
  // Returns a multiple of 8, possibly 0, and leaves the remainder to stepColumn, so callers
  // alternate between the two. In the bytes counted, one byte is one character and one column.
  const size_t start = i;
  // The ninth byte is needed because a combining mark there would belong to the eighth character.
  // A tail of fewer than nine bytes is therefore left to the slower step.
  while (i + 9 <= line.size()) {
    uint64_t w;
    std::memcpy(&w, line.data() + i, sizeof w);
    if (!allPlainAscii(w) || static_cast<uint8_t>(line[i + 8]) >= 0x80) {
      break;
    }
    i += 8;
  }
  return i - start;
}

namespace {

// One step of a column walk over `line` from byte i: one cluster (or tab), the
// bytes taken, and the column after it.
size_t stepColumn(std::string_view line, size_t i, int& column) {
  const auto b = static_cast<uint8_t>(line[i]);
  // An ASCII character followed by a byte from 0x80 up may carry a combining mark, so it goes to
  // the cluster rule instead.
  if (isPlainAscii(b) && (i + 1 == line.size() || static_cast<uint8_t>(line[i + 1]) < 0x80)) {
    ++column;
    return 1;
  }
  if (b == Tab) {
    // Moves to the next multiple of TabWidth: column 0 goes to TabWidth, and so does TabWidth - 1.
    // A tab thus takes at least one column.
    column = (column / TabWidth + 1) * TabWidth;
    return 1;
  }
  const text::Cluster c = text::clusterAt(line, i);
  column += c.width;
  // At least one byte is taken, or the walking loops would never end.
  return std::max<size_t>(c.bytes, 1);
}

// Folds one code point as text::foldCase does into `out`: its byte count.
size_t foldCodePoint(std::string_view s, size_t p, char* out, size_t& outLength) {
  // Returns the bytes read from `s`, while `outLength` gets the bytes written; the two can differ.
  // `out` needs room for 8 code points of 4 bytes each.
  char32_t cp;
  const size_t l = text::decodeUtf8(s, p, cp);
  // A byte that does not decode is handled like ASCII: one byte in, one byte out, unchanged if it
  // is 0x80 or above.
  if (l == 0 || cp < 0x80) {
    out[0] = static_cast<char>(lower(static_cast<uint8_t>(s[p])));
    outLength = 1;
    return 1;
  }
  utf8proc_int32_t folded[8];
  int last = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), folded, 8,
                                         UTF8PROC_CASEFOLD, &last);
  // When the library reports an error or more code points than fit, the character stands for
  // itself.
  if (n <= 0 || n > 8) {
    std::memcpy(out, s.data() + p, l);
    outLength = l;
    return l;
  }
  outLength = 0;
  for (utf8proc_ssize_t i = 0; i < n; ++i) {
    outLength += static_cast<size_t>(
        utf8proc_encode_char(folded[i], reinterpret_cast<utf8proc_uint8_t*>(out + outLength)));
  }
  return l;
}

// The byte length of the match of folded text `want` in `hay` at p, or 0.
size_t matchFolded(std::string_view hay, size_t p, std::string_view want) {
  // Walks `hay` and the folded needle at separate speeds, since folding can change the byte
  // length. The result counts bytes of `hay`, which is what a selection over the match needs.
  size_t k = 0;
  const size_t start = p;
  char folded[8 * 4];
  while (k < want.size()) {
    if (p >= hay.size()) {
      return 0;
    }
    const auto b = static_cast<uint8_t>(hay[p]);
    if (b < 0x80) {
      if (lower(b) != static_cast<uint8_t>(want[k])) {
        return 0;
      }
      ++p;
      ++k;
      continue;
    }
    size_t n = 0;
    p += foldCodePoint(hay, p, folded, n);
    // A character has to match with its whole folding: "ß" folds to "ss", so it matches the needle
    // "ss" but not a lone "s".
    if (n > want.size() - k || std::memcmp(folded, want.data() + k, n) != 0) {
      return 0;
    }
    k += n;
  }
  return p - start;
}

// A 0 on either side stands for the edge of the text, which counts as a break.
bool isGraphemeBreak(char32_t before, char32_t after) {
  return before == 0 || after == 0 ||
         utf8proc_grapheme_break(static_cast<utf8proc_int32_t>(before),
                                 static_cast<utf8proc_int32_t>(after));
}

} // namespace

// Counts a CR-LF pair once, at its CR. `before` is the byte in front of `data`, so a pair split
// between two blocks is not counted twice: an LF at the start counts 0 after a CR and 1 after
// anything else.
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

// Must follow the same rule as countLineEnds, because insertBuffer adds and subtracts the results
// of both.
bool EditBuffer::isLineEndAt(TextOffset p) const {
  if (p >= textLength) {
    return false;
  }
  const uint8_t c = charAt(p);
  return c == CR || (c == LF && (p == 0 || charAt(p - 1) != CR));
}

// Joins the two runs of text, [0, cursorOffset) and the rest starting gapLength bytes further on,
// leaving the gap out.
std::string EditBuffer::text() const {
  std::string result;
  result.reserve(textLength);
  result.append(reinterpret_cast<const char*>(buffer), cursorOffset);
  result.append(reinterpret_cast<const char*>(buffer) + cursorOffset + gapLength,
                static_cast<size_t>(textLength - cursorOffset));
  return result;
}

// Gives a view straight into the buffer when the range lies on one side of the gap, and copies
// into `scratch` when it crosses. The view therefore lasts no longer than the next edit, gap move
// or change to `scratch`. Ends past the text are clamped, and a reversed range comes out empty.
std::string_view EditBuffer::textRange(TextOffset from, TextOffset to, std::string& scratch) const {
  to = std::min(to, textLength);
  from = std::min(from, to);
  const auto* data = reinterpret_cast<const char*>(buffer);
  if (to <= cursorOffset) {
    return {data + from, to - from};
  }
  if (from >= cursorOffset) {
    return {data + from + gapLength, to - from};
  }
  scratch.assign(data + from, cursorOffset - from);
  scratch.append(data + cursorOffset + gapLength, to - cursorOffset);
  return scratch;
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

TextOffset EditBuffer::lineEnd(TextOffset p) const {
  // The runs either side of the gap, searched a block at a time.
  for (int side = 0; side < 2; ++side) {
    // Offsets before the cursor index `buffer` directly; later ones need gapLength added. Shifting
    // `data` instead lets both sides use the same `p`.
    const TextOffset end = side == 0 ? cursorOffset : textLength;
    const uint8_t* data = side == 0 ? buffer : buffer + gapLength;
    while (p < end) {
      const size_t n = std::min<size_t>(end - p, SearchBlock);
      const auto* at = static_cast<const uint8_t*>(std::memchr(data + p, LF, n));
      const size_t upTo = at != nullptr ? static_cast<size_t>(at - (data + p)) : n;
      // A CR matters only if it comes before the LF just found, so the second search stops there.
      // Searching by block also keeps a text without any CR from being scanned to its end for each
      // line. For a CR-LF pair the result is the CR.
      const auto* cr = static_cast<const uint8_t*>(std::memchr(data + p, CR, upTo));
      if (cr != nullptr) {
        at = cr;
      }
      if (at != nullptr) {
        return static_cast<TextOffset>(at - data);
      }
      p += static_cast<TextOffset>(n);
    }
  }
  return textLength;
}

// The mirror of lineEnd: it searches backwards, first the run after the gap and then the one
// before it. Nothing found means the first line, which starts at 0.
TextOffset EditBuffer::lineStart(TextOffset p) const {
  p = std::min(p, textLength);
  for (int side = 0; side < 2; ++side) {
    const TextOffset begin = side == 0 ? cursorOffset : 0;
    const uint8_t* data = side == 0 ? buffer + gapLength : buffer;
    while (p > begin) {
      const size_t n = std::min<size_t>(p - begin, SearchBlock);
      const uint8_t* from = data + p - n;
      const auto* at = static_cast<const uint8_t*>(memrchr(from, LF, n));
      const size_t past = at != nullptr ? static_cast<size_t>(at - from) + 1 : 0;
      // Only a CR behind the last LF in the block can be nearer to p, so the search starts just
      // past that LF.
      const auto* cr = static_cast<const uint8_t*>(memrchr(from + past, CR, n - past));
      if (cr != nullptr) {
        at = cr;
      }
      if (at != nullptr) {
        return static_cast<TextOffset>(at - data) + 1;
      }
      // The block held no line end; p moves to its front, and after the first side p has come down
      // to cursorOffset, where the second side takes over.
      p -= static_cast<TextOffset>(n);
    }
  }
  return 0;
}

TextOffset EditBuffer::nextChar(TextOffset p) const {
  if (p >= textLength) {
    return textLength;
  }
  const uint8_t c = charAt(p);
  // A CR-LF pair is crossed in one step, so moving the cursor by characters does not stop inside
  // it.
  if (c == CR && p + 1 < textLength && charAt(p + 1) == LF) {
    return p + 2;
  }
  // A control stands alone; printable ASCII does too unless marks follow it.
  if (c < 0x80 && (!isPlainAscii(c) || p + 1 >= textLength || charAt(p + 1) < 0x80)) {
    return p + 1;
  }
  std::string scratch;
  const std::string_view run =
      textRange(p, std::min<TextOffset>(textLength, p + ClusterWindow), scratch);
  // The window may cut a long cluster, and at least one byte is taken so that loops over nextChar
  // make progress.
  return p + static_cast<TextOffset>(std::max<size_t>(text::clusterAt(run, 0).bytes, 1));
}

TextOffset EditBuffer::prevChar(TextOffset p) const {
  p = std::min(p, textLength);
  // With at most one byte in front the answer is 0, which also makes reading p - 2 below valid.
  if (p <= 1) {
    return 0;
  }
  const uint8_t c = charAt(p - 1);
  if (c == LF && charAt(p - 2) == CR) {
    return p - 2;
  }
  if (c < 0x80) {
    return p - 1; // a byte below 0x80 starts a cluster of its own
  }
  std::string scratch;
  // Going backwards, a cluster's start cannot be told from its last byte, so the boundary rule
  // gets a run of earlier text ending at p.
  const TextOffset from = p > LookBehind ? p - LookBehind : 0;
  const std::string_view run = textRange(from, p, scratch);
  return from + static_cast<TextOffset>(text::previousBoundary(run, run.size()));
}

char32_t EditBuffer::codePointAt(TextOffset p) const {
  if (p >= textLength) {
    return 0;
  }
  const uint8_t b = charAt(p);
  if (b < 0x80) {
    return b;
  }
  // The bytes are gathered one at a time because the sequence may straddle the gap.
  char bytes[4];
  size_t n = 0;
  for (; n < 4 && p + n < textLength; ++n) {
    bytes[n] = static_cast<char>(charAt(static_cast<TextOffset>(p + n)));
  }
  char32_t cp = 0;
  // A byte that does not start valid UTF-8 is read as its cp437 character, so cp437 text and stray
  // bytes still have a code point for the word tests.
  if (text::decodeUtf8(std::string_view(bytes, n), 0, cp) == 0) {
    return cp437ToUnicode(b);
  }
  return cp;
}

char32_t EditBuffer::codePointBefore(TextOffset p) const {
  p = std::min(p, textLength);
  if (p == 0) {
    return 0;
  }
  TextOffset q = p - 1;
  // Steps back over continuation bytes (10xxxxxx) to a possible lead byte, looking at 4 bytes at
  // most, the longest UTF-8 sequence.
  while (q > 0 && p - q < 4 && (charAt(q) & 0xC0) == 0x80) {
    --q;
  }
  char32_t cp = 0;
  char bytes[4];
  const size_t n = p - q;
  for (size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<char>(charAt(static_cast<TextOffset>(q + i)));
  }
  // The sequence has to end exactly at p. If it decodes to fewer bytes, the last byte belongs to
  // no character and is read as cp437 by itself.
  if (text::decodeUtf8(std::string_view(bytes, n), 0, cp) == n) {
    return cp;
  }
  return cp437ToUnicode(charAt(p - 1));
}

bool EditBuffer::isWordAt(TextOffset p) const {
  return p < textLength && text::isWordCodePoint(codePointAt(p));
}

TextOffset EditBuffer::nextWord(TextOffset p) const {
  // Leaves the current word, then skips what separates it from the next: in "foo  bar" offset 1
  // goes to 5, the "b".
  while (p < textLength && isWordAt(p)) {
    p = nextChar(p);
  }
  while (p < textLength && !isWordAt(p)) {
    p = nextChar(p);
  }
  return p;
}

TextOffset EditBuffer::prevWord(TextOffset p) const {
  p = std::min(p, textLength);
  // Skips separators first and then the word before them, so in "foo  bar" offset 5 goes to 0. The
  // tests look at the character before p, as p is a boundary between characters.
  while (p > 0 && !isWordAt(prevChar(p))) {
    p = prevChar(p);
  }
  while (p > 0 && isWordAt(prevChar(p))) {
    p = prevChar(p);
  }
  return p;
}

// `s` has to be the start of a line, since tab stops are counted from column 0 there.
int EditBuffer::columnOf(TextOffset s, TextOffset p) const {
  std::string scratch;
  const std::string_view line = textRange(s, p, scratch);
  int column = 0;
  for (size_t i = 0; i < line.size();) {
    const size_t run = plainRun(line, i);
    column += static_cast<int>(run);
    i += run;
    if (i < line.size()) {
      i += stepColumn(line, i, column);
    }
  }
  return column;
}

// The inverse of columnOf. A line that ends before column c gives its end, so the cursor is not
// carried into the next line.
TextOffset EditBuffer::offsetOfColumn(TextOffset s, int c) const {
  std::string scratch;
  const std::string_view line = textRange(s, lineEnd(s), scratch);
  int column = 0;
  size_t i = 0;
  while (i < line.size()) {
    const size_t run = plainRun(line, i);
    // Inside a plain run one column is one byte, so the offset follows by addition: with column 8,
    // c 13 and a run of 16, it is i + 5. `column` never exceeds c here, so the difference is not
    // negative.
    if (run >= static_cast<size_t>(c - column)) {
      return s + static_cast<TextOffset>(i) + static_cast<TextOffset>(c - column);
    }
    column += static_cast<int>(run);
    i += run;
    if (i == line.size()) {
      break;
    }
    int next = column;
    const size_t n = stepColumn(line, i, next);
    if (next > c) {
      break; // c lies inside this tab or wide cluster: stay before it
    }
    column = next;
    i += n;
    if (column == c) {
      break;
    }
  }
  return s + static_cast<TextOffset>(i);
}

// Carries the display column over, not the byte distance, so the cursor stays visually in line
// across tabs and wide characters. The column is taken from p on each call; after a short line the
// earlier, larger column is not restored.
TextOffset EditBuffer::lineMove(TextOffset p, int n) const {
  const TextOffset start = lineStart(p);
  const int column = columnOf(start, p);
  TextOffset line = start;
  for (; n > 0; --n) {
    line = nextLine(line);
  }
  for (; n < 0; ++n) {
    line = prevLine(line);
  }
  // If the walk ends on the line it began on, p is returned unchanged.
  return line == start ? p : offsetOfColumn(line, column);
}

// Needs drawOffset to be the start of the cursor's line already. It measures from there to the
// cursor, counting columns and characters apart: a wide character adds one character but as many
// columns as its width.
void EditBuffer::placeCursorColumn() {
  std::string scratch;
  const std::string_view line = textRange(drawOffset, cursorOffset, scratch);
  int column = 0;
  int characters = 0;
  for (size_t i = 0; i < line.size();) {
    const size_t run = plainRun(line, i);
    column += static_cast<int>(run);
    characters += static_cast<int>(run);
    i += run;
    if (i < line.size()) {
      i += stepColumn(line, i, column);
      ++characters;
    }
  }
  cursorPosition.x = column;
  cursorCharacters = characters;
  // The horizontal limit only widens here; setTextLength is what measures it afresh.
  limit.x = std::max(limit.x, column + 1);
}

// --- Editing -----------------------------------------------------------------

void EditBuffer::setTextLength(TextOffset n) {
  // The caller must have put the n bytes at the end of the buffer. With the cursor at 0 the whole
  // gap lies in front of them: a buffer of 100 and n = 30 give a gap of 70 and text from index 70.
  n = std::min(n, bufferSize);
  textLength = n;
  gapLength = bufferSize - n;
  selectionStart = selectionEnd = cursorOffset = 0;
  cursorPosition = {};
  cursorCharacters = 0;
  scrollOffset = {};
  drawLine = 0;
  drawOffset = 0;
  lineBreak = LineBreak::Lf;
  utf8Text = true;
  // One pass over the text: its lines, its widest line and its encoding.
  int lines = 0;
  int widest = 0;
  if (buffer != nullptr) {
    const std::string_view data(reinterpret_cast<const char*>(buffer) + gapLength, n);
    bool breakSeen = false;
    int column = 0;
    uint8_t before = 0;
    for (size_t i = 0; i < n;) {
      const auto c = static_cast<uint8_t>(data[i]);
      if (c == CR || c == LF) {
        if (!breakSeen) {
          breakSeen = true;
          // The first line end decides the style that newLine will insert; later, differing ones
          // are left as they are and do not change it.
          lineBreak = c == LF                              ? LineBreak::Lf
                      : (i + 1 < n && data[i + 1] == '\n') ? LineBreak::CrLf
                                                           : LineBreak::Cr;
        }
        // The LF of a CR-LF pair adds nothing, in keeping with countLineEnds.
        lines += (c == CR || before != CR) ? 1 : 0;
        widest = std::max(widest, column);
        column = 0;
        before = c;
        ++i;
        continue;
      }
      before = c;
      if (c >= 0x80 && utf8Text) {
        char32_t cp;
        // One undecodable byte makes the whole text cp437, and the test is not repeated after
        // that.
        if (text::decodeUtf8(data, i, cp) == 0) {
          utf8Text = false;
        }
      }
      // A cluster holds only valid UTF-8 past its first code point.
      const size_t run = plainRun(data, i);
      column += static_cast<int>(run);
      i += run > 0 ? run : stepColumn(data, i, column);
    }
    widest = std::max(widest, column);
  }
  // Text after the last line end is a line too, even when empty, so no text at all counts as 1
  // line.
  limit = {std::max(MaxLineWidth, widest + 1), lines + 1};
  deletedCount = insertedCount = 0;
  modified = false;
  update(UpdateView);
}

// Replaces the selection with `length` bytes from `source`; a length of 0 just deletes. For undo,
// the removed bytes are kept at the far end of the gap, right in front of the text after the
// cursor, and deletedCount says how many there are, while insertedCount counts the bytes before
// the cursor that undo would take out. On failure it returns false with the text unchanged.
bool EditBuffer::insertBuffer(const uint8_t* source, size_t sourceIndex, TextOffset length,
                              bool allowUndo, bool selectText) {
  selecting = false;
  const TextOffset s = selectionEnd - selectionStart;
  if (s == 0 && length == 0) {
    return true;
  }
  // `d` is how much of the selection must be added to the kept bytes. With the cursor in front,
  // that is all of it. With the cursor behind, the last insertedCount bytes were inserted since
  // the last cursor move and need no keeping: deleting 5 bytes with 2 of them new gives d = 3, and
  // backspacing over 1 new byte gives d = 0.
  TextOffset d = 0;
  if (allowUndo) {
    if (cursorOffset == selectionStart) {
      d = s;
    } else if (s > insertedCount) {
      d = s - insertedCount;
    }
  }
  // The text and the kept deletions after the change share the buffer, so both count towards its
  // size.
  const uint64_t newSize = uint64_t{textLength} + deletedCount - s + d + length;
  const uint8_t* from = length > 0 ? source + sourceIndex : nullptr;
  std::vector<uint8_t> held;
  // Without growth no bytes are held apart; the memmove below then copes with a source inside this
  // same buffer, as undo uses.
  if (newSize > uint64_t{textLength} + deletedCount) {
    if (newSize > std::numeric_limits<TextOffset>::max() / 2) {
      editorPrompt(OutOfMemoryPrompt, nullptr);
      return false;
    }
    // A growing buffer may move, and so may the other buffers of its heap: keep
    // the source bytes apart while it does.
    held.assign(from, from + length);
    from = held.data();
    if (!resizeBuffer(static_cast<TextOffset>(newSize))) {
      editorPrompt(OutOfMemoryPrompt, nullptr);
      return false;
    }
  }

  // Lines the change takes out, and whether the byte after the selection ends a
  // line only because of what lies before it (a line feed after a carriage return).
  const int linesRemoved = [&] {
    int lines = 0;
    // This must run before the gap swallows the selection, while offsets still refer to the old
    // text.
    for (TextOffset q = selectionStart; q < selectionEnd; ++q) {
      lines += isLineEndAt(q) ? 1 : 0;
    }
    return lines;
  }();
  // If a selected CR is deleted in front of an LF, linesRemoved is 1, the LF counts 0 before and 1
  // after, and the number of lines rightly stays the same.
  const int junctionBefore = isLineEndAt(selectionEnd) ? 1 : 0;

  // Here the selection lies in front of the gap, so its bytes have to be saved before the new text
  // overwrites them. They go in front of those already kept, which preserves text order. With the
  // cursor at the start no copy is needed: widening the gap by `s` leaves the selection right
  // behind the kept bytes.
  if (cursorOffset == selectionEnd) {
    if (allowUndo) {
      if (d > 0) {
        std::memmove(buffer + cursorOffset + gapLength - deletedCount - d, buffer + selectionStart,
                     static_cast<size_t>(d));
      }
      // The s - d bytes not kept were insertions that are now gone, so undo must not take them out
      // again.
      insertedCount -= s - d;
    }
    cursorOffset = selectionStart;
    cursorPosition.y -= linesRemoved;
  }
  // Lines removed above the window pull the view up with them, but no higher than the cursor's
  // line.
  if (scrollOffset.y > cursorPosition.y) {
    scrollOffset.y = std::max(cursorPosition.y, scrollOffset.y - linesRemoved);
  }

  if (length > 0) {
    std::memmove(buffer + cursorOffset, from, length);
  }
  // Counted after the copy with the byte in front, so an LF inserted behind a CR adds no line.
  const uint8_t before = cursorOffset > 0 ? buffer[cursorOffset - 1] : 0;
  const int linesAdded = countLineEnds(buffer + cursorOffset, length, before);
  cursorOffset += length;
  // The text and the gap change by opposite amounts, so their sum stays the buffer's size.
  textLength = textLength + length - s;
  gapLength = gapLength + s - length;
  cursorPosition.y += linesAdded;
  drawLine = cursorPosition.y;
  // lineStart reads through the gap, so cursorOffset, textLength and gapLength have to be up to
  // date first.
  drawOffset = lineStart(cursorOffset);
  placeCursorColumn();

  // With selectText, selectionStart stays put and the new bytes end up selected; otherwise the
  // selection closes at the cursor.
  if (!selectText) {
    selectionStart = cursorOffset;
  }
  selectionEnd = cursorOffset;
  if (allowUndo) {
    deletedCount += d;
    insertedCount += length;
  }
  const int junctionAfter = isLineEndAt(cursorOffset) ? 1 : 0;
  const int lineChange = linesAdded - linesRemoved + junctionAfter - junctionBefore;
  limit.y += lineChange;
  // When the text gets shorter the view may reach past its end; it is pulled back, but not below
  // 0.
  scrollOffset.y = std::max(0, std::min(scrollOffset.y, limit.y - viewSize().y));
  if (!isClipboard()) {
    modified = true;
  }
  // Asks for room for the text and the kept deletions, which undo still needs.
  resizeBuffer(textLength + deletedCount);
  // lineChange is tested as well because a letter put between CR and LF adds and removes no line
  // end itself, yet turns the pair into two.
  update(linesAdded == 0 && linesRemoved == 0 && lineChange == 0 ? UpdateLine : UpdateView);
  return true;
}

bool EditBuffer::insertText(std::string_view text, bool selectText) {
  if (text.size() > std::numeric_limits<TextOffset>::max() / 2) {
    editorPrompt(OutOfMemoryPrompt, nullptr);
    return false;
  }
  return insertBuffer(reinterpret_cast<const uint8_t*>(text.data()), 0,
                      static_cast<TextOffset>(text.size()), undoAllowed, selectText);
}

bool EditBuffer::insertFrom(const EditBuffer& other, bool selectText) {
  const TextOffset length = other.selectionEnd - other.selectionStart;
  // With the same encoding the bytes go over directly, from whichever side of the gap the other
  // selection lies on.
  if (other.utf8Text == utf8Text || length == 0) {
    return insertBuffer(other.buffer, other.selectionIndex(), length, undoAllowed, selectText);
  }
  // Between a UTF-8 and a cp437 text the characters go over as they are shown,
  // so neither text gets bytes of the other's encoding.
  const std::string_view from(reinterpret_cast<const char*>(other.buffer) + other.selectionIndex(),
                              length);
  std::string converted;
  if (utf8Text) {
    for (size_t p = 0; p < from.size();) {
      char32_t cp;
      const size_t l = text::decodeUtf8(from, p, cp);
      // Bytes of the other text that are not UTF-8 are taken as cp437 characters, while valid
      // sequences are copied as they stand.
      if (l == 0) {
        text::appendUtf8(converted, cp437ToUnicode(static_cast<uint8_t>(from[p])));
        ++p;
      } else {
        converted.append(from.substr(p, l));
        p += l;
      }
    }
  } else if (!toTextEncoding(from, converted)) {
    return false; // a character cp437 lacks: refused, as when typed
  }
  return insertText(converted, selectText);
}

void EditBuffer::deleteRange(TextOffset from, TextOffset to, bool selectionFirst) {
  // With selectionFirst an existing selection is deleted in place of the range; otherwise the
  // range replaces the selection.
  if (hasSelection() && selectionFirst) {
    deleteSelection();
    return;
  }
  // The part after the cursor first, then the part before it, so that both end
  // up in the kept deletions for undo.
  setSelection(cursorOffset, std::max(to, cursorOffset), true);
  deleteSelection();
  // Neither setSelection call moves the cursor, which matters because a move would discard the
  // kept deletions. `from` is still valid after the first deletion, since that took out nothing
  // before the cursor.
  setSelection(std::min(from, cursorOffset), cursorOffset, false);
  deleteSelection();
}

// The cursor sits at one end of the selection and the gap sits at the cursor, so moving the cursor
// means moving the bytes between its old and new place across the gap. Ends are clamped to the
// text and may come in either order.
void EditBuffer::setSelection(TextOffset newStart, TextOffset newEnd, bool cursorAtStart) {
  newStart = std::min(newStart, textLength);
  newEnd = std::min(newEnd, textLength);
  if (newStart > newEnd) {
    std::swap(newStart, newEnd);
  }
  const TextOffset p = cursorAtStart ? newStart : newEnd;
  uint8_t flags = UpdateCursor;
  const bool changed = newStart != selectionStart || newEnd != selectionEnd;
  // A full redraw is needed when a highlight appears, changes or goes away; a plain cursor move
  // asks for less. This has to be settled while the old selection is still stored.
  if (changed && (newStart != newEnd || hasSelection())) {
    flags = UpdateView;
  }
  if (p != cursorOffset) {
    if (p > cursorOffset) {
      const size_t n = p - cursorOffset;
      const uint8_t before = cursorOffset > 0 ? buffer[cursorOffset - 1] : 0;
      // The lines are counted before the memmove, which may overwrite its source when more bytes
      // move than the gap holds.
      cursorPosition.y += countLineEnds(buffer + cursorOffset + gapLength, n, before);
      std::memmove(buffer + cursorOffset, buffer + cursorOffset + gapLength, n);
    } else {
      const size_t n = cursorOffset - p;
      const uint8_t before = p > 0 ? buffer[p - 1] : 0;
      cursorPosition.y -= countLineEnds(buffer + p, n, before);
      // Moving back, the bytes between p and the cursor go to the end of the gap, over whatever
      // was kept there.
      std::memmove(buffer + p + gapLength, buffer + p, n);
    }
    cursorOffset = p;
    drawLine = cursorPosition.y;
    drawOffset = lineStart(p);
    placeCursorColumn();
    // The kept deletions lay at the old cursor, so moving ends the undo step; edits made without
    // moving in between are undone together.
    deletedCount = insertedCount = 0;
    resizeBuffer(textLength);
  }
  selectionStart = newStart;
  selectionEnd = newEnd;
  update(flags);
}

void EditBuffer::moveCursor(TextOffset p, uint8_t selectMode) {
  TextOffset anchor = p;
  if ((selectMode & ExtendSelection) != 0) {
    // The anchor is the end of the selection away from the cursor, so extending can shrink the
    // selection or turn it round past the anchor. Without ExtendSelection anchor equals p and the
    // selection becomes empty.
    anchor = cursorOffset == selectionStart ? selectionEnd : selectionStart;
  }
  if (p < anchor) {
    if ((selectMode & SelectLines) != 0) {
      // The end nearer the text's start and the end nearer its finish are widened in opposite
      // directions, so the selection covers whole lines on both sides.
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
  // Selects what was inserted without moving the cursor, so the kept bytes are still in the gap.
  // After typing "xy" over "abc", insertedCount is 2 and deletedCount 3: "xy" is selected and
  // "abc" takes its place, selected.
  setSelection(cursorOffset - insertedCount, cursorOffset, false);
  const TextOffset length = deletedCount;
  const size_t index = static_cast<size_t>(cursorOffset) + gapLength - length;
  // Cleared once `length` and `index` have been taken. The insertion runs with allowUndo false, so
  // the counts stay 0 and a second undo does nothing.
  deletedCount = insertedCount = 0;
  insertBuffer(buffer, index, length, false, true);
}

void EditBuffer::newLine() {
  const TextOffset start = lineStart(cursorOffset);
  // The indent is read before the insertion moves the cursor to a new line. It stops at the
  // selection's start, as later blanks are about to be replaced; if the selection began on an
  // earlier line, no indent is copied.
  const TextOffset end = std::min(cursorOffset, selectionStart);
  std::string indent;
  for (TextOffset i = start; i < end && (charAt(i) == ' ' || charAt(i) == Tab); ++i) {
    indent.push_back(static_cast<char>(charAt(i)));
  }
  if (insertText(lineBreakText(), false) && autoIndent) {
    insertText(indent, false);
  }
}

bool EditBuffer::toTextEncoding(std::string_view text, std::string& out) const {
  // A cp437 text takes input that is not valid UTF-8 as bytes already in its own encoding. After a
  // false result `out` may hold a converted part and must not be used.
  if (utf8Text || !text::isValidUtf8(text)) {
    out.assign(text);
    return true;
  }
  out.clear();
  for (size_t p = 0; p < text.size();) {
    char32_t cp;
    const size_t l = text::decodeUtf8(text, p, cp);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      const int b = text::cp437ByteOf(cp);
      if (b < 0) {
        return false;
      }
      out += static_cast<char>(b);
    }
    p += l;
  }
  return true;
}

bool EditBuffer::typeCodePoint(char32_t cp, bool centre) {
  std::string bytes;
  // A tab is the same byte in both encodings, so it skips the cp437 lookup.
  if (cp == Tab || utf8Text) {
    text::appendUtf8(bytes, cp);
  } else {
    const int b = text::cp437ByteOf(cp);
    if (b < 0) {
      return false; // this text's bytes are cp437, and cp437 has no such character
    }
    bytes += static_cast<char>(b);
  }
  lock();
  // Overwriting selects the next character so that the insertion replaces it. At a line end
  // nothing is selected, so typing lengthens the line instead of joining it with the next; an
  // existing selection is replaced as usual.
  if (overwrite && !hasSelection() && cursorOffset != lineEnd(cursorOffset)) {
    setSelection(cursorOffset, nextChar(cursorOffset), true);
  }
  const bool typed = insertText(bytes, false);
  trackCursor(centre);
  unlock();
  return typed;
}

bool EditBuffer::typeCharacter(uint8_t ch, bool centre) {
  // The tab is kept out of the cp437 conversion, so it is typed as a tab whatever that table gives
  // for byte 9.
  return typeCodePoint(ch == Tab ? char32_t{Tab} : cp437ToUnicode(ch), centre);
}

// The lock gathers the updates of the whole command into one. Returns false for a command it does
// not handle, leaving text and scroll position alone.
bool EditBuffer::runCommand(uint16_t command, uint8_t selectMode, bool centre) {
  const int height = viewSize().y;
  const TextOffset p = cursorOffset;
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
  // A page is one line less than the view, so one line stays in sight: a height of 20 moves 19
  // lines.
  case PageUpCmd: moveCursor(lineMove(p, -(height - 1)), selectMode); break;
  case PageDownCmd: moveCursor(lineMove(p, height - 1), selectMode); break;
  case TextStartCmd: moveCursor(0, selectMode); break;
  case TextEndCmd: moveCursor(textLength, selectMode); break;
  case NewLineCmd: newLine(); break;
  // Backspace and delete remove a selection if there is one, while the word and line deletions
  // pass false and work from the cursor regardless.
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
  // The lock taken above must be released on this path too, or later updates would be held back.
  default: unlock(); return false;
  }
  trackCursor(centre);
  unlock();
  return true;
}

// --- Search ------------------------------------------------------------------

namespace {

// The needle as the text is compared with it: folded unless case matters.
// Unicode folding in UTF-8 text; in cp437 text only ASCII letters have case.
std::string searchKey(std::string_view needle, bool matchCase, bool utf8Text) {
  if (matchCase) {
    return std::string(needle);
  }
  if (utf8Text) {
    return text::foldCase(needle);
  }
  std::string key(needle);
  for (char& c : key) {
    c = static_cast<char>(lower(static_cast<uint8_t>(c)));
  }
  return key;
}

// The length of an exact match of `want` at hay[i], 0 if none; `i` first
// moves on to the next place `want`'s first byte is (hay's end if none).
size_t exactMatchAt(std::string_view hay, size_t& i, std::string_view want) {
  // `want` must not be empty, which findFrom checks. Moving `i` by reference lets its loop skip
  // straight to the next candidate.
  const auto first = static_cast<uint8_t>(want[0]);
  if (static_cast<uint8_t>(hay[i]) != first) {
    const void* next = std::memchr(hay.data() + i, first, hay.size() - i);
    if (next == nullptr) {
      i = hay.size();
      return 0;
    }
    i = static_cast<size_t>(static_cast<const char*>(next) - hay.data());
  }
  // Near the end compare sees fewer bytes than `want` has, so a cut-off match is unequal.
  return hay.compare(i, want.size(), want) == 0 ? want.size() : 0;
}

// The length of a match of the ASCII-lowered `want` at hay[i], 0 if none.
size_t loweredMatchAt(std::string_view hay, size_t i, std::string_view want) {
  if (lower(static_cast<uint8_t>(hay[i])) != static_cast<uint8_t>(want[0]) ||
      i + want.size() > hay.size()) {
    return 0;
  }
  for (size_t k = 1; k < want.size(); ++k) {
    if (lower(static_cast<uint8_t>(hay[i + k])) != static_cast<uint8_t>(want[k])) {
      return 0;
    }
  }
  return want.size();
}

// The length of a match of the Unicode-folded `want` at hay[i], 0 if none.
size_t foldedMatchAt(std::string_view hay, size_t i, std::string_view want) {
  // Only the folded first byte, its capital, or a byte that starts a
  // non-ASCII character (which may fold to anything) can start a match.
  const auto b = static_cast<uint8_t>(hay[i]);
  // Continuation bytes cannot start a match. Other non-ASCII bytes go on to the full comparison
  // because some fold to ASCII: the Kelvin sign folds to "k".
  if (b < 0x80 ? lower(b) != static_cast<uint8_t>(want[0]) : (b & 0xC0) == 0x80) {
    return 0;
  }
  return matchFolded(hay, i, want);
}

} // namespace

bool EditBuffer::isWholeMatch(TextOffset start, TextOffset end, uint16_t flags) const {
  // A match is whole clusters (an "e" is not found in an e with a mark on it)
  // and, for whole words, no part of a longer word.
  if (utf8Text && (!isGraphemeBreak(codePointBefore(start), codePointAt(start)) ||
                   !isGraphemeBreak(codePointBefore(end), codePointAt(end)))) {
    return false;
  }
  // For whole words the characters just outside the match decide: "cat" is refused in "concat"
  // because of the "n" before it and in "cats" because of the "s" after it.
  return (flags & WholeWords) == 0 ||
         !((start > 0 && text::isWordCodePoint(codePointBefore(start))) || isWordAt(end));
}

bool EditBuffer::findFrom(TextOffset from, std::string_view needle, uint16_t flags, TextOffset& at,
                          TextOffset& length) const {
  // From the cursor on, the text is contiguous after the gap.
  if (from < cursorOffset || needle.empty()) {
    return false;
  }
  const std::string_view hay(reinterpret_cast<const char*>(buffer) + gapLength + from,
                             textLength - from);
  const bool matchCase = (flags & MatchCase) != 0;
  const std::string want = searchKey(needle, matchCase, utf8Text);
  if (want.empty()) {
    return false;
  }
  for (size_t i = 0; i < hay.size(); ++i) {
    // The match length may differ from the needle's, as folded characters can take another number
    // of bytes in the text. A rejected match is retried one byte later, so overlapping candidates
    // are not missed.
    const size_t n = matchCase  ? exactMatchAt(hay, i, want)
                     : utf8Text ? foldedMatchAt(hay, i, want)
                                : loweredMatchAt(hay, i, want);
    if (n == 0) {
      continue;
    }
    const auto start = static_cast<TextOffset>(from + i);
    const auto end = static_cast<TextOffset>(start + n);
    if (isWholeMatch(start, end, flags)) {
      at = start;
      length = static_cast<TextOffset>(n);
      return true;
    }
  }
  return false;
}

bool EditBuffer::search(std::string_view what, uint16_t flags) {
  std::string needle;
  if (what.empty() || !toTextEncoding(what, needle)) {
    return false; // a cp437 text holds no character cp437 lacks
  }
  TextOffset at = 0;
  TextOffset length = 0;
  if (!findFrom(cursorOffset, needle, flags, at, length)) {
    return false;
  }
  lock();
  // The cursor goes to the end of the match, so repeating the search carries on behind it.
  setSelection(at, at + length, false);
  // Judged at the new cursor position: a match whose row is out of view is centred, one already on
  // screen scrolls no more than needed.
  trackCursor(!cursorVisible());
  unlock();
  return true;
}

void EditBuffer::find() {
  FindRecord record;
  record.setFindText(findText);
  record.setOptionWord(editorFlags);
  if (editorPrompt(FindPrompt, &record) != AnswerCancel) {
    findText = record.findText();
    // ReplaceMode is kept in editorFlags so that a later searchAgain repeats a find as a find and
    // a replacement as a replacement.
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
      // A replace-all runs until nothing more is found, so that end is not announced.
      if ((editorFlags & (ReplaceEvery | ReplaceMode)) != (ReplaceEvery | ReplaceMode)) {
        editorPrompt(NotFoundPrompt, nullptr);
      }
    } else if ((editorFlags & ReplaceMode) != 0) {
      answer = AnswerYes;
      // An answer other than yes or cancel leaves the match alone; with ReplaceEvery the loop goes
      // on from behind it.
      if ((editorFlags & ConfirmReplace) != 0) {
        Point where = cursorOnScreen();
        answer = editorPrompt(ConfirmReplacePrompt, &where);
      }
      std::string replacement;
      if (answer == AnswerYes && !toTextEncoding(replaceText, replacement)) {
        answer = AnswerCancel; // cp437 text cannot take the replacement
      }
      if (answer == AnswerYes) {
        lock();
        // The match is still selected, so this replaces it and leaves the cursor behind the new
        // text. The next search starts there, which keeps replacing "a" with "aa" from finding its
        // own output.
        const bool replaced = insertText(replacement, false);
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
  // The lower bound is applied last, so a text smaller than the view gives 0: a limit of 10 and a
  // size of 25 make -15, then 0.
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
    // Scrolls by the least that brings the cursor into view: with a width of 80, an offset of 0
    // and column 90 the result is max(11, 0) = 11. A cursor already in view leaves the offset
    // unchanged.
    scrollTo(std::max(cursorPosition.x - size.x + 1, std::min(scrollOffset.x, cursorPosition.x)),
             std::max(cursorPosition.y - size.y + 1, std::min(scrollOffset.y, cursorPosition.y)));
  }
}

bool EditBuffer::cursorVisible() const {
  // Looks at rows alone; the horizontal position plays no part.
  return cursorPosition.y >= scrollOffset.y && cursorPosition.y < scrollOffset.y + viewSize().y;
}

void EditBuffer::unlock() {
  if (lockCount > 0) {
    --lockCount;
    if (lockCount == 0) {
      // Adds no flag of its own but lets through what gathered while locked. Nested locks deliver
      // it at the outermost unlock.
      update(0);
    }
  }
}

void EditBuffer::update(uint8_t flags) {
  updateFlags = static_cast<uint8_t>(updateFlags | flags);
  if (lockCount == 0 && updateFlags != 0) {
    const uint8_t pending = updateFlags;
    // Cleared before performUpdate runs, so flags raised during it are not wiped out afterwards.
    updateFlags = 0;
    performUpdate(pending);
  }
}

} // namespace qv
