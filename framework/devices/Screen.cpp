/*
 * Takes the display over for a text application, publishes its mode, size and cell memory as
 * globals, and gives it back at the end. detectScreenMode settles the working mode; openScreen
 * then saves the mode and cursor shape it finds, switches if they differ from the working mode and
 * reads the geometry, and closeScreen works back from those saved values. A resize goes through
 * the same geometry step as opening, so both obey the same limits.
 */
#include <quillview/devices/Screen.h>

#include <algorithm>
#include <span>

#include <quillview/devices/EventSource.h>
#include <quillview/devices/SystemError.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/RunError.h>
#include <quillview/devices/host/ScreenLimits.h>
#include <quillview/devices/host/TextRule.h>

namespace qv {

uint16_t screenMode = Colour80;
uint16_t screenWidth = 0;
uint16_t screenHeight = 0;
Cell* screenBuffer = nullptr;
bool checkSnow = false;
uint16_t cursorLines = 0;
uint16_t startupMode = 0xFFFF;

namespace {

// Whether the display is taken (openScreen without closeScreen yet), so that the
// end-of-program step can give it back on an unorderly way out.
bool displayTaken = false;

constexpr uint16_t HiddenCursor = 0x2000;

struct ModeReport {
  uint16_t mode;
  uint16_t columns;
  uint16_t rowsMinusOne;
};

ModeReport readMode() {
  const VideoState v = host()->videoState();
  uint16_t mode = v.mode;
  // A 25-row display reports 24 and keeps its plain mode; one with 50 rows reports 49, so 0x0003
  // becomes 0x0103.
  if (v.rowsMinusOne >= 25) {
    mode |= Font8x8;
  }
  return {mode, v.columns, v.rowsMinusOne};
}

bool usableMode(uint8_t mode) { return mode == 2 || mode == 3 || mode == 7; }

// Size and memory from what the display reports, bounded by the host's cells so
// that no writer can reach past them.
void takeScreenGeometry() {
  const ModeReport r = readMode();
  screenMode = r.mode;
  const std::span<Cell> cells = host()->cells();
  size_t width = std::min<size_t>(r.columns, MaxScreenWidth);
  // Zero means the rows are not reported, and 25 is assumed.
  size_t height = r.rowsMinusOne != 0 ? size_t{r.rowsMinusOne} + 1 : 25;
  height = std::min(height, MaxScreenHeight);
  if (width == 0 || cells.size() < width) {
    width = std::min(cells.size(), MaxScreenWidth);
  }
  if (width != 0) {
    // Only whole rows count: 2000 cells at 80 columns allow 25 rows, even if the display reports
    // 50.
    height = std::min(height, cells.size() / width);
  } else {
    height = 0;
  }
  screenWidth = static_cast<uint16_t>(width);
  screenHeight = static_cast<uint16_t>(height);
  // A plain colour adapter is the one that cannot report its rows; the view writer
  // may use the flag to pace its writes.
  checkSnow = r.rowsMinusOne == 0 && (r.mode & 0xFF) != Mono80;
  screenBuffer = cells.empty() ? nullptr : cells.data();
}

void limitMouse() {
  if (mouseButtonCount != 0 && screenWidth != 0 && screenHeight != 0) {
    // Mouse coordinates run in eighths of a cell, so 80 by 25 gives the limits 639 and 199.
    host()->mouseSetRange(static_cast<int16_t>(screenWidth * 8 - 1),
                          static_cast<int16_t>(screenHeight * 8 - 1));
  }
}

void setMode(uint16_t mode) { host()->setVideoMode(static_cast<uint8_t>(mode & 0xFF)); }

} // namespace

void detectScreenMode() {
  if (host() == nullptr) {
    return;
  }
  const uint16_t mode = readMode().mode;
  // The test looks at the low byte only, but the whole word is kept, so a Font8x8 flag survives.
  screenMode = usableMode(static_cast<uint8_t>(mode & 0xFF)) ? mode : Colour80;
}

void openScreen() {
  if (host() == nullptr) {
    return;
  }
  host()->enterDisplay();
  displayTaken = true;
  startupMode = readMode().mode;
  if (startupMode != screenMode) {
    setMode(screenMode);
  }
  // Read after the mode switch, so that size and memory describe the mode now in force.
  takeScreenGeometry();
  // The shape must be saved before the next call hides the cursor, or closeScreen would restore a
  // hidden one.
  cursorLines = host()->cursorShape();
  host()->setCursorShape(HiddenCursor);
  limitMouse();
}

void closeScreen() {
  if (startupMode == 0xFFFF || host() == nullptr) {
    return;
  }
  // When no mode switch is due, the screen is blanked and the saved cursor shape put back by hand.
  if (startupMode != screenMode) {
    setMode(startupMode);
  } else {
    clearScreen();
    host()->setCursorShape(cursorLines);
  }
  host()->flush();
  if (displayTaken) {
    displayTaken = false;
    host()->leaveDisplay();
  }
}

void clearScreen() {
  if (host() == nullptr) {
    return;
  }
  host()->clearDisplay();
  host()->setCursorPosition(0, 0);
}

void startDeviceLayer() {
  static bool stepAdded = false;
  detectMouse();
  detectScreenMode();
  // Repeated starts detect mouse and mode afresh but register the exit step once.
  if (!stepAdded) {
    stepAdded = true;
    addExitStep(endDeviceLayer);
  }
}

void endDeviceLayer() {
  stopErrorHandling();
  stopEvents();
  if (displayTaken && host() != nullptr) {
    displayTaken = false;
    host()->leaveDisplay();
  }
}

bool updateScreenSize() {
  if (host() == nullptr || !host()->pollResize()) {
    return false;
  }
  const uint16_t oldWidth = screenWidth;
  const uint16_t oldHeight = screenHeight;
  // The buffer is compared as well as the size, because the cells can move while the dimensions
  // stay equal, and callers holding the old pointer must then redraw.
  const Cell* oldBuffer = screenBuffer;
  takeScreenGeometry();
  limitMouse();
  return oldWidth != screenWidth || oldHeight != screenHeight || oldBuffer != screenBuffer;
}

std::vector<std::string> screenText() {
  std::vector<std::string> rows;
  for (size_t y = 0; screenBuffer != nullptr && y < screenHeight; ++y) {
    std::string row;
    for (size_t x = 0; x < screenWidth; ++x) {
      text::appendCellText(row, screenBuffer[y * screenWidth + x]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> screenAttributes() {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::vector<std::string> rows;
  for (size_t y = 0; screenBuffer != nullptr && y < screenHeight; ++y) {
    std::string row;
    for (size_t x = 0; x < screenWidth; ++x) {
      const uint8_t attr = cellAttribute(screenBuffer[y * screenWidth + x]);
      row.push_back(hex[attr >> 4]);
      row.push_back(hex[attr & 0xF]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace qv
