// The system error handler: while the application owns the screen, a failed
// device operation is put to the user on the bottom line ("retry or cancel")
// instead of ending anything, and an interrupt request from outside only sets
// `breakPressed`. The prompt writes screen memory directly and restores it; it
// never goes through the views and never posts events.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// Answers 0 to retry the failed operation, anything else to cancel it.
using SystemErrorHandler = uint16_t (*)(uint16_t code, uint8_t drive);

// Initially `systemErrorPrompt`; a program may replace it.
extern SystemErrorHandler systemErrorHandler;
// Attribute pairs of the prompt: normal in the low byte, highlight in the high byte.
extern uint16_t errorColours;
extern uint16_t errorMonoColours;
// Set whenever an interrupt request arrives while the handler is active. The
// framework never reads or clears it.
extern volatile uint8_t breakPressed;
extern bool errorHandlingActive;

// The drive passed when a failure concerns no drive: messages then leave out their
// drive part. This host has no drive letters, so file errors always pass it.
constexpr uint8_t NoDrive = 0xFF;

void startErrorHandling();
// Does nothing when not active.
void stopErrorHandling();

// The message pattern of error `code` (0-15), or none for another code.
const char* systemErrorMessage(uint16_t code);
// The message for `code` and `drive` as the prompt shows it.
std::string systemErrorText(uint16_t code, uint8_t drive);
// The default handler: the message and "~Enter~ Retry  ~Esc~ Cancel" on the bottom
// line until Enter (0) or Esc (1); the line is then restored exactly.
uint16_t systemErrorPrompt(uint16_t code, uint8_t drive);

// The error code for a host file failure (errno value): EROFS 0, ENXIO 1,
// ENOMEDIUM 2, EIO 12; 14 (device access error) for any other value.
uint16_t systemErrorCodeOf(int errnoValue);

} // namespace qv
