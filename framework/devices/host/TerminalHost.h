// The host the programs run on: a POSIX terminal. The terminal is the display
// (alternate screen, cells flushed as the fewest bytes by ScreenEncoder), the
// keyboard (bytes decoded to PC key codes by InputDecoder) and the mouse driver
// (SGR reports, any-motion tracking). It waits in poll() when idle, so an idle
// program uses no processor time, and it gives the terminal back on every way out
// (TerminalMode).
//
// Environment: NO_COLOR (non-empty) gives the black-and-white mode; TERM unset,
// dumb, vt100, vt102, vt220 or ending in -mono or -m the monochrome mode; any other
// the colour mode. QV_NO_MOUSE (non-empty, not "0") switches the mouse off; so
// does TERM=dumb. QV_COLORS=vga draws the 16 colours as the VGA's own RGB values:
// 24-bit where COLORTERM is truecolor or 24bit (or the terminal's answers name one
// with 24 bits), the nearest 256-colour entries where TERM names a 256color terminal,
// else as the 16 ANSI colours of the terminal's theme.
// On taking the display the terminal is asked what it offers (TerminalCapabilities);
// the first frame does not wait for the answers. Where it has the keyboard protocol or
// modifyOtherKeys, that mode is pushed and popped with the other modes, and keys
// arrive unambiguous (Ctrl-I is not Tab, a lone Esc needs no wait); QV_LEGACY_KEYS
// (non-empty, not "0") keeps the keys as before.
// Copied text goes to the terminal's clipboard (OSC 52) unless QV_NO_OSC52 is set
// (non-empty, not "0") or the terminal is the Linux console or dumb.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/InputDecoder.h>
#include <quillview/devices/host/ScreenEncoder.h>
#include <quillview/devices/host/TerminalCapabilities.h>

namespace qv {

class TerminalMode;

class TerminalHost final : public Host {
public:
  // Uses standard input and output when both are a terminal, else /dev/tty; with no
  // terminal at all, standard input and output as they are (no line settings).
  TerminalHost();
  // The terminal on these descriptors (the caller keeps them open), e.g. a pseudo-terminal.
  TerminalHost(int inputFd, int outputFd);
  // Gives the terminal back if it is still taken.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // --- Mouse driver ---
  bool mousePresent() override;
  uint8_t mouseReset() override;
  void mouseSetPosition(int16_t x, int16_t y) override;
  void mouseGetState(uint8_t& buttons, int16_t& x, int16_t& y) override;
  void mouseSetRange(int16_t maxX, int16_t maxY) override;
  void mouseSetCallback(uint16_t mask, MouseCallback callback) override;
  void mouseShow() override {}
  void mouseHide() override {}

  // --- Keyboard ---
  void pumpInput() override;
  bool keyWaiting() override;
  uint16_t readKey() override;
  void discardKeys() override;
  uint16_t waitKey() override;
  uint8_t readShiftState() override;

  // --- Time ---
  uint16_t tickTime() override;
  LocalDateTime localDateTime() override;

  // --- Display ---
  VideoState videoState() override;
  void enterDisplay() override;
  void leaveDisplay() override;
  std::span<Cell> cells() override { return cells_; }
  bool pollResize() override;
  void clearDisplay() override;
  void setCursorPosition(int16_t x, int16_t y) override;
  void setCursorShape(uint16_t shape) override;
  uint16_t cursorShape() override { return cursorShape_; }
  void flush() override;
  // Queued for the next flush, which writes it after the frame; a later copy
  // replaces one not yet sent.
  void setSystemClipboard(std::string_view text) override;

  // --- Idle and interruption ---
  void idleWait() override;
  void setBreakFlag(volatile uint8_t* flag) override;

  // --- For tools ---
  // Called with every chunk of bytes read from the terminal, before it is decoded.
  void setInputObserver(std::function<void(std::span<const uint8_t>)> observer) {
    observer_ = std::move(observer);
  }
  bool isTerminal() const;
  // The size of the terminal window as it is now (columns, rows), bounded by the
  // screen limits; 80 x 25 when it cannot be told.
  void measure(uint16_t& columns, uint16_t& rows) const;

  // Keys decoded ahead of the program at most: past this, input is left waiting in
  // the terminal until the program has taken keys. Nothing is ever dropped.
  static constexpr size_t KeyReadAhead = 4096;
  char32_t lastKeyCodePoint() override { return lastCodePoint_; }

  // What the terminal was found to offer (TerminalCapabilities), so far.
  const TerminalCapabilities& capabilities() const { return capabilities_; }
  KeyboardProtocol keyboardProtocol() const { return keyboard_; }
  // How long the terminal's answers are awaited before it counts as answering nothing.
  static constexpr uint64_t AnswerWaitMs = 1000;

private:
  struct QueuedKey {
    uint16_t code;
    uint8_t shift;
    char32_t codePoint;
  };

  void start();
  void resizeCells(uint16_t columns, uint16_t rows);
  void dispatch();
  // Reads and throws away what input is waiting (when it cannot be flushed).
  void dropWaitingInput();
  void waitForInput(int timeoutMs);
  int idleTimeoutMs();
  // Follows what the terminal was found to offer: the flush's options, the keyboard mode.
  void applyFeatures();
  void modeBytes(std::string& enter, std::string& leave) const;
  void updateModeBytes();

  int inputFd_ = 0;
  int outputFd_ = 1;
  int ownFd_ = -1; // /dev/tty when we opened it
  std::unique_ptr<TerminalMode> mode_;
  bool entered_ = false;
  bool inputClosed_ = false;
  bool mouseAllowed_ = false;
  bool clipboardAllowed_ = false;
  std::string clipboard_; // the control string the next flush sends
  bool linuxConsole_ = false;
  uint8_t modeKind_ = 3;
  bool queriesAllowed_ = false;
  bool altModesAsked_ = false;
  uint64_t askedAtMs_ = 0;
  TerminalCapabilities capabilities_{TerminalCapabilities::Environment{}};
  KeyboardProtocol keyboard_ = KeyboardProtocol::Legacy;

  InputDecoder decoder_;
  ScreenEncoder encoder_;
  std::vector<InputEvent> events_;
  std::string output_;
  std::function<void(std::span<const uint8_t>)> observer_;

  std::vector<Cell> cells_;
  uint16_t width_ = 80;
  uint16_t height_ = 25;
  int16_t cursorX_ = 0;
  int16_t cursorY_ = 0;
  uint16_t cursorShape_ = 0x0607;

  std::deque<QueuedKey> keys_;
  char32_t lastCodePoint_ = 0;
  uint8_t shift_ = 0;

  uint16_t mouseMask_ = 0;
  MouseCallback mouseCallback_ = nullptr;
  uint8_t mouseButtons_ = 0;
  int16_t mouseX_ = 0;
  int16_t mouseY_ = 0;
  int16_t mouseMaxX_ = 0x7FFF;
  int16_t mouseMaxY_ = 0x7FFF;
};

} // namespace qv
