// Terminal input bytes turned into PC key codes (scan code high, character low),
// shift states and mouse-driver reports. Pure: no terminal, no clock; the caller
// says what time the bytes arrived, so the lone-Esc wait is testable exactly.
// Whatever the bytes, the decoder never reads or writes out of bounds, keeps a
// bounded buffer, and never types the pieces of a sequence it does not know.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

// What the terminal answered to a query (TerminalCapabilities asks them).
enum class TerminalReply : uint8_t {
  None,
  Version,          // XTVERSION (DCS > | text ST); the text is in InputDecoder::versionText()
  Mode,             // DECRQM (CSI ? mode ; state $ y): replyValue the mode, replyState its state
  KeyboardFlags,    // the keyboard protocol's flags (CSI ? flags u): replyValue
  DeviceAttributes, // primary device attributes (CSI ? class ; ... c): replyValue the class
};

// One thing decoded: a key press, a mouse report or an answer of the terminal's.
struct InputEvent {
  enum class Kind : uint8_t { Key, Mouse, Reply };
  Kind kind = Kind::Key;
  uint16_t keyCode = 0;   // Key
  char32_t codePoint = 0; // Key: the character typed (Event::codePoint), 0 for other keys
  uint8_t shift = 0;      // shift flags of the key or the report (KeyCodes.h)
  // Mouse: 0x01 moved, 0x02/0x04 left down/up, 0x08/0x10 right, 0x20/0x40 middle,
  // 0x80/0x100/0x200/0x400 a wheel notch up/down/left/right (Host.h)
  uint16_t conditions = 0;
  uint8_t buttons = 0;                       // Mouse: button bits after the report
  int16_t x = 0;                             // Mouse: cell column, 0-based
  int16_t y = 0;                             // Mouse: cell row, 0-based
  TerminalReply reply = TerminalReply::None; // Reply
  uint32_t replyValue = 0;                   // Reply
  uint32_t replyState = 0;                   // Reply: Mode

  bool operator==(const InputEvent&) const = default;
};

// How the terminal reports keys, as the host asked it to.
//  Legacy: control characters and ESC-prefixed Alt; a lone Esc waits for its timeout.
//  ModifyOtherKeys: xterm's level 2 (CSI 27 ; mods ; code ~): Alt and Ctrl keys come as
//    sequences, so an ESC that ends a read is the Esc key, at once.
//  Kitty: the progressive keyboard protocol (CSI code ; mods u): the Esc key itself is a
//    sequence, so a bare ESC only ever starts one and keeps its wait.
// Both forms are decoded whatever the mode: a terminal may send them unasked.
enum class KeyboardProtocol : uint8_t { Legacy, ModifyOtherKeys, Kitty };

class InputDecoder {
public:
  // How long a lone Esc waits for a following byte before it counts as the Esc key.
  static constexpr uint64_t DefaultEscTimeoutMs = 25;
  // The longest escape sequence kept; a longer one is dropped whole.
  static constexpr size_t MaxSequence = 64;
  // While the terminal's answers are awaited, the wait for the rest of a sequence begun
  // (ESC [, ESC P, an answer's text): an answer split in transit must not leak as keys.
  static constexpr uint64_t ReplyWaitMs = 250;
  // The longest version text kept from an XTVERSION answer.
  static constexpr size_t MaxVersionText = 80;

  explicit InputDecoder(uint64_t escTimeoutMs = DefaultEscTimeoutMs)
      : escTimeoutMs_(escTimeoutMs) {}

  // Decodes `bytes` that arrived at `nowMs`, appending what they complete to `out`.
  // A pending Esc older than the timeout is reported first.
  void feed(std::span<const uint8_t> bytes, uint64_t nowMs, std::vector<InputEvent>& out);
  // Reports a pending lone Esc (or a lone Esc-[ / Esc-O) once the timeout has passed.
  void expire(uint64_t nowMs, std::vector<InputEvent>& out);
  // Whether a lone Esc waits for its timeout, and when that timeout ends.
  bool escPending() const;
  uint64_t escDeadline() const;
  void setProtocol(KeyboardProtocol p) { protocol_ = p; }
  KeyboardProtocol protocol() const { return protocol_; }
  // Queries have been sent: DCS answers are recognised from now on (ESC P > | ...),
  // and while `awaiting`, begun sequences wait ReplyWaitMs for their rest.
  void expectReplies(bool awaiting) {
    repliesAsked_ = true;
    awaitingReplies_ = awaiting;
  }
  bool awaitingReplies() const { return awaitingReplies_; }
  // The text of the last XTVERSION answer.
  std::string_view versionText() const { return {version_.data(), versionLength_}; }
  // Modifiers of the last key or mouse report decoded.
  uint8_t shiftState() const { return shift_; }
  // Mouse buttons held after the last report.
  uint8_t mouseButtons() const { return buttons_; }
  // Whether a bracketed paste is in progress.
  bool inPaste() const { return state_ == State::Paste; }
  // Forgets any partial sequence, paste and held buttons.
  void reset();

private:
  enum class State : uint8_t {
    Ground,
    Escape,    // after ESC
    EscEscape, // after ESC ESC (an Alt-prefixed sequence may follow)
    Csi,       // after ESC [ : parameters
    Ss3,       // after ESC O
    LinuxFKey, // after ESC [ [ : one letter
    X10Mouse,  // after ESC [ M : three raw bytes
    Discard,   // an over-long or unknown sequence: skip to its final byte
    Utf8,      // inside a multi-byte character
    Paste,     // between the paste brackets
    DcsIntro,  // after ESC P while answers may come: "> |" makes it a version answer
    DcsText,   // the version answer's text, up to ST (ESC backslash)
    DcsEscape, // ESC inside the version answer's text
  };

