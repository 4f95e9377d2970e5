/*
 * Fills spans of screen cells, each holding a glyph and an attribute, and stops at the end of the
 * span. Text takes one of two ways: bytes go through the code page 437 table, one cell each, while
 * strings are split into clusters that may cover two cells. The tilde functions build on these and
 * switch between two attributes at each tilde.
 */
#include <quillview/devices/DrawBuffer.h>

#include <algorithm>

#include <quillview/devices/host/TextRule.h>

namespace qv {
namespace {

size_t clampCount(std::span<Cell> dest, size_t count) { return std::min(dest.size(), count); }

constexpr const std::array<char32_t, 256>& GlyphOf = cp437::glyphs;

// Writes the clusters of `s` from dest[out]; answers the next free cell.
size_t putClusters(std::span<Cell> dest, size_t out, std::string_view s, uint8_t attribute) {
  const Cell attr = static_cast<Cell>(attribute) << CellAttributeShift;
  for (size_t p = 0; p < s.size() && out < dest.size();) {
    const text::Cluster c = text::clusterAt(s, p);
    p += c.bytes;
    const Cell glyph = c.glyph & CellGlyphMask;
    if (c.width == 2) {
      // A wide glyph needs two cells and only one is left. Answering out + 1, the span's size,
      // tells the caller that the row is full.
      if (out + 1 >= dest.size()) {
        // Half a glyph cannot be shown: the last cell stays blank.
        dest[out] = attribute != 0 ? (' ' | attr) : ((dest[out] & CellAttributeMask) | ' ');
        return out + 1;
      }
      if (attribute != 0) {
        // Both cells carry the glyph; the flags tell the left half from the right.
        dest[out] = glyph | CellWide | attr;
        dest[out + 1] = glyph | CellContinuation | attr;
      } else {
        dest[out] = (dest[out] & CellAttributeMask) | glyph | CellWide;
        dest[out + 1] = (dest[out + 1] & CellAttributeMask) | glyph | CellContinuation;
      }
      out += 2;
    } else {
      dest[out] = attribute != 0 ? (glyph | attr) : ((dest[out] & CellAttributeMask) | glyph);
      ++out;
    }
  }
  return out;
}

} // namespace

void putBytes(std::span<Cell> dest, const void* source, uint8_t attribute, uint16_t count) {
  const size_t n = clampCount(dest, count);
  // With no source the cells stay as they were.
  if (n == 0 || source == nullptr) {
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(source);
  if (attribute != 0) {
    const Cell attr = static_cast<Cell>(attribute) << CellAttributeShift;
    for (size_t i = 0; i < n; ++i) {
      dest[i] = GlyphOf[bytes[i]] | attr;
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      // Attribute 0 means that each cell keeps the attribute it has and only its glyph changes.
      dest[i] = (dest[i] & CellAttributeMask) | GlyphOf[bytes[i]];
    }
  }
}

void putRepeated(std::span<Cell> dest, uint8_t character, uint8_t attribute, uint16_t count) {
  const size_t n = clampCount(dest, count);
  if (character != 0 && attribute != 0) {
    std::fill_n(dest.begin(), n, makeCell(character, attribute));
  } else if (character != 0) {
    const Cell glyph = GlyphOf[character];
    for (size_t i = 0; i < n; ++i) {
      dest[i] = (dest[i] & CellAttributeMask) | glyph;
    }
  } else {
    // Character 0 recolours: the characters stay and the attribute is replaced. Here an attribute
    // of 0 is written as it is, not taken as "keep", so 0 for both clears the attributes.
    const Cell attr = static_cast<Cell>(attribute) << CellAttributeShift;
    for (size_t i = 0; i < n; ++i) {
      dest[i] = (dest[i] & CellCharacterMask) | attr;
    }
  }
}

size_t putString(std::span<Cell> dest, std::string_view s, uint8_t attribute) {
  return putClusters(dest, 0, s, attribute);
}

void putTildeString(std::span<Cell> dest, std::string_view s, uint16_t attributePair) {
  auto current = static_cast<uint8_t>(attributePair & 0xFF);
  auto other = static_cast<uint8_t>(attributePair >> 8);
  size_t out = 0;
  // The low byte of the pair comes first. With 0x2F70, "~F~ile" writes an empty piece, then F in
  // 0x2F, then "ile" in 0x70. Tildes take no cell, and out carries the position from piece to
  // piece.
  while (!s.empty() && out < dest.size()) {
    const size_t tilde = s.find('~');
    out = putClusters(dest, out, s.substr(0, tilde), current);
    if (tilde == std::string_view::npos) {
      break;
    }
    std::swap(current, other);
    s.remove_prefix(tilde + 1);
  }
}

void putTildeBytes(std::span<Cell> dest, std::string_view s, uint16_t attributePair) {
  auto current = static_cast<uint8_t>(attributePair & 0xFF);
  auto other = static_cast<uint8_t>(attributePair >> 8);
  size_t out = 0;
  // Goes byte by byte rather than by cluster, so a character of several bytes would take several
  // cells.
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

// Counts display cells, not bytes, and leaves the tildes out: "~F~ile" gives 0 + 1 + 3 = 4.
uint16_t tildeLength(std::string_view s) {
  int width = 0;
  while (!s.empty()) {
    const size_t tilde = s.find('~');
    width += text::displayWidth(s.substr(0, tilde));
    if (tilde == std::string_view::npos) {
      break;
    }
    s.remove_prefix(tilde + 1);
  }
  // Capped before the cast, which would otherwise wrap a longer width round to a small one.
  return static_cast<uint16_t>(std::min(width, 0xFFFF));
}

} // namespace qv
