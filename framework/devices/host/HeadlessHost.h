// A host with no terminal: an in-memory screen of any size, a scripted keyboard,
// a scripted mouse driver whose reports carry explicit tick times, and a clock
// and date the test sets. Unit and integration tests run the real framework on it
// and read the screen cell by cell. It never blocks and never touches the process'
// terminal, signals or files.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/InputDecoder.h>

namespace qv {

class HeadlessHost final : public Host {
public:
  // A screen of `width` x `height` cells in colour mode, blank (space in attribute 0x07).
  explicit HeadlessHost(uint16_t width = 80, uint16_t height = 25);

  // --- Set-up by the test ---------------------------------------------------------
  // Gives the screen a new size (blank cells); the next pollResize answers true.
  void setSize(uint16_t width, uint16_t height);
  // The display's mode kind (2, 3, 7 or any other number the screen must refuse).
  void setMode(uint8_t mode) { mode_ = mode; }
  // Whether the display reports its rows (an adapter without the font service does not).
  void setReportsRows(bool reports) { reportsRows_ = reports; }
  // Buttons the mouse driver reports on reset; 0 = driver not installed.
  void setMouseButtons(uint8_t count) { mouseButtons_ = count; }
  void setMousePresent(bool present) { mousePresent_ = present; }
  void setTicks(uint16_t ticks) { ticks_ = ticks; }
  void advanceTicks(uint16_t ticks) { ticks_ = static_cast<uint16_t>(ticks_ + ticks); }
  void setDateTime(const LocalDateTime& when) { dateTime_ = when; }
  void setShiftState(uint8_t flags) { shiftState_ = flags; }

  // --- Scripted keyboard ----------------------------------------------------------
  // Queues a key press; the keyboard augmentation applies to it with `shiftFlags`,
  // which also become the shift state.
  void pressKey(uint16_t keyCode, uint8_t shiftFlags = 0);
  // Queues each byte of `text` as the key a US keyboard gives for that cp437 character.
  void typeText(std::string_view text);
  // Queues the characters of UTF-8 `utf8` as a terminal delivers them: a character
  // code page 437 has as its usual key, any other as KbCodePoint with its code
  // point; a byte that is not UTF-8 as the cp437 character it is.
  void typeUtf8(std::string_view utf8);
  // Queues one typed character by its code point (as typeUtf8 does).
  void typeCodePoint(char32_t cp);
  // The key code a US keyboard gives for character `c` (0 when there is none).
  static uint16_t keyCodeOf(char c);
  // Called by waitKey while no key is queued; it may look at the screen and press
  // keys. When it presses none, waitKey answers Esc.
  std::function<void(HeadlessHost&)> onWaitKey;

  // --- Terminal bytes -------------------------------------------------------------
  // Runs `bytes` through the terminal input decoder as one read arriving at `tick`:
  // the keys it gives are queued, each making its shift flags the shift state when
  // it is read; its mouse reports are delivered once the clock reaches `tick`. A lone
  // Esc at the end waits, as on a terminal, for the next bytes or for the clock to
  // pass its timeout.
  void feedBytes(std::string_view bytes, uint16_t tick);

  // --- Scripted mouse driver ------------------------------------------------------
  // A driver report handed to the callback once the clock reaches `tick`, at that
  // tick: condition bits, buttons and the position in cells.
  void mouseAt(uint16_t tick, uint16_t conditions, uint8_t buttons, int16_t cellX, int16_t cellY);
  // The same with the condition bits worked out from the previous report's buttons
  // and position.
  void mouseTo(uint16_t tick, uint8_t buttons, int16_t cellX, int16_t cellY);
  // A report at the current tick, delivered at once.
  void mouseNow(uint8_t buttons, int16_t cellX, int16_t cellY);
  // A wheel notch (WheelUp, WheelDown, WheelLeft or WheelRight) at a cell, with the
  // buttons of the previous report: reported at `tick`, or at once.
  void mouseWheel(uint16_t tick, uint8_t direction, int16_t cellX, int16_t cellY);
  void wheelNow(uint8_t direction, int16_t cellX, int16_t cellY);

  // --- Interruption ---------------------------------------------------------------
  // An interrupt request from outside: sets the break flag when one is set.
  void triggerBreak();

