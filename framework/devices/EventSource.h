// The event source: keyboard and mouse turned into Event records, on request.
// The mouse driver's callback fills a 16-entry queue of button transitions; the
// poll turns samples into press, release, motion and repeat events with the
// double-click test. Polls never wait: with nothing there they answer NoEvent.
// Everything hardware-facing goes through `host()`.
#pragma once

#include <array>
#include <cstdint>

#include <quillview/devices/Event.h>
#include <quillview/devices/Geometry.h>
#include <quillview/devices/host/UsKeyboard.h>

namespace qv {

// --- Settings (the mouse options dialog changes them at run time) ------------
// A 16-bit word whose bit 0 is the flag (the high byte stays 0), so a check box can
// take the word's address as its data record.
extern uint16_t mouseSwapButtons;
// A second press within fewer than this many ticks is a double click.
extern uint16_t doubleClickTicks;
// Ticks a button is held before the first MouseRepeat.
extern uint16_t repeatDelayTicks;

// --- State --------------------------------------------------------------------
// Buttons the driver reported at start-up; 0 means no mouse, and then every mouse
// operation does nothing.
extern uint8_t mouseButtonCount;
extern bool mouseEventsActive;
// Kept by the driver callback. The view writer clears `mouseMoved` before it writes
// and looks at it afterwards.
extern volatile uint8_t mouseButtonsNow;
extern Point mousePositionNow;
extern volatile uint8_t mouseMoved;

struct MouseQueueEntry {
  uint16_t time = 0;
  uint16_t buttons = 0; // button bits in the low byte; a wheel notch's direction in the high
  int16_t x = 0;        // cells
  int16_t y = 0;
};

// A ring of 16 transitions, written at the tail and read at the head.
struct MouseQueue {
  static constexpr uint16_t Capacity = 16;
  std::array<MouseQueueEntry, Capacity> entries{};
  uint16_t count = 0;
  uint16_t head = 0;
  uint16_t tail = 0;
};
extern MouseQueue mouseQueue;

// --- Operations ---------------------------------------------------------------
// Finds the mouse and sets `mouseButtonCount`. Run once when the device layer starts.
void detectMouse();
// Installs the driver callback and takes the current state as the last reported one,
// so a button held during start-up produces no press. Only with a mouse.
void startEvents();
// Removes the driver callback. Only while active.
void stopEvents();
void showMouse();
void hideMouse();
// The next mouse event (a wheel notch included), or an all-zero record.
void pollMouseEvent(Event& e);
// The next key event, or an all-zero record. No translation happens here. With no
// key waiting the host's display is brought up to date (flushed).
void pollKeyEvent(Event& e);

// The driver callback: conditions (0x01 moved, 0x02/0x04 left down/up, 0x08/0x10 right
// down/up, 0x20/0x40 middle down/up, 0x80 ... 0x400 a wheel notch up, down, left, right),
// buttons, position in driver units (cell x 8). A notch becomes a MouseWheel event.
void mouseEventCallback(uint16_t conditions, uint8_t buttons, int16_t x, int16_t y);

// The letter or digit an Alt key stands for (0xF0 for Alt-Space), else 0.
uint8_t altCharOf(uint16_t keyCode);
// The Alt key code for a hot-key character, else 0.
uint16_t altKeyOf(uint8_t c);
// The WordStar-style control keys as cursor-motion keys; other codes unchanged.
uint16_t controlToMotionKey(uint16_t keyCode);

} // namespace qv
