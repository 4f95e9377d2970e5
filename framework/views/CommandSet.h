// A set of command codes 0 to 255, one bit each. Codes 256 and above have no
// bit: they are always enabled, so the set never holds them and ignores them
// when asked to add or remove one. Stored as 32 bytes, bit n of byte n / 8.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace qv {

class CommandSet {
public:
  static constexpr int Bytes = 32;
  static constexpr int Commands = 256;

  // The empty set.
  constexpr CommandSet() = default;
  // The set of the listed commands (codes of 256 and above are ignored).
  constexpr CommandSet(std::initializer_list<uint16_t> commands) {
    for (uint16_t c : commands) {
      add(c);
    }
  }

  // Every command 0 to 255.
  static constexpr CommandSet full() {
    CommandSet s;
    s.bits_.fill(0xFF);
    return s;
  }

  // True when `command` < 256 and its bit is set; false for 256 and above.
  constexpr bool contains(uint16_t command) const {
    return command < Commands && (bits_[command >> 3] & (1u << (command & 7))) != 0;
  }
  constexpr void add(uint16_t command) {
    if (command < Commands) {
      bits_[command >> 3] = static_cast<uint8_t>(bits_[command >> 3] | (1u << (command & 7)));
    }
  }
  constexpr void remove(uint16_t command) {
    if (command < Commands) {
      bits_[command >> 3] = static_cast<uint8_t>(bits_[command >> 3] & ~(1u << (command & 7)));
    }
  }
  constexpr void add(const CommandSet& other) {
    for (int i = 0; i < Bytes; ++i) {
      bits_[i] = static_cast<uint8_t>(bits_[i] | other.bits_[i]);
    }
  }
  constexpr void remove(const CommandSet& other) {
    for (int i = 0; i < Bytes; ++i) {
      bits_[i] = static_cast<uint8_t>(bits_[i] & ~other.bits_[i]);
    }
  }
  constexpr bool isEmpty() const {
    for (uint8_t b : bits_) {
      if (b != 0) {
        return false;
      }
    }
    return true;
  }

  // Union, difference and intersection.
  constexpr CommandSet operator+(const CommandSet& other) const {
    CommandSet s = *this;
    s.add(other);
    return s;
  }
  constexpr CommandSet operator-(const CommandSet& other) const {
    CommandSet s = *this;
    s.remove(other);
    return s;
  }
  constexpr CommandSet operator&(const CommandSet& other) const {
    CommandSet s;
    for (int i = 0; i < Bytes; ++i) {
      s.bits_[i] = static_cast<uint8_t>(bits_[i] & other.bits_[i]);
    }
    return s;
  }
  constexpr CommandSet& operator+=(const CommandSet& other) {
    add(other);
    return *this;
  }
  constexpr CommandSet& operator-=(const CommandSet& other) {
    remove(other);
    return *this;
  }
  constexpr CommandSet& operator+=(uint16_t command) {
    add(command);
    return *this;
  }
  constexpr CommandSet& operator-=(uint16_t command) {
    remove(command);
    return *this;
  }
  constexpr bool operator==(const CommandSet&) const = default;

  // The stored bytes: byte i holds commands 8i to 8i+7, lowest bit first.
  constexpr uint8_t byteAt(int index) const { return bits_[index]; }
  constexpr void setByteAt(int index, uint8_t value) { bits_[index] = value; }

private:
  std::array<uint8_t, Bytes> bits_{};
};

} // namespace qv
