// What the keyboard and the mouse report: key codes, shift-state bits, mouse
// buttons and wheel directions. Key codes are scan code (high byte) + character
// (low byte) as a US PC keyboard reports them, plus the framework's own
// (KbCodePoint for a character outside code page 437).
#pragma once

#include <cstdint>

namespace qv {

// Mouse button bits.
constexpr uint8_t LeftButton = 0x01;
constexpr uint8_t RightButton = 0x02;
constexpr uint8_t MiddleButton = 0x04;

// Wheel directions (`mouse.wheel` of a MouseWheel event).
constexpr uint8_t WheelUp = 0x01;
constexpr uint8_t WheelDown = 0x02;
constexpr uint8_t WheelLeft = 0x04;
constexpr uint8_t WheelRight = 0x08;

// Shift-state bits, as `readShiftState` answers them.
constexpr uint8_t RightShiftDown = 0x01;
constexpr uint8_t LeftShiftDown = 0x02;
constexpr uint8_t ShiftDown = 0x03;
constexpr uint8_t CtrlDown = 0x04;
constexpr uint8_t AltDown = 0x08;

// Key codes the framework names.
constexpr uint16_t KbNoKey = 0x0000;
constexpr uint16_t KbEsc = 0x011B;
constexpr uint16_t KbAltSpace = 0x0200;
constexpr uint16_t KbCtrlIns = 0x0400;
constexpr uint16_t KbShiftIns = 0x0500;
constexpr uint16_t KbCtrlDel = 0x0600;
constexpr uint16_t KbShiftDel = 0x0700;
constexpr uint16_t KbBack = 0x0E08;
constexpr uint16_t KbCtrlBack = 0x0E7F;
constexpr uint16_t KbTab = 0x0F09;
constexpr uint16_t KbShiftTab = 0x0F00;
constexpr uint16_t KbEnter = 0x1C0D;
constexpr uint16_t KbCtrlEnter = 0x1C0A;
constexpr uint16_t KbSpace = 0x3920;
constexpr uint16_t KbF1 = 0x3B00;
constexpr uint16_t KbF2 = 0x3C00;
constexpr uint16_t KbF3 = 0x3D00;
constexpr uint16_t KbF4 = 0x3E00;
constexpr uint16_t KbF5 = 0x3F00;
constexpr uint16_t KbF6 = 0x4000;
constexpr uint16_t KbF7 = 0x4100;
constexpr uint16_t KbF8 = 0x4200;
constexpr uint16_t KbF9 = 0x4300;
constexpr uint16_t KbF10 = 0x4400;
constexpr uint16_t KbF11 = 0x8500;
constexpr uint16_t KbF12 = 0x8600;
constexpr uint16_t KbShiftF1 = 0x5400;
constexpr uint16_t KbCtrlF1 = 0x5E00;
constexpr uint16_t KbAltF1 = 0x6800;
constexpr uint16_t KbAltF3 = 0x6A00;
constexpr uint16_t KbCtrlF5 = 0x6200;
constexpr uint16_t KbHome = 0x4700;
constexpr uint16_t KbUp = 0x4800;
constexpr uint16_t KbPgUp = 0x4900;
constexpr uint16_t KbLeft = 0x4B00;
constexpr uint16_t KbRight = 0x4D00;
constexpr uint16_t KbEnd = 0x4F00;
constexpr uint16_t KbDown = 0x5000;
constexpr uint16_t KbPgDn = 0x5100;
constexpr uint16_t KbIns = 0x5200;
constexpr uint16_t KbDel = 0x5300;
constexpr uint16_t KbCtrlLeft = 0x7300;
constexpr uint16_t KbCtrlRight = 0x7400;
constexpr uint16_t KbCtrlEnd = 0x7500;
constexpr uint16_t KbCtrlPgDn = 0x7600;
constexpr uint16_t KbCtrlHome = 0x7700;
constexpr uint16_t KbCtrlPgUp = 0x8400;
constexpr uint16_t KbAlt1 = 0x7800; // Alt-1 ... Alt-0 are 0x7800 ... 0x8100
constexpr uint16_t KbAltMinus = 0x8200;
constexpr uint16_t KbAltEqual = 0x8300;
constexpr uint16_t KbAltX = 0x2D00;
constexpr uint16_t KbCtrlC = 0x2E03;
// A typed character that code page 437 does not have: its code point is in
// Event::codePoint. No scan code of the keyboard's and character byte 0, so no
// handler that reads characters from the low byte, nor any key table, takes it
// for another key.
constexpr uint16_t KbCodePoint = 0xFF00;

} // namespace qv