  // --- What the test reads --------------------------------------------------------
  uint16_t width() const { return width_; }
  uint16_t height() const { return height_; }
  Cell cell(int x, int y) const;
  // Rows of the screen's characters as UTF-8: each cell's cluster, nothing for
  // the right half of a two-column cluster, so a row reads as the terminal shows it.
  std::vector<std::string> text() const;
  // Rows of attributes, two hex digits a cell.
  std::vector<std::string> attributes() const;
  int16_t cursorX() const { return cursorX_; }
  int16_t cursorY() const { return cursorY_; }
  uint8_t mode() const { return mode_; }
  // Every mode the screen manager asked for, in order.
  const std::vector<uint8_t>& modeRequests() const { return modeRequests_; }
  bool displayEntered() const { return displayEntered_; }
  int flushCount() const { return flushCount_; }
  int idleWaitCount() const { return idleWaitCount_; }
  int waitKeyStarved() const { return waitKeyStarved_; }
  bool mouseVisible() const { return mouseShown_ > 0; }
  int mouseShowCalls() const { return mouseShowCalls_; }
  bool callbackInstalled() const { return callback_ != nullptr; }
  uint16_t callbackMask() const { return callbackMask_; }
  int16_t mouseRangeX() const { return rangeX_; }
  int16_t mouseRangeY() const { return rangeY_; }
  bool breakFlagSet() const { return breakFlag_ != nullptr; }
  size_t keysWaiting() const { return keys_.size(); }
  // Every text handed to the system clipboard, in order.
  const std::vector<std::string>& systemClipboard() const { return clipboard_; }

  // --- Host -----------------------------------------------------------------------
  bool mousePresent() override { return mousePresent_; }
  uint8_t mouseReset() override;
  void mouseSetPosition(int16_t x, int16_t y) override;
  void mouseGetState(uint8_t& buttons, int16_t& x, int16_t& y) override;
  void mouseSetRange(int16_t maxX, int16_t maxY) override;
  void mouseSetCallback(uint16_t mask, MouseCallback callback) override;
  void mouseShow() override;
  void mouseHide() override;
  void pumpInput() override;
  bool keyWaiting() override { return !keys_.empty(); }
  uint16_t readKey() override;
  char32_t lastKeyCodePoint() override { return lastCodePoint_; }
  void discardKeys() override { keys_.clear(); }
  uint16_t waitKey() override;
  uint8_t readShiftState() override { return shiftState_; }
  uint16_t tickTime() override { return ticks_; }
  LocalDateTime localDateTime() override { return dateTime_; }
  VideoState videoState() override;
  void setVideoMode(uint8_t mode) override;
  void enterDisplay() override { displayEntered_ = true; }
  void leaveDisplay() override { displayEntered_ = false; }
  std::span<Cell> cells() override { return cells_; }
  bool pollResize() override;
  void clearDisplay() override;
  void setCursorPosition(int16_t x, int16_t y) override;
  void setCursorShape(uint16_t shape) override { cursorShape_ = shape; }
  uint16_t cursorShape() override { return cursorShape_; }
  void flush() override { ++flushCount_; }
  void setSystemClipboard(std::string_view text) override { clipboard_.emplace_back(text); }
  void idleWait() override { ++idleWaitCount_; }
  void setBreakFlag(volatile uint8_t* flag) override { breakFlag_ = flag; }

private:
  struct Report {
    uint16_t tick;
    uint16_t conditions;
    uint8_t buttons;
    int16_t x;
    int16_t y;
  };
  void deliver(const Report& r);
  void takeDecoded(uint16_t tick);

  uint16_t width_;
  uint16_t height_;
  std::vector<Cell> cells_;
  bool resized_ = false;
  uint8_t mode_ = 3;
  bool reportsRows_ = true;
  std::vector<uint8_t> modeRequests_;
  bool displayEntered_ = false;
  int16_t cursorX_ = 0;
  int16_t cursorY_ = 0;
  uint16_t cursorShape_ = 0x0607;
  int flushCount_ = 0;
  int idleWaitCount_ = 0;
  int waitKeyStarved_ = 0;
  std::vector<std::string> clipboard_;

  struct QueuedKey {
    uint16_t code;
    char32_t codePoint;
    // A decoded key's shift flags, which become the shift state when it is read
    // (as on a terminal); -1 for a pressed key, whose flags applied at once.
    int16_t shift = -1;
  };
  std::deque<QueuedKey> keys_;
  char32_t lastCodePoint_ = 0;
  uint8_t shiftState_ = 0;

  bool mousePresent_ = true;
  uint8_t mouseButtons_ = 3;
  uint8_t mouseButtonsHeld_ = 0;
  int16_t mouseX_ = 0; // driver units
  int16_t mouseY_ = 0;
  int16_t rangeX_ = 0;
  int16_t rangeY_ = 0;
  int mouseShown_ = 0;
  int mouseShowCalls_ = 0;
  uint16_t callbackMask_ = 0;
  MouseCallback callback_ = nullptr;
  std::vector<Report> pending_; // in the order the test scripted them
  uint8_t scriptButtons_ = 0;   // for mouseTo: the last scripted state
  int16_t scriptX_ = 0;
  int16_t scriptY_ = 0;

  InputDecoder decoder_;
  std::vector<InputEvent> decoded_;

  uint16_t ticks_ = 0;
  LocalDateTime dateTime_;
  volatile uint8_t* breakFlag_ = nullptr;
};

} // namespace qv
