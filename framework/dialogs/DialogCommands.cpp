#include "dialogs/DialogCommands.h"

#include "devices/EventSource.h"

namespace qv {

namespace {
uint8_t upperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
} // namespace

uint8_t hotLetter(std::string_view text) {
  const size_t tilde = text.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= text.size()) {
    return 0;
  }
  return upperCase(static_cast<uint8_t>(text[tilde + 1]));
}

uint8_t upperCaseKey(uint16_t keyCode) { return upperCase(static_cast<uint8_t>(keyCode & 0xFF)); }

bool matchesHotLetter(uint16_t keyCode, uint8_t h, bool plainLetterCounts) {
  if (h == 0) {
    return false;
  }
  if (keyCode == altKeyOf(h)) {
    return true;
  }
  return plainLetterCounts && upperCaseKey(keyCode) == h;
}

} // namespace qv
