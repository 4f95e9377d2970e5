// The platform under the device layer. The device services (event source,
// screen manager, system error handler, memory pool) call only this interface,
// so their queue, tick, double-click, retry and cache logic is one code path
// whichever host runs: `TerminalHost` for the programs, `HeadlessHost` for tests.
// Exactly one host is installed while the device layer runs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <quillview/devices/host/Cell.h>

namespace qv {

constexpr uint16_t WheelUpCondition = 0x0080;
constexpr uint16_t WheelDownCondition = 0x0100;
constexpr uint16_t WheelLeftCondition = 0x0200;
constexpr uint16_t WheelRightCondition = 0x0400;
constexpr uint16_t WheelConditions = 0x0780;

// What the mouse driver hands its event callback: the condition bits (0x01 moved,
// 0x02/0x04 left pressed/released, 0x08/0x10 right pressed/released, 0x20/0x40
// middle pressed/released), the button bits and the position in driver units (cell x 8).
// The wheel adds one condition bit a notch: 0x80 up, 0x100 down, 0x200 left, 0x400 right.
using MouseCallback = void (*)(uint16_t conditions, uint8_t buttons, int16_t x, int16_t y);

struct LocalDateTime {
  uint16_t year = 1980;
  uint8_t month = 1;     // 1-12
  uint8_t day = 1;       // 1-31
  uint8_t dayOfWeek = 2; // 0 = Sunday
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

// What the display reports about itself: the mode kind (2 black-and-white, 3 colour,
// 7 monochrome), its columns and its rows minus one (0 when it cannot tell).
struct VideoState {
  uint8_t mode = 3;
  uint16_t columns = 80;
  uint16_t rowsMinusOne = 24;
};

class Host {
public:
  virtual ~Host() = default;

  // --- Mouse driver ---------------------------------------------------------
  // Whether any mouse service exists at all.
  virtual bool mousePresent() = 0;
  // Resets the driver: 0 when it is not installed, else its button count.
  virtual uint8_t mouseReset() = 0;
  virtual void mouseSetPosition(int16_t x, int16_t y) = 0;
  virtual void mouseGetState(uint8_t& buttons, int16_t& x, int16_t& y) = 0;
  virtual void mouseSetRange(int16_t maxX, int16_t maxY) = 0;
  // Installs `callback` for the conditions in `mask`; mask 0 or a null callback removes it.
  virtual void mouseSetCallback(uint16_t mask, MouseCallback callback) = 0;
  virtual void mouseShow() = 0;
  virtual void mouseHide() = 0;

  // --- Keyboard ---------------------------------------------------------------
  // Reads what input has arrived, hands mouse reports to the callback and queues
  // keys. Never waits. The event source calls it before each poll.
  virtual void pumpInput() = 0;
  // Whether a key code is waiting, without consuming it.
  virtual bool keyWaiting() = 0;
  // The next key code; 0 when none is waiting.
  virtual uint16_t readKey() = 0;
  // The code point of the character the key readKey last answered typed (see
  // Event::codePoint); 0 for a key that is no printable character.
  virtual char32_t lastKeyCodePoint() { return 0; }
  // Throws away every key waiting.
  virtual void discardKeys() = 0;
  // Waits until a key arrives and returns it (used only by the error prompt).
  virtual uint16_t waitKey() = 0;
  // Shift flags: 0x01 right Shift, 0x02 left Shift, 0x04 Ctrl, 0x08 Alt.
  virtual uint8_t readShiftState() = 0;

  // --- Time -------------------------------------------------------------------
  // Low 16 bits of a monotonic count of 18.2065 ticks a second.
  virtual uint16_t tickTime() = 0;
  virtual LocalDateTime localDateTime() = 0;

  // --- Display ----------------------------------------------------------------
  virtual VideoState videoState() = 0;
  // Switches the display to mode kind `mode` (which clears it and resets the cursor).
  // A display with a single mode ignores the request; the screen manager takes the
  // mode as reported afterwards.
  virtual void setVideoMode(uint8_t mode) { (void)mode; }
  // Takes the display for the program (or gives it back with `leaveDisplay`).
  virtual void enterDisplay() = 0;
  virtual void leaveDisplay() = 0;
  // The screen cells, row by row (the cell layout is in devices/host/Cell.h).
  // Valid until the next `pollResize` that answers true.
  virtual std::span<Cell> cells() = 0;
  // True once after the display changed size; the cells then have the new size.
  virtual bool pollResize() = 0;
  // Blanks the whole screen to attribute 0x07 and homes the cursor.
  virtual void clearDisplay() = 0;
  virtual void setCursorPosition(int16_t x, int16_t y) = 0;
  // Start line high byte, end line low byte; 0x2000 hides the cursor.
  virtual void setCursorShape(uint16_t shape) = 0;
  virtual uint16_t cursorShape() = 0;
  // Brings the visible display up to date with the cells.
  virtual void flush() = 0;
  // Hands copied text (bytes as the framework holds them) to the system's clipboard,
  // where the host has one; a host without one ignores it.
  virtual void setSystemClipboard(std::string_view text) { (void)text; }

  // --- Idle and interruption --------------------------------------------------
  // Flushes, then waits for input or the next timer the host keeps (clock second,
  // held mouse button, pending lone Esc). Returns at once when input is waiting.
  virtual void idleWait() = 0;
  // While set, an interrupt request from outside (SIGINT) sets *flag to 1.
  virtual void setBreakFlag(volatile uint8_t* flag) = 0;
};

// The installed host; none before `installHost`.
Host* host();
// Installs `h` (none uninstalls). The caller keeps ownership.
void installHost(Host* h);

} // namespace qv
