/*
 * Turns copied bytes into a terminal clipboard string in two passes: the text is first normalised
 * to UTF-8 with line feeds, then packed as base64 between the control prefix and BEL. The size
 * limit is tested between the passes, on the converted text, so `out` never receives a partly
 * built string.
 */
#include <quillview/devices/host/Osc52.h>

#include <cstdint>

#include <quillview/devices/host/CodePage437.h>

namespace qv {

namespace {

// The length of the valid UTF-8 sequence starting at `at` (2 to 4), or 0.
size_t utf8SequenceAt(std::string_view s, size_t at) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and fail
  // every range test below.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b = byte(at);
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    low = b == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    high = b == 0xED ? 0x9F : 0xBF; // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    low = b == 0xF0 ? 0x90 : 0x80;
    high = b == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The length test comes first, so a sequence cut off by the end of the input is rejected before
  // its missing bytes are read. Only the second byte has the narrowed range.
  if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high) {
    return 0;
  }
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

void appendBase64(std::string_view bytes, std::string& out) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  // One or two bytes are left over. "M" gives n = 0x4D0000, so indexes 19 and 16, then padding:
  // "TQ==".
  if (const size_t rest = bytes.size() - i; rest > 0) {
    uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (rest == 2) {
      n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    }
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
}

} // namespace

std::string systemClipboardText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == '\r') {
      text += '\n';
      i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    } else if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x7F)) {
      text += static_cast<char>(b);
      ++i;
    } else if (const size_t n = b >= 0x80 ? utf8SequenceAt(bytes, i) : 0; n != 0) {
      text.append(bytes.substr(i, n));
      i += n;
    } else {
      appendUtf8(text, cp437ToUnicode(b));
      ++i;
    }
  }
  return text;
}

bool appendOsc52(std::string_view text, std::string& out) {
  constexpr size_t framing = 8; // ESC ] 5 2 ; c ; and BEL
  // A text longer than the bound itself is not even converted.
  const bool fits = text.size() <= MaxOsc52Length;
  const std::string converted = fits ? systemClipboardText(text) : std::string();
  // Conversion can lengthen the text, since one byte may become a three-byte glyph, so the
  // converted size is tested too. The largest that fits is 786426 bytes: 262142 groups of 4, plus
  // 8, is exactly 1048576.
  if (!fits || framing + (converted.size() + 2) / 3 * 4 > MaxOsc52Length) {
    out += "\x1b]52;c;\a";
    return false;
  }
  out += "\x1b]52;c;";
  appendBase64(converted, out);
  out += '\a';
  return true;
}

} // namespace qv
