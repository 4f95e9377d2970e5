/*
 * Converts between cp437 bytes, Unicode code points and UTF-8. The string functions work character
 * by character through the single-character ones, and anything that cannot be decoded or has no
 * cp437 byte becomes the replacement character.
 */
#include <quillview/devices/host/CodePage437.h>

#include <array>

namespace qv {

int unicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) {
    return static_cast<int>(cp);
  }
  // The position in the table gives the byte: entry 0 is 0x80, entry 127 is 0xFF. Exact glyphs are
  // searched first, look-alikes after them.
  for (size_t i = 0; i < cp437::highGlyphs.size(); ++i) {
    if (cp437::highGlyphs[i] == cp) {
      return static_cast<int>(0x80 + i);
    }
  }
  // Common look-alikes typed on today's keyboards.
  switch (cp) {
  case 0x03B2: return 0xE1; // beta, drawn like sharp s
  case 0x03BC: return 0xE6; // mu
  case 0x2211: return 0xE4; // n-ary sum
  case 0x2126: return 0xEA; // ohm
  default: return -1;
  }
}

// Picks the shortest form by range: U+00E9 becomes the two bytes C3 A9. The code point is not
// checked, so the caller must pass a valid one.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view cells) {
  std::string out;
  out.reserve(cells.size() * 3);
  for (char c : cells) {
    appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
  }
  return out;
}

std::string utf8ToCp437(std::string_view text, char replacement) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 1;
    char32_t cp = lead;
    // Leads from 0xF5 up could only encode values beyond U+10FFFF, and 0xC0 and 0xC1 only
    // over-long forms, so these ranges leave them out.
    if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      cp = lead & 0x07;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0x80) {
      length = 0; // a stray continuation, an over-long lead or no lead at all
    }
    // A sequence cut off by the end of the text is invalid, and the test also keeps the loop below
    // inside the text.
    bool valid = length != 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and code points past Unicode's end are not text.
    if (valid && ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                  (cp >= 0xD800 && cp <= 0xDFFF))) {
      valid = false;
    }
    if (!valid) {
      out += replacement;
      // Skipping a single byte lets decoding pick up again at the next lead. A three-byte sequence
      // cut after two bytes therefore gives two replacements, while a valid character without a
      // glyph gives one.
      ++i;
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      const int c = unicodeToCp437(cp);
      out += c < 0 ? replacement : static_cast<char>(c);
    }
    i += length;
  }
  return out;
}

} // namespace qv
