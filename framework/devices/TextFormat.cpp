/*
 * Expands "%" patterns into strings of bounded length and prints cp437 text as UTF-8. formatText
 * scans the pattern once, reads fill, alignment and width for each directive, converts the current
 * item to text and passes it to appendAligned; an index into the items moves on with each
 * conversion or jumps on "#". Output goes through the bounded append, so the length limit holds
 * however large widths or strings are.
 */
#include <quillview/devices/TextFormat.h>

#include <cstdio>

#include <quillview/devices/host/CodePage437.h>

namespace qv {
namespace {

// Bounded appends: the result never grows past MaxFormattedLength.
void append(std::string& result, char c) {
  if (result.size() < MaxFormattedLength) {
    result.push_back(c);
  }
}

void append(std::string& result, std::string_view text) {
  for (const char c : text) {
    append(result, c);
  }
}

std::string decimal(int32_t value) {
  // Through int64 so that the most negative value negates safely.
  int64_t v = value;
  const bool negative = v < 0;
  if (negative) {
    v = -v;
  }
  std::string digits;
  // The loop body runs at least once, so that 0 yields "0" and not an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
    v /= 10;
  } while (v != 0);
  if (negative) {
    digits.insert(digits.begin(), '-');
  }
  return digits;
}

// Negative numbers arrive as their 32-bit pattern: -1 gives FFFFFFFF.
std::string hexadecimal(uint32_t value) {
  static constexpr char digitChars[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), digitChars[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

std::string convert(char letter, const FormatArg& item) {
  switch (letter) {
  case 'c':
  case 'C': return std::string(1, static_cast<char>(item.number() & 0xFF));
  case 's':
  case 'S': return item.string() != nullptr ? *item.string() : std::string();
  case 'd':
  case 'D': return decimal(item.number());
  case 'x':
  case 'X': return hexadecimal(static_cast<uint32_t>(item.number()));
  default: return {};
  }
}

void appendAligned(std::string& result, std::string_view text, size_t width, bool left, char fill) {
  if (width == 0) {
    append(result, text);
  } else if (text.size() >= width) {
    // Text that is too long is cut to the width: "12345" at width 3 keeps "123" when left-aligned
    // and "345" otherwise.
    append(result, left ? text.substr(0, width) : text.substr(text.size() - width));
  } else if (left) {
    append(result, text);
    append(result, std::string(width - text.size(), fill));
  } else {
    append(result, std::string(width - text.size(), fill));
    append(result, text);
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void formatText(std::string& result, std::string_view pattern, std::span<const FormatArg> params) {
  // `pattern` and string items must not refer to `result`, which is emptied before they are read.
  result.clear();
  size_t p = 0;
  size_t i = 0;
  const size_t n = pattern.size();
  while (i < n) {
    const char c = pattern[i++];
    if (c != '%') {
      append(result, c);
      continue;
    }
    if (i >= n) {
      break; // a trailing "%" is dropped
    }
    if (pattern[i] == '%') {
      append(result, '%');
      ++i;
      continue;
    }
    char fill = ' ';
    bool left = false;
    if (pattern[i] == '0') {
      // "%05d" with 42 gives 00042: the zero sets the fill and is then read again as part of the
      // width 05.
      fill = '0'; // and it stays as the first width digit
    } else if (pattern[i] == '-') {
      left = true;
      ++i;
    }
    size_t width = 0;
    while (i < n && isDigit(pattern[i])) {
      width = width * 10 + static_cast<size_t>(pattern[i] - '0');
      // Capping at each digit keeps a long run of digits from overflowing, and the result cannot
      // exceed 255 anyway.
      if (width > 255) {
        width = 255;
      }
      ++i;
    }
    if (i >= n) {
      break; // a directive cut off by the pattern's end writes nothing
    }
    const char letter = pattern[i++];
    if (letter == '#') {
      // Items count from 0, so "%2#%d" writes the third item and later directives carry on from
      // the fourth.
      p = width;
      continue;
    }
    const FormatArg item = p < params.size() ? params[p] : FormatArg();
    ++p;
    appendAligned(result, convert(letter, item), width, left, fill);
  }
}

std::string formatText(std::string_view pattern, std::span<const FormatArg> params) {
  std::string result;
  formatText(result, pattern, params);
  return result;
}

void printText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto byte = static_cast<uint8_t>(c);
    // ASCII bytes, line ends included, go out as they are.
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      appendUtf8(out, cp437ToUnicode(byte));
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

} // namespace qv
