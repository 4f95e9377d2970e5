// The character keys of the US PC keyboard: which key types each printable
// ASCII character, and whether it needs Shift. The hosts turn typed characters
// into the key codes a PC keyboard would report with this one table.
#pragma once

#include <cstdint>

#include <quillview/devices/host/KeyCodes.h>

namespace qv {

struct CharKey {
  uint8_t scan = 0; // 0: no key types this character
  bool shifted = false;
};

// The key that types character `c`; scan 0 for control characters and bytes above 0x7F.
CharKey usKeyOf(uint8_t c);

// The keyboard augmentation: the framework's own code for a key press with the
// given scan code and shift flags (Alt-Space 0x0200, Ctrl-Ins 0x0400, Shift-Ins
// 0x0500, Ctrl-Del 0x0600, Shift-Del 0x0700), or 0 when no row matches. Hosts use it
// to produce these codes from the keys they decode.
uint16_t augmentKey(uint8_t scanCode, uint8_t shiftFlags);
// `keyCode` replaced by its augmented code when one applies, else unchanged.
uint16_t augmentKeyCode(uint16_t keyCode, uint8_t shiftFlags);

} // namespace qv
