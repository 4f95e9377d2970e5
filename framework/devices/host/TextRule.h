// The text rule: framework strings are bytes read as UTF-8, and a byte that is
// not part of a valid UTF-8 sequence (invalid, truncated, over-long, a
// surrogate, a C0/C1 control) stands for itself, shown as its code page 437
// glyph. So cp437 resources, binary files and old cp437 text look as they
// always did, and UTF-8 text looks as the terminal shows it.
//
// A cluster is what the user sees as one character: an extended grapheme
// cluster of valid UTF-8 (base, combining marks, variation selectors, ZWJ
// sequences, flag pairs), or one byte that is not valid UTF-8. It takes one or
// two columns: a base that is East Asian Wide/Fullwidth or emoji by default,
// and a flag, take two; a variation selector never widens a narrow base.
// Widths, grapheme breaks and case folding come from libutf8proc.
//
// All offsets are byte offsets into the string; functions never read outside
// it and never split a UTF-8 sequence. Only code points of one and two columns
// are placed in cells: a cluster that would start with a zero-width code point
// (a lone combining mark) is drawn over a space; one that is only format
// characters (a lone ZWJ, a byte order mark, bidirectional controls) is drawn
// as U+FFFD, so a string can never move the terminal's cursor differently from
// the cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/devices/host/Cell.h>

namespace qv::text {

// One step over a string.
struct Cluster {
  size_t bytes = 0;  // byte length of the cluster; 0 only at the end of the string
  int width = 0;     // display columns: 1 or 2; 0 only at the end
  Cell glyph = 0;    // the cell's glyph bits (scalar or interned cluster), with CellWide when 2
  bool valid = true; // false for a byte that is not part of valid UTF-8 (shown as cp437)
};

// The cluster starting at byte `offset` (an empty cluster at or past the end).
Cluster clusterAt(std::string_view s, size_t offset);
// The byte offset after the cluster at `offset` (s.size() at most).
size_t nextBoundary(std::string_view s, size_t offset);
// The byte offset of the start of the cluster that ends at or contains
// `offset - 1`: the previous boundary (0 at least).
size_t previousBoundary(std::string_view s, size_t offset);
// The display width of `s` in columns.
int displayWidth(std::string_view s);
// The column at which the cluster containing byte `offset` starts
// (displayWidth(s) for an offset at or past the end).
int columnOfOffset(std::string_view s, size_t offset);
// The byte offset of the cluster that covers `column` (the start of a wide
// cluster for its second column); s.size() past the end, 0 for a negative column.
size_t offsetOfColumn(std::string_view s, int column);
// Whether every byte of `s` is part of valid UTF-8 (controls count as valid).
bool isValidUtf8(std::string_view s);
// Decodes one UTF-8 scalar value at `offset`: its byte length, or 0 when the
// bytes there are not valid UTF-8 (then `cp` is the byte itself).
size_t decodeUtf8(std::string_view s, size_t offset, char32_t& cp);
// Appends the UTF-8 encoding of code point `cp` (U+FFFD for a surrogate or past U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);
// The UTF-8 encoding of code point `cp`.
std::string encodeUtf8(char32_t cp);
// The code page 437 byte whose glyph is `cp` (all 256 glyphs, the control
// glyphs included), or -1 when there is none.
int cp437ByteOf(char32_t cp);
// Whether code point `cp` belongs in a word (for word moves and whole-word
// find): letters, marks, numbers and connector punctuation such as '_'.
bool isWordCodePoint(char32_t cp);
// The display width of code point `cp` alone: 0, 1 or 2.
int codePointWidth(char32_t cp);
// The cell glyph bits of one code point: scalar value plus CellWide when it takes two columns.
Cell glyphOfCodePoint(char32_t cp);
// Appends the UTF-8 text a cell shows (a continuation cell appends nothing).
void appendCellText(std::string& out, Cell cell);
// The number of code points in the cell's cluster (1 for a scalar cell).
size_t cellCodePoints(Cell cell);
// The glyph bits of the interned cluster `utf8` (valid UTF-8 of two or more
// code points), interning it on first use. When the table is full the cluster
// shows as its first code point.
Cell internCluster(std::string_view utf8, bool wide);
// Unicode case folding of `s` (for case-insensitive find). Bytes that are not
// valid UTF-8 stay as they are; ASCII letters fold as usual.
std::string foldCase(std::string_view s);
// Compares `a` and `b` after folding: < 0, 0 or > 0, by the folded bytes.
int compareFolded(std::string_view a, std::string_view b);
// Whether `needle` matches `haystack` at `offset` after folding both; answers
// the byte length of the match in `haystack`, or 0 when it does not match (an
// empty needle never matches). The match ends on a code point boundary.
size_t matchFoldedAt(std::string_view haystack, size_t offset, std::string_view needle);

} // namespace qv::text
