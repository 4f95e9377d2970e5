// Decoded terminal input for the decoder's tests: events built by hand (K a key,
// U a character outside code page 437, R a terminal's reply, M a mouse report),
// a description of a list of them to compare, and bytes fed in chunks.
#pragma once

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/host/InputDecoder.h>
#include <quillview/devices/host/KeyCodes.h>

namespace qv::test {

inline InputEvent K(uint16_t code, uint8_t shift = 0) {
  InputEvent e;
  e.keyCode = code;
  e.shift = shift;
  return e;
}

// A character outside code page 437.
inline InputEvent U(char32_t codePoint, uint8_t shift = 0) {
  InputEvent e = K(KbCodePoint, shift);
  e.codePoint = codePoint;
  return e;
}

inline InputEvent R(TerminalReply reply, uint32_t value, uint32_t state = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::Reply;
  e.reply = reply;
  e.replyValue = value;
  e.replyState = state;
  return e;
}

inline InputEvent M(uint16_t conditions, uint8_t buttons, int16_t x, int16_t y, uint8_t shift = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::Mouse;
  e.conditions = conditions;
  e.buttons = buttons;
  e.x = x;
  e.y = y;
  e.shift = shift;
  return e;
}

inline std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  char buffer[64];
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Key) {
      if (e.keyCode == KbCodePoint) {
        std::snprintf(buffer, sizeof buffer, "key %04X/%02X U+%04X ", e.keyCode, e.shift,
                      static_cast<unsigned>(e.codePoint));
      } else {
        std::snprintf(buffer, sizeof buffer, "key %04X/%02X ", e.keyCode, e.shift);
      }
    } else if (e.kind == InputEvent::Kind::Reply) {
      std::snprintf(buffer, sizeof buffer, "reply %d %u %u ", static_cast<int>(e.reply),
                    e.replyValue, e.replyState);
    } else {
      std::snprintf(buffer, sizeof buffer, "mouse %02X b%u (%d,%d)/%02X ", e.conditions, e.buttons,
                    e.x, e.y, e.shift);
    }
    s += buffer;
  }
  return s.empty() ? "nothing" : s;
}

// Feeds `bytes` to `decoder` `chunk` bytes at a time, at time 0.
inline void feedInChunks(InputDecoder& decoder, std::string_view bytes, size_t chunk,
                         std::vector<InputEvent>& out) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    const size_t n = std::min(chunk, bytes.size() - at);
    decoder.feed(std::span(data + at, n), 0, out);
  }
}

// What a new decoder makes of `bytes` fed `chunk` bytes at a time.
inline std::vector<InputEvent> decodeInChunks(std::string_view bytes, size_t chunk) {
  InputDecoder decoder;
  std::vector<InputEvent> out;
  feedInChunks(decoder, bytes, chunk, out);
  return out;
}

} // namespace qv::test
