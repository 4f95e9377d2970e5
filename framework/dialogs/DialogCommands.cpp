/*
 * Matches key presses against a caption's hot letter: its Alt key counts at all times, the plain
 * letter only where the caller allows it.
 */
#include <quillview/dialogs/DialogCommands.h>

#include <quillview/devices/EventSource.h>
#include <quillview/menus/HotLetter.h>

namespace qv {

uint8_t hotLetter(std::string_view text) { return hotLetterByte(text); }

bool matchesHotLetter(const Event& e, std::string_view text, bool plainLetterCounts) {
  const uint8_t h = hotLetterByte(text);
  // The test for 0 stops a letter without an Alt key from matching an event whose key code is 0.
  if (h != 0 && altKeyOf(h) != 0 && e.keyCode == altKeyOf(h)) {
    return true;
  }
  return plainLetterCounts && typesHotLetter(e, text);
}

} // namespace qv
