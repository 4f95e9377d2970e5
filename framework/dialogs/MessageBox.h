// Message boxes: the one-call way to tell the user something or ask a
// question. A small modal dialog with a formatted text and a row of standard
// buttons runs on the desktop, is destroyed, and its ending command returned
// (CancelCmd also for Esc, whether or not a Cancel button is shown).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include <quillview/devices/Geometry.h>
#include <quillview/devices/TextFormat.h>

namespace qv {

// Kinds (the low two bits of the options) and the buttons to show.
constexpr uint16_t WarningKind = 0x0000;
constexpr uint16_t ErrorKind = 0x0001;
constexpr uint16_t InformationKind = 0x0002;
constexpr uint16_t ConfirmKind = 0x0003;
constexpr uint16_t YesButton = 0x0100;
constexpr uint16_t NoButton = 0x0200;
constexpr uint16_t OkButton = 0x0400;
constexpr uint16_t CancelButton = 0x0800;

// A 40 x 9 box centred on the desktop. `text` is a format pattern for `params`.
uint16_t messageBox(std::string_view text, std::span<const FormatArg> params, uint16_t options);
uint16_t messageBox(std::string_view text, std::initializer_list<FormatArg> params,
                    uint16_t options);
// A plain message: no parameters.
uint16_t messageBox(std::string_view text, uint16_t options);

// The same in rectangle `r` of the desktop. Buttons wider than the box widen it,
// keeping its centre. Answers CancelCmd when there is nowhere to run it.
uint16_t messageBoxInRect(const Rect& r, std::string_view text, std::span<const FormatArg> params,
                          uint16_t options);

} // namespace qv
