// The event record every part of the system passes around, its kind codes
// and the key codes. Key codes are scan code (high byte) + character (low byte)
// as a US PC keyboard reports them, plus the framework's own (KbCodePoint for a
// character outside code page 437).
#pragma once

#include <cstdint>

#include "devices/Geometry.h"

namespace qv {

// Event kinds, bit values so that sets of kinds test with a mask.
constexpr uint16_t NoEvent = 0x0000;
constexpr uint16_t MousePress = 0x0001;
constexpr uint16_t MouseRelease = 0x0002;
constexpr uint16_t MouseMotion = 0x0004;
constexpr uint16_t MouseRepeat = 0x0008;
constexpr uint16_t KeyPress = 0x0010;
// A notch of the mouse wheel, at the pointer (`mouse.wheel` says which way).
constexpr uint16_t MouseWheel = 0x0020;
constexpr uint16_t CommandEvent = 0x0100;
constexpr uint16_t BroadcastEvent = 0x0200;
constexpr uint16_t AnyMouseEvent = 0x002F;
constexpr uint16_t MessageEvent = 0xFF00;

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

struct MouseEventData {
  uint8_t buttons = 0;
  uint8_t isDouble = 0;
  uint8_t wheel = 0; // MouseWheel only
  Point where;
};

struct MessageData {
  uint16_t command = 0;
  // A reference to any data, or a number carried in the same place.
  union {
    void* infoPtr = nullptr;
    int32_t infoLong;
    int16_t infoInt;
    uint16_t infoWord;
    uint8_t infoByte;
    char infoChar;
  };
};

struct Event {
  uint16_t what = NoEvent;
  union {
    MouseEventData mouse;
    uint16_t keyCode;
    MessageData message{};
  };

  Event() : message() {}

  // A command for whoever handles it, carrying `info` (the sender, or data).
  static Event command(uint16_t command, void* info = nullptr) {
    return ofMessage(CommandEvent, command, info);
  }
  // A notice every view in a group sees.
  static Event broadcast(uint16_t command, void* info = nullptr) {
    return ofMessage(BroadcastEvent, command, info);
  }
  static Event ofMessage(uint16_t what, uint16_t command, void* info) {
    Event e;
    e.what = what;
    e.message.command = command;
    e.message.infoPtr = info;
    return e;
  }

  // For a KeyPress: the Unicode code point of the character typed, 0 for a key
  // that is not a printable character (arrows, Enter, Ctrl and Alt keys). A
  // character code page 437 has keeps its usual keyCode beside it ('a' 0x1E61,
  // 'é' 0x0082); any other character comes as KbCodePoint with this set.
  char32_t codePoint = 0;

  uint8_t charCode() const { return static_cast<uint8_t>(keyCode & 0xFF); }
  uint8_t scanCode() const { return static_cast<uint8_t>(keyCode >> 8); }
  // Zero the whole record, as a poll that found nothing leaves it.
  void clear() {
    what = NoEvent;
    message = MessageData();
    codePoint = 0;
  }
};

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
