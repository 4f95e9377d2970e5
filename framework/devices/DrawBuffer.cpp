#include "devices/DrawBuffer.h"

#include <algorithm>

namespace qv {
namespace {

size_t clampCount(std::span<uint16_t> dest, size_t count) { return std::min(dest.size(), count); }

} // namespace

void putBytes(std::span<uint16_t> dest, const void* source, uint8_t attribute, uint16_t count) {
  const size_t n = clampCount(dest, count);
  if (n == 0 || source == nullptr) {
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(source);
  if (attribute != 0) {
    for (size_t i = 0; i < n; ++i) {
      dest[i] = makeCell(bytes[i], attribute);
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      dest[i] = static_cast<uint16_t>((dest[i] & 0xFF00) | bytes[i]);
    }
  }
}

void putRepeated(std::span<uint16_t> dest, uint8_t character, uint8_t attribute, uint16_t count) {
  const size_t n = clampCount(dest, count);
  if (character != 0 && attribute != 0) {
    std::fill_n(dest.begin(), n, makeCell(character, attribute));
  } else if (character != 0) {
    for (size_t i = 0; i < n; ++i) {
      dest[i] = static_cast<uint16_t>((dest[i] & 0xFF00) | character);
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      dest[i] = static_cast<uint16_t>((dest[i] & 0x00FF) | (attribute << 8));
    }
  }
}

void putString(std::span<uint16_t> dest, std::string_view s, uint8_t attribute) {
  putBytes(dest, s.data(), attribute, static_cast<uint16_t>(std::min<size_t>(s.size(), 0xFFFF)));
}

void putTildeString(std::span<uint16_t> dest, std::string_view s, uint16_t attributePair) {
  uint8_t current = static_cast<uint8_t>(attributePair & 0xFF);
  uint8_t other = static_cast<uint8_t>(attributePair >> 8);
  size_t out = 0;
  for (const char ch : s) {
    if (ch == '~') {
      std::swap(current, other);
      continue;
    }
    if (out >= dest.size()) {
      break;
    }
    dest[out++] = makeCell(static_cast<uint8_t>(ch), current);
  }
}

uint16_t tildeLength(std::string_view s) {
  const auto tildes = std::count(s.begin(), s.end(), '~');
  return static_cast<uint16_t>(s.size() - static_cast<size_t>(tildes));
}

} // namespace qv
