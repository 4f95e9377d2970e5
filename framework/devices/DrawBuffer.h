// Building one line of screen cells before it is written. A cell is 16 bits:
// the character in the low byte, the attribute in the high byte. The writers
// are straight copying loops; they never allocate and never write past the end
// of the cells they are given (a count larger than the destination is cut).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devices/ScreenLimits.h"

namespace qv {

constexpr uint16_t makeCell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}
constexpr uint8_t cellCharacter(uint16_t cell) { return static_cast<uint8_t>(cell & 0xFF); }
constexpr uint8_t cellAttribute(uint16_t cell) { return static_cast<uint8_t>(cell >> 8); }

// `count` bytes of `source` to cells. Attribute 0 sets only the characters.
void putBytes(std::span<uint16_t> dest, const void* source, uint8_t attribute, uint16_t count);
// The same cell `count` times. Character 0 sets only the attributes, attribute 0
// only the characters.
void putRepeated(std::span<uint16_t> dest, uint8_t character, uint8_t attribute, uint16_t count);
// The characters of `s`. Attribute 0 sets only the characters.
void putString(std::span<uint16_t> dest, std::string_view s, uint8_t attribute);
// A tilde string: each "~" switches between the low (normal) and high (highlight)
// byte of `attributePair` and is not shown.
void putTildeString(std::span<uint16_t> dest, std::string_view s, uint16_t attributePair);
// The shown length of a tilde string: its length less its "~" characters.
uint16_t tildeLength(std::string_view s);

// One row of cells as wide as the widest screen. The members write from column
// `x`; a column outside the row writes nothing and the text is cut at the row's end.
struct DrawBuffer {
  std::array<uint16_t, MaxScreenWidth> cells{};

  static constexpr size_t size() { return MaxScreenWidth; }
  uint16_t* data() { return cells.data(); }
  const uint16_t* data() const { return cells.data(); }
  uint16_t& operator[](size_t i) { return cells[i]; }
  uint16_t operator[](size_t i) const { return cells[i]; }

  // The cells from column `x` to the end of the row; empty when `x` is outside it.
  std::span<uint16_t> from(int x) {
    if (x < 0 || static_cast<size_t>(x) >= size()) {
      return {};
    }
    return std::span<uint16_t>(cells).subspan(static_cast<size_t>(x));
  }

  void putBytes(int x, const void* source, uint8_t attribute, uint16_t count) {
    qv::putBytes(from(x), source, attribute, count);
  }
  void putRepeated(int x, uint8_t character, uint8_t attribute, uint16_t count) {
    qv::putRepeated(from(x), character, attribute, count);
  }
  void putString(int x, std::string_view s, uint8_t attribute) {
    qv::putString(from(x), s, attribute);
  }
  void putTildeString(int x, std::string_view s, uint16_t attributePair) {
    qv::putTildeString(from(x), s, attributePair);
  }
  // One cell; character 0 sets only the attribute, attribute 0 only the character.
  void putCell(int x, uint8_t character, uint8_t attribute) {
    qv::putRepeated(from(x), character, attribute, 1);
  }
  // Only the attribute of one cell.
  void putAttribute(int x, uint8_t attribute) { putCell(x, 0, attribute); }
  // Only the character of one cell.
  void putChar(int x, uint8_t character) { putCell(x, character, 0); }
};

} // namespace qv
