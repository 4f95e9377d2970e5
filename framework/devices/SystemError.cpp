/*
 * Turns a failed file operation into a retry-or-cancel question on the bottom screen row.
 * startErrorHandling installs a hook that maps the errno value to a message code and asks
 * systemErrorHandler; the default handler builds a line, swaps it with the bottom row, waits for a
 * key and swaps it back. stopErrorHandling puts the earlier hook back and detaches the break flag.
 */
#include <quillview/devices/SystemError.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/Event.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/HostFiles.h>

namespace qv {

SystemErrorHandler systemErrorHandler = systemErrorPrompt;
uint16_t errorColours = 0x4E4F;
uint16_t errorMonoColours = 0x7070;
volatile uint8_t breakPressed = 0;
bool errorHandlingActive = false;

namespace {

constexpr std::array<const char*, 16> messages = {
    "Disk is write-protected in drive %c", // 0
    "Critical disk error on drive %c",     // 1
    "Disk is not ready in drive %c",       // 2
    "Critical disk error on drive %c",     // 3
    "Data integrity error on drive %c",    // 4
    "Critical disk error on drive %c",     // 5
    "Seek error on drive %c",              // 6
    "Unknown media type in drive %c",      // 7
    "Sector not found on drive %c",        // 8
    "Printer out of paper",                // 9
    "Write fault on drive %c",             // 10
    "Read fault on drive %c",              // 11
    "Hardware failure on drive %c",        // 12
    "Bad memory image of FAT detected",    // 13
    "Device access error",                 // 14
    "Insert diskette in drive %c",         // 15
};

constexpr std::string_view prompt = "~Enter~ Retry  ~Esc~ Cancel";

CriticalErrorHook previousHook = nullptr;

// The file services' hook: the prompt decides, 0 retries.
int criticalFileError(int errnoValue) {
  // Any nonzero answer from a replaced handler is reduced to 1, which cancels.
  return systemErrorHandler(systemErrorCodeOf(errnoValue), NoDrive) == 0 ? 0 : 1;
}

// Without a drive the drive part (" in drive %c", " on drive %c") is left out.
std::string_view withoutDrivePart(std::string_view pattern) {
  constexpr std::string_view tail = " drive %c";
  // Cuts the tail and then the preposition before it: "Seek error on drive %c" becomes "Seek error
  // on", then "Seek error". Patterns without that tail, such as the printer message, pass
  // unchanged.
  if (pattern.size() > tail.size() + 3 && pattern.ends_with(tail)) {
    const std::string_view head = pattern.substr(0, pattern.size() - tail.size());
    const size_t space = head.rfind(' ');
    if (space != std::string_view::npos) {
      return head.substr(0, space);
    }
  }
  return pattern;
}

// Swapping instead of copying lets the same call show the prompt and later restore the row: in
// between, `line` holds the user's original cells.
void exchangeBottomRow(DrawBuffer& line, size_t width) {
  Cell* row = screenBuffer + static_cast<size_t>(screenHeight - 1) * screenWidth;
  std::swap_ranges(row, row + width, line.data());
}

uint16_t readAnswer() {
  Host* h = host();
  const uint16_t shape = h->cursorShape();
  h->setCursorShape(0x2000);
  // Keys typed before the question appeared are thrown away, so that they cannot answer it.
  h->discardKeys();
  uint16_t answer = 1;
  for (;;) {
    // Keys other than Enter and Esc are ignored and the wait goes on.
    const uint16_t key = h->waitKey();
    if (key == KbEnter) {
      answer = 0;
      break;
    }
    if (key == KbEsc) {
      answer = 1;
      break;
    }
  }
  h->setCursorShape(shape);
  return answer;
}

} // namespace

const char* systemErrorMessage(uint16_t code) {
  return code < messages.size() ? messages[code] : nullptr;
}

std::string systemErrorText(uint16_t code, uint8_t drive) {
  const char* pattern = systemErrorMessage(code);
  // Codes past the table get the general device access text, the same one unmapped errno values
  // lead to.
  if (pattern == nullptr) {
    pattern = messages[14];
  }
  const std::string_view shown = drive == NoDrive ? withoutDrivePart(pattern) : pattern;
  // Drives count from zero: 0 shows as A, 2 as C.
  return formatText(shown, {static_cast<char>('A' + drive)});
}

uint16_t systemErrorPrompt(uint16_t code, uint8_t drive) {
  if (host() == nullptr || screenBuffer == nullptr || screenWidth == 0 || screenHeight == 0) {
    return 1; // nobody to ask: cancel
  }
  // The low byte alone is compared, because screenMode may also carry Font8x8.
  const uint16_t colours = (screenMode & 0xFF) == Mono80 ? errorMonoColours : errorColours;
  const size_t width = std::min<size_t>(screenWidth, DrawBuffer::size());
  DrawBuffer line;
  line.putRepeated(0, ' ', static_cast<uint8_t>(colours & 0xFF), static_cast<uint16_t>(width));
  // The line is the screen's width (the original display's was 80): the prompt ends
  // in the last cell but one, whatever the width.
  const std::span<Cell> cells = std::span<Cell>(line.cells).first(width);
  putTildeString(cells.subspan(std::min<size_t>(1, width)), systemErrorText(code, drive), colours);
  // The prompt is drawn after the message, so on a narrow screen it covers the message's end. A
  // start that would be negative is raised to 0 below.
  const int promptAt = static_cast<int>(width) - 1 - tildeLength(prompt);
  putTildeString(cells.subspan(static_cast<size_t>(std::max(promptAt, 0))), prompt, colours);

  exchangeBottomRow(line, width);
  host()->flush();
  const uint16_t answer = readAnswer();
  exchangeBottomRow(line, width);
  host()->flush();
  return answer;
}

uint16_t systemErrorCodeOf(int errnoValue) {
  switch (errnoValue) {
  case EROFS: return 0;
  case ENXIO: return 1;
#ifdef ENOMEDIUM
  case ENOMEDIUM: return 2;
#endif
  case EIO: return 12;
  default: return 14;
  }
}

void startErrorHandling() {
  // A second start would save this unit's own hook as the previous one, and stopping could then no
  // longer bring back the original.
  if (errorHandlingActive) {
    return;
  }
  if (host() != nullptr) {
    host()->setBreakFlag(&breakPressed);
  }
  previousHook = setCriticalErrorHook(criticalFileError);
  errorHandlingActive = true;
}

void stopErrorHandling() {
  if (!errorHandlingActive) {
    return;
  }
  errorHandlingActive = false;
  setCriticalErrorHook(previousHook);
  previousHook = nullptr;
  if (host() != nullptr) {
    host()->setBreakFlag(nullptr);
  }
}

} // namespace qv
