/*
 * Reads a cell back as a cp437 byte, and repairs rows in which half of a two-column glyph has been
 * lost.
 */
#include <quillview/devices/host/Cell.h>

#include <quillview/devices/host/TextRule.h>

namespace qv {

uint8_t cellCharacter(Cell cell) {
  if ((cell & (CellClusterFlag | CellWide | CellContinuation)) != 0) {
    return 0;
  }
  const Cell glyph = cell & CellGlyphMask;
  if (glyph >= 0x20 && glyph < 0x7F) {
    return static_cast<uint8_t>(glyph);
  }
  const int b = text::cp437ByteOf(glyph);
  return b < 0 ? 0 : static_cast<uint8_t>(b);
}

bool mendWideCells(std::span<Cell> cells) {
  const size_t n = cells.size();
  bool changed = false;
  for (size_t i = 0; i < n;) {
    const Cell c = cells[i];
    if ((c & (CellWide | CellContinuation)) == 0) {
      ++i;
      continue;
    }
    if ((c & CellWide) != 0 && (c & CellContinuation) == 0 && i + 1 < n) {
      const Cell d = cells[i + 1];
      // Both halves must agree in glyph and attribute to count as one pair.
      if ((d & CellContinuation) != 0 && (d & CellGlyphMask) == (c & CellGlyphMask) &&
          (d & CellAttributeMask) == (c & CellAttributeMask)) {
        i += 2;
        continue;
      }
    }
    // Only this cell is blanked; its neighbour is examined on the next pass, so a mismatched
    // partner is judged by itself.
    cells[i] = (c & CellAttributeMask) | ' ';
    changed = true;
    ++i;
  }
  return changed;
}

} // namespace qv
