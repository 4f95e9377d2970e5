// A screen cell: what one column of the screen shows, in what attribute.
//
// A cell is 32 bits:
//   bits 0-20   a Unicode scalar value, or, with bit 21 set, the index of a
//               multi-code-point cluster interned by the text rule (TextRule.h)
//   bit 21      CellClusterFlag
//   bit 22      CellWide: the left half (lead) of a two-column cluster
//   bit 23      CellContinuation: the right half of a two-column cluster; its
//               glyph bits repeat the lead's
//   bits 24-31  the attribute
#pragma once

#include <cstdint>
#include <span>

#include <quillview/devices/host/CodePage437.h>

namespace qv {

using Cell = uint32_t;

constexpr Cell CellGlyphMask = 0x003FFFFF; // scalar value or cluster index with its flag
constexpr Cell CellClusterFlag = 0x00200000;
constexpr Cell CellWide = 0x00400000;
constexpr Cell CellContinuation = 0x00800000;
constexpr Cell CellCharacterMask = 0x00FFFFFF; // everything but the attribute
constexpr Cell CellAttributeMask = 0xFF000000;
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

// Makes `cells` whole: a lead without its continuation, a continuation without
// its lead, a cell marked as both, and the halves of a pair whose attributes differ become blanks
// in their own attribute; answers whether it changed any. The output path calls it where clipping
// cuts a row.
bool mendWideCells(std::span<Cell> cells);

} // namespace qv
