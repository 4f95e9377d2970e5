// The event record every part of the system passes around and its kind codes;
// the key codes and the mouse's bits it carries are in host/KeyCodes.h.
#pragma once

#include <cstdint>

#include <quillview/devices/Geometry.h>
#include <quillview/devices/host/KeyCodes.h>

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

} // namespace qv
