// Building one line of screen cells before it is written.
//
// A cell is 32 bits:
//   bits 0-20   a Unicode scalar value, or, with bit 21 set, the index of a
//               multi-code-point cluster interned by the text rule (TextRule.h)
//   bit 21      CellClusterFlag
//   bit 22      CellWide: the left half (lead) of a two-column cluster
//   bit 23      CellContinuation: the right half of a two-column cluster; its
//               glyph bits repeat the lead's
//   bits 24-31  the attribute
// The 8-bit writers (putBytes, putRepeated, putCell, putChar, makeCell) mean the
// code page 437 glyph of the byte; putString and putTildeString read UTF-8 by
// the text rule, two-column clusters taking two cells. A two-column cluster that
// does not fit before the end of the destination becomes a blank. The writers
// never allocate and never write past the end of the cells they are given (a
// count larger than the destination is cut).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devices/ScreenLimits.h"
#include "devices/host/CodePage437.h"

namespace qv {

using Cell = uint32_t;

constexpr Cell CellGlyphMask = 0x003FFFFF; // scalar value or cluster index with its flag
constexpr Cell CellClusterFlag = 0x00200000;
constexpr Cell CellWide = 0x00400000;
constexpr Cell CellContinuation = 0x00800000;
constexpr Cell CellCharacterMask = 0x00FFFFFF; // everything but the attribute
constexpr int CellAttributeShift = 24;

// The cell of cp437 byte `character` in `attribute`.
constexpr Cell makeCell(uint8_t character, uint8_t attribute) {
  return static_cast<Cell>(cp437ToUnicode(character)) |
         (static_cast<Cell>(attribute) << CellAttributeShift);
}
// The cell of glyph bits `glyph` (a scalar value or an interned cluster, with
// the width flags) in `attribute`.
constexpr Cell makeGlyphCell(Cell glyph, uint8_t attribute) {
  return (glyph & CellCharacterMask) | (static_cast<Cell>(attribute) << CellAttributeShift);
}
constexpr uint8_t cellAttribute(Cell cell) {
  return static_cast<uint8_t>(cell >> CellAttributeShift);
}
constexpr Cell cellGlyph(Cell cell) { return cell & CellGlyphMask; }
constexpr bool cellIsWide(Cell cell) { return (cell & CellWide) != 0; }
constexpr bool cellIsContinuation(Cell cell) { return (cell & CellContinuation) != 0; }
constexpr Cell withAttribute(Cell cell, uint8_t attribute) {
  return (cell & CellCharacterMask) | (static_cast<Cell>(attribute) << CellAttributeShift);
}
// The cp437 byte whose glyph the cell shows, for a one-column glyph that has
// one; a cluster, a two-column glyph and a glyph outside code page 437 answer 0.
uint8_t cellCharacter(Cell cell);

// `count` bytes of `source` to cells (cp437 glyphs). Attribute 0 sets only the characters.
void putBytes(std::span<Cell> dest, const void* source, uint8_t attribute, uint16_t count);
// The same cp437 cell `count` times. Character 0 sets only the attributes,
// attribute 0 only the characters.
void putRepeated(std::span<Cell> dest, uint8_t character, uint8_t attribute, uint16_t count);
// The clusters of `s` by the text rule; answers the cells written. Attribute 0
// sets only the characters.
size_t putString(std::span<Cell> dest, std::string_view s, uint8_t attribute);
// A tilde string by the text rule: each "~" switches between the low (normal)
// and high (highlight) byte of `attributePair` and is not shown.
void putTildeString(std::span<Cell> dest, std::string_view s, uint16_t attributePair);
// A tilde string of cp437 bytes (graphics): each byte one cell, each "~"
// switching attributes as in putTildeString.
void putTildeBytes(std::span<Cell> dest, std::string_view s, uint16_t attributePair);
// The shown width of a tilde string in columns, its "~" characters not counted.
uint16_t tildeLength(std::string_view s);
// Makes `cells` whole: a lead without its continuation, a continuation without
// its lead, a cell marked as both, and the halves of a pair whose attributes differ become blanks
// in their own attribute; answers whether it changed any. The output path calls it where clipping
// cuts a row.
bool mendWideCells(std::span<Cell> cells);

// One row of cells as wide as the widest screen. The members write from column
// `x`; a column outside the row writes nothing and the text is cut at the row's end.
struct DrawBuffer {
  std::array<Cell, MaxScreenWidth> cells{};

  static constexpr size_t size() { return MaxScreenWidth; }
  Cell* data() { return cells.data(); }
  const Cell* data() const { return cells.data(); }
  Cell& operator[](size_t i) { return cells[i]; }
  Cell operator[](size_t i) const { return cells[i]; }

  // The cells from column `x` to the end of the row; empty when `x` is outside it.
  std::span<Cell> from(int x) {
    if (x < 0 || static_cast<size_t>(x) >= size()) {
      return {};
    }
    return std::span<Cell>(cells).subspan(static_cast<size_t>(x));
  }

  void putBytes(int x, const void* source, uint8_t attribute, uint16_t count) {
    qv::putBytes(from(x), source, attribute, count);
  }
  void putRepeated(int x, uint8_t character, uint8_t attribute, uint16_t count) {
    qv::putRepeated(from(x), character, attribute, count);
  }
  // Text by the text rule (UTF-8, invalid bytes as cp437 glyphs). Never use it
  // for cp437 graphics: some pairs of them are valid UTF-8; use putBytes.
  void putString(int x, std::string_view s, uint8_t attribute) {
    qv::putString(from(x), s, attribute);
  }
  void putTildeString(int x, std::string_view s, uint16_t attributePair) {
    qv::putTildeString(from(x), s, attributePair);
  }
  void putTildeBytes(int x, std::string_view s, uint16_t attributePair) {
    qv::putTildeBytes(from(x), s, attributePair);
  }
  // One cp437 cell; character 0 sets only the attribute, attribute 0 only the character.
  void putCell(int x, uint8_t character, uint8_t attribute) {
    qv::putRepeated(from(x), character, attribute, 1);
  }
  // Only the attribute of one cell.
  void putAttribute(int x, uint8_t attribute) { putCell(x, 0, attribute); }
  // Only the character of one cell (a cp437 glyph).
  void putChar(int x, uint8_t character) { putCell(x, character, 0); }
};

} // namespace qv
