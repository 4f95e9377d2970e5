// Code page 437, the character set of the screen cells, and its Unicode glyphs.
// Every byte has a glyph, the control range included, so a cell never sends a
// control character to the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The Unicode code point shown for cell character `c`.
char32_t cp437ToUnicode(uint8_t c);
// The cell character for code point `cp` among 0x20-0x7E and 0x80-0xFF, or -1 when
// code page 437 has no such character. Control glyphs (0x01-0x1F, 0x7F) are not
// mapped back, so typed text never turns into control keys.
int unicodeToCp437(char32_t cp);
// Appends the UTF-8 bytes of `cp` to `out`.
void appendUtf8(std::string& out, char32_t cp);
// The UTF-8 text of a run of cell characters.
std::string cp437ToUtf8(std::string_view cells);
// Cell characters for UTF-8 text; characters without a glyph become `replacement`.
std::string utf8ToCp437(std::string_view text, char replacement = '?');

} // namespace qv
