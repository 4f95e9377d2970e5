// The commands dialogs and their controls use among themselves, and the hot
// letter rule every control with a "~" caption follows.
#pragma once

#include <cstdint>
#include <string_view>

#include <quillview/devices/Event.h>
#include <quillview/views/View.h>

namespace qv {

constexpr uint16_t OkCmd = 10;      // accept; ends a modal dialog
constexpr uint16_t YesCmd = 12;     // yes; ends a modal dialog
constexpr uint16_t NoCmd = 13;      // no; ends a modal dialog
constexpr uint16_t DefaultCmd = 14; // broadcast: the default button presses itself
// Broadcast by every button press: history buttons record their input lines.
constexpr uint16_t RecordHistoryCmd = 60;
// Broadcasts: a focused button that is not the default takes the default look, and gives it back.
constexpr uint16_t GrabDefaultCmd = 61;
constexpr uint16_t ReleaseDefaultCmd = 62;

// The character after the first "~" of `text` as the byte Alt keys compare
// with (menus/HotLetter.h: ASCII upper-cased, a to z only); 0 when the text has
// no "~", it is the last character, or the character has no cp437 byte.
uint8_t hotLetter(std::string_view text);
// Whether key press `e` asks for the hot letter of `text`: its Alt key, or the
// character typed when `plainLetterCounts` (the owner is in its post-process
// phase, or the control has the focus).
bool matchesHotLetter(const Event& e, std::string_view text, bool plainLetterCounts);

} // namespace qv
