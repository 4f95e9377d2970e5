// Building one line of screen cells (host/Cell.h) before it is written.
//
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

#include <quillview/devices/host/Cell.h>
#include <quillview/devices/host/ScreenLimits.h>

namespace qv {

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