  void byte(uint8_t b, std::vector<InputEvent>& out);
  void ground(uint8_t b, bool alt, std::vector<InputEvent>& out);
  void csiByte(uint8_t b, std::vector<InputEvent>& out);
  void ss3Byte(uint8_t b, std::vector<InputEvent>& out);
  void pasteByte(uint8_t b, std::vector<InputEvent>& out);
  void utf8Byte(uint8_t b, std::vector<InputEvent>& out);
  void startUtf8(uint8_t b, bool inPaste);
  void finishCsi(uint8_t final, std::vector<InputEvent>& out);
  void sgrMouse(bool release, std::vector<InputEvent>& out);
  void mouseReport(int code, bool release, int column, int row, std::vector<InputEvent>& out);
  void key(uint16_t code, uint8_t shift, std::vector<InputEvent>& out, char32_t codePoint = 0);
  void character(uint8_t c, bool alt, std::vector<InputEvent>& out);
  void startSequence(State s);
  void abandon(uint8_t b, std::vector<InputEvent>& out);
  void dcsByte(uint8_t b, std::vector<InputEvent>& out);
  void reply(TerminalReply r, uint32_t value, uint32_t state, std::vector<InputEvent>& out);
  void modifiedKey(uint32_t code, uint8_t flags, std::vector<InputEvent>& out);
  // A keypad key: true once sent (or dropped); a keypad character becomes its code.
  bool keypadKey(uint32_t& code, uint8_t flags, std::vector<InputEvent>& out);
  // Escape, Enter, Tab and Backspace with their modifiers; false for other codes.
  bool controlKey(uint32_t code, uint8_t flags, std::vector<InputEvent>& out);
  void nonAsciiKey(uint32_t code, uint8_t flags, std::vector<InputEvent>& out);
  void ctrlCharacterKey(uint8_t c, uint8_t flags, std::vector<InputEvent>& out);
  void kittyKey(std::vector<InputEvent>& out);

  uint64_t escTimeoutMs_;
  uint64_t escTime_ = 0;
  uint64_t now_ = 0;
  State state_ = State::Ground;
  bool alt_ = false; // the sequence came after an extra ESC (Alt)
  // Parameters of the sequence being read (saturated, bounded count).
  std::array<uint32_t, 16> params_{};
  size_t paramCount_ = 0;
  bool paramStarted_ = false;
  uint32_t eventType_ = 0; // the second parameter's sub-parameter (key press, repeat, release)
  size_t subParam_ = 0;    // sub-parameter of the current parameter (after ':')
  uint8_t prefix_ = 0;     // private marker '<', '?', '>' or '='
  uint8_t intermediate_ = 0;
  size_t length_ = 0; // bytes of the sequence so far
  std::array<uint8_t, 3> x10_{};
  size_t x10Count_ = 0;
  // UTF-8 being assembled.
  uint32_t codePoint_ = 0;
  uint32_t utf8Min_ = 0;
  int utf8Left_ = 0;
  bool utf8Alt_ = false;
  bool utf8InPaste_ = false;
  // Paste: how much of the end bracket "ESC [ 2 0 1 ~" has been seen, and a CR just seen.
  size_t pasteMatch_ = 0;
  bool pasteCr_ = false;
  KeyboardProtocol protocol_ = KeyboardProtocol::Legacy;
  bool repliesAsked_ = false;
  bool awaitingReplies_ = false;
  std::array<char, MaxVersionText> version_{};
  size_t versionLength_ = 0;
  uint8_t shift_ = 0;
  uint8_t buttons_ = 0;
  int16_t mouseX_ = -1;
  int16_t mouseY_ = -1;
};

} // namespace qv
