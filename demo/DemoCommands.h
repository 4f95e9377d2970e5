// The commands of the demo's menus and status line. rezgen stores them in the
// resources and the demo gives them their meaning, so both take them from here.
#pragma once

#include <cstdint>

namespace qv {

constexpr uint16_t TileCmd = 25;
constexpr uint16_t CascadeCmd = 26;
constexpr uint16_t OpenFileCmd = 1000;
constexpr uint16_t ChangeDirMenuCmd = 1001;
constexpr uint16_t AboutCmd = 1002;
constexpr uint16_t PuzzleCmd = 1003;
constexpr uint16_t CalendarCmd = 1004;
constexpr uint16_t AsciiTableCmd = 1005;
constexpr uint16_t CalculatorCmd = 1006;
constexpr uint16_t MouseOptionsCmd = 1007;
constexpr uint16_t ColorsCmd = 1008;
constexpr uint16_t DosShellCmd = 1009;
constexpr uint16_t SaveDesktopCmd = 1010;
constexpr uint16_t RetrieveDesktopCmd = 1011;

} // namespace qv
