// The character keys of the US PC keyboard: which key types each printable
// ASCII character, and whether it needs Shift. The hosts turn typed characters
// into the key codes a PC keyboard would report with this one table.
#pragma once

#include <cstdint>

namespace qv {

struct CharKey {
  uint8_t scan = 0; // 0: no key types this character
  bool shifted = false;
};

// The key that types character `c`; scan 0 for control characters and bytes above 0x7F.
CharKey usKeyOf(uint8_t c);

} // namespace qv
