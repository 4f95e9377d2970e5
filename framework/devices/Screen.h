// The screen manager: which text mode the display is in, the screen's size and
// its cell memory, the cursor shape found at start, and the device layer's
// start-up and end-of-program steps. Only this unit writes the state below; the
// rest of the system reads it. Screen memory is the host's cell buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <quillview/devices/DrawBuffer.h>

namespace qv {

// Mode words: the mode number in the low byte, Font8x8 when more than 25 rows show.
constexpr uint16_t BlackWhite80 = 0x0002;
constexpr uint16_t Colour80 = 0x0003;
constexpr uint16_t Mono80 = 0x0007;
constexpr uint16_t Font8x8 = 0x0100;

extern uint16_t screenMode;
// Columns and rows; 16-bit on this host, bounded by MaxScreenWidth x MaxScreenHeight.
extern uint16_t screenWidth;
extern uint16_t screenHeight;
// The first cell of screen memory: screenHeight rows of screenWidth cells, top row
// first. None while the screen is not open. Re-read after `updateScreenSize`.
extern Cell* screenBuffer;
// Writing only during retrace: never needed here, always false.
extern bool checkSnow;
// The cursor shape found when the screen was opened (start line high, end line low).
extern uint16_t cursorLines;
// The mode found when the screen was opened; 0xFFFF while it never was.
extern uint16_t startupMode;

// Takes the display's mode as the working mode (colour when it is none of the three).
void detectScreenMode();
// Takes the display, switches to the working mode and publishes size and memory.
void openScreen();
// Gives the display back in the mode it had (does nothing when never opened).
void closeScreen();
// Blanks the whole screen to attribute 0x07 and homes the cursor.
void clearScreen();
// The device layer's start-up: detectMouse, detectScreenMode and the end-of-program
// step `endDeviceLayer`. Needs an installed host.
void startDeviceLayer();
// Stops the error handler and the events, and gives back a display still taken.
// Safe to call more than once and with no host installed.
void endDeviceLayer();
// Takes a new display size when the host reports one: true when screenWidth,
// screenHeight and screenBuffer changed (the caller then re-lays out and redraws).
bool updateScreenSize();

// The screen's characters as rows of UTF-8, and its attributes as rows of two hex
// digits a cell; for tests and bug reports. A two-column cluster is its text
// once, its right half adds nothing, so a row reads as the terminal shows it.
std::vector<std::string> screenText();
std::vector<std::string> screenAttributes();

} // namespace qv
