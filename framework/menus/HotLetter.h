// Hot letters of tilde strings ("~F~ile"): the character after the first "~",
// which may be any character. Alt keys exist for ASCII letters and digits (and
// Alt-Space for the cp437 "≡"), so only those can be asked for with Alt; any
// hot character is asked for by typing it where plain letters count.
#pragma once

#include <cstdint>
#include <string_view>

#include <quillview/devices/Event.h>

namespace qv {

// The hot character as the byte Alt keys are compared with: an ASCII character
// upper-cased (a to z only), a byte that is not UTF-8 as it stands (cp437), a
// UTF-8 character that code page 437 has as its cp437 byte; 0 for a character
// that code page 437 lacks, and when the text has no "~" or it is the last character.
uint8_t hotLetterByte(std::string_view text);
// Whether key press `e` types the hot character of `text`: the character the
// key carries (its code point, else the cp437 glyph of its character byte)
// equals the hot character without regard to case. Control keys type nothing.
bool typesHotLetter(const Event& e, std::string_view text);

} // namespace qv
