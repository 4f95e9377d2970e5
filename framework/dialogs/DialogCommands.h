// The commands dialogs and their controls use among themselves, and the hot
// letter rule every control with a "~" caption follows.
#pragma once

#include <cstdint>
#include <string_view>

#include "views/View.h"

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

// The character after the first "~" of `text`, upper-cased (a to z only); 0 when
// the text has no "~" or it is the last character.
uint8_t hotLetter(std::string_view text);
// The character of a key press upper-cased the way hot letters are compared.
uint8_t upperCaseKey(uint16_t keyCode);
// Whether key press `keyCode` asks for hot letter `h`: its Alt key, or the plain
// letter when `plainLetterCounts` (the owner is in its post-process phase, or the
// control has the focus).
bool matchesHotLetter(uint16_t keyCode, uint8_t h, bool plainLetterCounts);

} // namespace qv
