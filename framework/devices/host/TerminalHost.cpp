/*
 * Joins a program that draws in a cell buffer and takes keys and mouse positions to a real
 * terminal. For output, flush has the encoder turn the difference between cells_ and the screen
 * into bytes and writes them with any pending clipboard text. For input, pumpInput reads bytes,
 * the decoder makes events of them, and dispatch passes these to the key queue, the mouse state or
 * the capability answers. Those answers flow back through applyFeatures to the encoder, the
 * decoder and the enter and leave strings. Until enterDisplay has run, flush sends nothing.
 */
#include <quillview/devices/host/TerminalHost.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/tiocl.h>
#endif

#include <quillview/devices/host/KeyCodes.h>
#include <quillview/devices/host/Osc52.h>
#include <quillview/devices/host/ScreenLimits.h>
#include <quillview/devices/host/TerminalMode.h>

namespace qv {

namespace {

constexpr Cell BlankCell = makeCell(' ', 0x07);
constexpr uint16_t HiddenShape = 0x2000;
// At most this many reads a pump, so a flood of input cannot hold the program.
constexpr int MaxReadsPerPump = 16;

// An unset variable and an empty one look the same to callers. The view points into the process
// environment, so a value that must last is copied into a string, as capabilityEnvironment does.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

bool monochromeTerminal(std::string_view term) {
  return term.empty() || term == "dumb" || term == "vt100" || term == "vt102" || term == "vt220" ||
         term.ends_with("-mono") || term.ends_with("-m");
}

// start turns colour on for 3 only and the underline rule on for 7 only, so NO_COLOR, which gives
// 2, has neither. It is tested first and therefore wins over any TERM.
uint8_t modeFromEnvironment() {
  if (!environment("NO_COLOR").empty()) {
    return 2;
  }
  return monochromeTerminal(environment("TERM")) ? 7 : 3;
}

// A switch set in the environment: non-empty and not "0".
bool switchedOn(const char* name) {
  const std::string_view value = environment(name);
  return !value.empty() && value != "0";
}

TerminalCapabilities::Environment capabilityEnvironment() {
  TerminalCapabilities::Environment e;
  e.term = environment("TERM");
  e.colorTerm = environment("COLORTERM");
  e.vgaColours = environment("QV_COLORS") == "vga";
  e.insideTmux = !environment("TMUX").empty();
  e.keyboardProtocols = !switchedOn("QV_LEGACY_KEYS");
  return e;
}

// The keyboard modes pushed on the way in and popped on the way out.
std::string_view keyboardEnterBytes(KeyboardProtocol p) {
  switch (p) {
  case KeyboardProtocol::Kitty: return "\x1b[>1u"; // disambiguate escape codes
  case KeyboardProtocol::ModifyOtherKeys: return "\x1b[>4;2m";
  case KeyboardProtocol::Legacy: break;
  }
  return {};
}

// Must undo exactly what keyboardEnterBytes sent for the same protocol: Kitty pushes an entry on a
// stack, so each push needs its own pop.
std::string_view keyboardLeaveBytes(KeyboardProtocol p) {
  switch (p) {
  case KeyboardProtocol::Kitty: return "\x1b[<u";
  case KeyboardProtocol::ModifyOtherKeys: return "\x1b[>4m"; // back to the terminal's own setting
  case KeyboardProtocol::Legacy: break;
  }
  return {};
}

// The monotonic clock does not jump when the wall clock is set, so deadlines and ticks built on it
// stay correct.
uint64_t monotonicNanoseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

uint64_t monotonicMilliseconds() { return monotonicNanoseconds() / 1000000u; }

// A write may accept only part of the bytes, so the loop goes on from where it stopped; a frame
// cut in the middle would leave half a control sequence on the terminal.
void writeAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t length = bytes.size();
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        // A non-blocking descriptor is full: wait up to 100 ms for room, then try the same bytes
        // again.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return; // the terminal is gone; there is no one left to show anything to
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

} // namespace

TerminalHost::TerminalHost() {
  // If either standard stream is redirected, both directions move to the controlling terminal, so
  // the display still works with piped data. If that cannot be opened, the descriptors stay as
  // they were. ownFd_ records that the destructor has to close it.
  if (::isatty(0) != 1 || ::isatty(1) != 1) {
    ownFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ownFd_ >= 0) {
      inputFd_ = ownFd_;
      outputFd_ = ownFd_;
    }
  }
  start();
}

// The descriptors remain the caller's: ownFd_ is not set here, so the destructor does not close
// them.
TerminalHost::TerminalHost(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
  start();
}

// The order matters. mode_ comes first because the permissions below ask it whether this is a
// terminal; modeKind_, capabilities_ and the encoder's base options must be in place before
// applyFeatures, which reads all three. The cells are sized last.
void TerminalHost::start() {
  mode_ = std::make_unique<TerminalMode>(inputFd_, outputFd_);
  const std::string_view term = environment("TERM");
  const std::string_view noMouse = environment("QV_NO_MOUSE");
  mouseAllowed_ =
      mode_->isTerminal() && !term.empty() && term != "dumb" && (noMouse.empty() || noMouse == "0");
  linuxConsole_ = term == "linux";
  // The Linux console would print the control string as text.
  clipboardAllowed_ = mode_->isTerminal() && !term.empty() && term != "dumb" && !linuxConsole_ &&
                      !switchedOn("QV_NO_OSC52");
  modeKind_ = modeFromEnvironment();
  // Only a terminal that shows our bytes can answer; the Linux console would print
  // the queries it does not know.
  queriesAllowed_ = mode_->isTerminal() && !term.empty() && term != "dumb" && !linuxConsole_;
  capabilities_ = TerminalCapabilities(capabilityEnvironment());
  ScreenEncoderOptions options;
  options.colour = modeKind_ == 3;
  options.underline = modeKind_ == 7;
  options.scrollCommands = !linuxConsole_;
  encoder_.setOptions(options);
  applyFeatures();
  uint16_t columns = 80;
  uint16_t rows = 25;
  measure(columns, rows);
  resizeCells(columns, rows);
}

TerminalHost::~TerminalHost() {
  // The leave bytes and the saved terminal mode need an open descriptor, so the display is given
  // back and mode_ destroyed before ownFd_ is closed.
  leaveDisplay();
  mode_.reset();
  if (ownFd_ >= 0) {
    ::close(ownFd_);
  }
}

bool TerminalHost::isTerminal() const { return mode_->isTerminal(); }

// Tries the terminal, then COLUMNS and LINES, then 80 by 25. Width and height are replaced as a
// pair: a report of 0 columns and 50 rows drops the 50 too. The clamp keeps the result between 1
// and the screen limits, so the cell buffer is never empty.
void TerminalHost::measure(uint16_t& columns, uint16_t& rows) const {
  winsize size{};
  int width = 0;
  int height = 0;
  if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0) {
    width = size.ws_col;
    height = size.ws_row;
  }
  if (width <= 0 || height <= 0) {
    width = std::atoi(std::string(environment("COLUMNS")).c_str());
    height = std::atoi(std::string(environment("LINES")).c_str());
  }
  if (width <= 0 || height <= 0) {
    width = 80;
    height = 25;
  }
  columns = static_cast<uint16_t>(std::clamp(width, 1, int{MaxScreenWidth}));
  rows = static_cast<uint16_t>(std::clamp(height, 1, int{MaxScreenHeight}));
}

// The old contents are not carried over: the whole buffer becomes blank and the program has to
// draw again. The cursor is pulled back inside, so column 100 becomes 79 when the width shrinks to
// 80.
void TerminalHost::resizeCells(uint16_t columns, uint16_t rows) {
  width_ = columns;
  height_ = rows;
  cells_.assign(size_t{columns} * rows, BlankCell);
  cursorX_ = std::min<int16_t>(cursorX_, static_cast<int16_t>(columns - 1));
  cursorY_ = std::min<int16_t>(cursorY_, static_cast<int16_t>(rows - 1));
  encoder_.invalidate();
}

// --- Mouse driver -------------------------------------------------------------

bool TerminalHost::mousePresent() { return mouseAllowed_; }

uint8_t TerminalHost::mouseReset() {
  if (!mouseAllowed_) {
    return 0;
  }
  mouseButtons_ = 0;
  mouseCallback_ = nullptr;
  mouseMask_ = 0;
  return 3;
}

void TerminalHost::mouseSetPosition(int16_t x, int16_t y) {
  mouseX_ = std::clamp<int16_t>(x, 0, mouseMaxX_);
  mouseY_ = std::clamp<int16_t>(y, 0, mouseMaxY_);
}

void TerminalHost::mouseGetState(uint8_t& buttons, int16_t& x, int16_t& y) {
  buttons = mouseButtons_;
  x = mouseX_;
  y = mouseY_;
}

// A negative limit becomes 0, since the clamp in mouseSetPosition needs an upper bound no lower
// than its 0. Setting the position again brings a pointer that is now out of range back inside.
void TerminalHost::mouseSetRange(int16_t maxX, int16_t maxY) {
  mouseMaxX_ = std::max<int16_t>(maxX, 0);
  mouseMaxY_ = std::max<int16_t>(maxY, 0);
  mouseSetPosition(mouseX_, mouseY_);
}

// Mask and callback are set or cleared together: a null callback clears the mask and a zero mask
// drops the callback.
void TerminalHost::mouseSetCallback(uint16_t mask, MouseCallback callback) {
  mouseMask_ = callback != nullptr ? mask : 0;
  mouseCallback_ = mask != 0 ? callback : nullptr;
}

// --- Keyboard -----------------------------------------------------------------

void TerminalHost::pumpInput() {
  TerminalMode::drainWake();
  uint8_t buffer[4096];
  // Reading stops once KeyReadAhead keys are queued, and the remaining bytes wait in the terminal.
  // The limit is checked between reads, so a single read of many keys can pass it.
  for (int i = 0; i < MaxReadsPerPump && !inputClosed_ && keys_.size() < KeyReadAhead; ++i) {
    pollfd p{inputFd_, POLLIN, 0};
    // A zero timeout makes this a test, so the read that follows does not block when nothing has
    // arrived. Hang-up and error count as readable, because the read then reports the end of
    // input.
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      break;
    }
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (n <= 0) {
      inputClosed_ = true; // end of input: nothing more will come
      break;
    }
    const std::span<const uint8_t> bytes(buffer, static_cast<size_t>(n));
    if (observer_) {
      observer_(bytes);
    }
    decoder_.feed(bytes, monotonicMilliseconds(), events_);
    dispatch();
  }
  // Runs even when no byte came, because time alone can settle a pending sequence, such as a lone
  // Esc. The events this yields need their own dispatch.
  decoder_.expire(monotonicMilliseconds(), events_);
  dispatch();
  if (decoder_.awaitingReplies() && monotonicMilliseconds() >= askedAtMs_ + AnswerWaitMs) {
    decoder_.expectReplies(false); // a terminal that answers nothing
    if (capabilities_.giveUp()) {
      applyFeatures();
    }
  }
}

void TerminalHost::applyFeatures() {
  const TerminalFeatures& f = capabilities_.features();
  ScreenEncoderOptions options = encoder_.options();
  options.repeat = f.repeat;
  // The encoder wraps frames longer than this threshold, so the largest size_t switches the
  // wrapping off.
  options.synchronizeAbove = f.synchronizedOutput ? ScreenEncoderOptions{}.synchronizeAbove
                                                  : std::numeric_limits<size_t>::max();
  options.exactColours = modeKind_ == 3 ? f.exactColours : ExactColours::None;
  const ScreenEncoderOptions& now = encoder_.options();
  if (options.repeat != now.repeat || options.synchronizeAbove != now.synchronizeAbove ||
      options.exactColours != now.exactColours) {
    encoder_.setOptions(options);
  }
  const KeyboardProtocol keyboard = queriesAllowed_ ? f.keyboard : KeyboardProtocol::Legacy;
  if (keyboard != keyboard_) {
    // The old protocol is left before the new one is entered, so pushes and pops stay in balance.
    // Going from Legacy to Kitty sends only the push, as Legacy has no bytes.
    std::string change(keyboardLeaveBytes(keyboard_));
    change += keyboardEnterBytes(keyboard);
    keyboard_ = keyboard;
    decoder_.setProtocol(keyboard);
    // When the display is not taken, nothing is written; the next enterDisplay sends the new
    // protocol among its enter bytes.
    if (entered_ && mode_->taken()) {
      writeAll(outputFd_, change);
    }
  }
  updateModeBytes();
}

// Builds both strings from the present state, so they go out of date when keyboard_,
// altModesAsked_ or the Alt answers change; updateModeBytes then renews them. What enter switches
// on, leave switches off, the mouse modes in reverse order.
void TerminalHost::modeBytes(std::string& enter, std::string& leave) const {
  enter = "\x1b[?1049h\x1b[r\x1b[0m\x1b[H\x1b[2J";
  // A signal may cut a frame short: CAN ends a sequence cut in half, then the frame's
  // synchronized output and scroll region end.
  leave = "\x18\x1b[?2026l\x1b[r\x1b[0m\x1b[?2004l";
  if (mouseAllowed_) {
    enter += "\x1b[?1002h\x1b[?1003h\x1b[?1006h";
    leave += "\x1b[?1006l\x1b[?1003l\x1b[?1002l";
  }
  enter += "\x1b[?2004h";
  if (queriesAllowed_) {
    // Alt as an ESC prefix, not an 8-bit meta character; left as found on the way out.
    if (altModesAsked_) {
      // Left out on the first entry, because setting the modes before the queries would make the
      // terminal report our setting instead of its own.
      enter += "\x1b[?1036h\x1b[?1039h";
    }
    enter += keyboardEnterBytes(keyboard_);
    leave += keyboardLeaveBytes(keyboard_); // popped while still on the alternate screen
    if (!capabilities_.metaSendsEscapeWasSet()) {
      leave += "\x1b[?1036l";
    }
    if (!capabilities_.altSendsEscapeWasSet()) {
      leave += "\x1b[?1039l";
    }
  }
  // The switch back to the main screen comes last, so the resets before it take place on the
  // alternate screen.
  leave += "\x1b[0 q\x1b[?25h\x1b[?1049l";
}

void TerminalHost::updateModeBytes() {
  if (!entered_) {
    return;
  }
  std::string enter;
  std::string leave;
  modeBytes(enter, leave);
  mode_->update(enter, leave);
}

// Replies and keys are dealt with first; whatever is left is taken as a mouse event. Callbacks run
// from inside this loop, and events_ is emptied only after it.
void TerminalHost::dispatch() {
  for (const InputEvent& e : events_) {
    if (e.kind == InputEvent::Kind::Reply) {
      if (capabilities_.take(e, decoder_.versionText())) {
        applyFeatures();
      } else {
        updateModeBytes(); // the Alt modes' state before we set them
      }
      continue;
    }
    if (e.kind == InputEvent::Kind::Key) {
      // The shift state travels with the key and reaches shift_ only in readKey, so keys typed
      // ahead keep the state they were pressed with.
      keys_.push_back({e.keyCode, e.shift, e.codePoint});
      continue;
    }
    shift_ = e.shift;
    mouseButtons_ = e.buttons;
    // Cells become mouse units of 8, so column 10 is reported as 80, then limited to the range set
    // by mouseSetRange.
    mouseX_ = std::clamp<int16_t>(static_cast<int16_t>(e.x * 8), 0, mouseMaxX_);
    mouseY_ = std::clamp<int16_t>(static_cast<int16_t>(e.y * 8), 0, mouseMaxY_);
    if (mouseCallback_ != nullptr && (e.conditions & mouseMask_) != 0) {
      mouseCallback_(static_cast<uint16_t>(e.conditions & mouseMask_), mouseButtons_, mouseX_,
                     mouseY_);
    }
  }
  events_.clear();
}

bool TerminalHost::keyWaiting() { return !keys_.empty(); }

uint16_t TerminalHost::readKey() {
  if (keys_.empty()) {
    lastCodePoint_ = 0;
    return 0;
  }
  const QueuedKey k = keys_.front();
  keys_.pop_front();
  shift_ = k.shift;
  lastCodePoint_ = k.codePoint;
  return k.code;
}

void TerminalHost::discardKeys() {
  if (decoder_.awaitingReplies()) {
    // The terminal's answers may be among the bytes waiting: read them, drop the keys.
    pumpInput();
    keys_.clear();
    return;
  }
  // Keys typed ahead may still be bytes on the terminal, or half a sequence in the
  // decoder: they go too.
  if (::tcflush(inputFd_, TCIFLUSH) != 0) {
    // tcflush fails when the input is not a terminal, a pipe for instance, so the waiting bytes
    // are read and thrown away instead.
    dropWaitingInput();
  }
  decoder_.reset();
  keys_.clear();
}

// These bytes reach neither the observer nor the decoder. Reads are limited as in pumpInput, and
// an end of input found here is remembered.
void TerminalHost::dropWaitingInput() {
  uint8_t buffer[4096];
  for (int i = 0; i < MaxReadsPerPump && !inputClosed_; ++i) {
    pollfd p{inputFd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      return;
    }
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (n <= 0) {
      inputClosed_ = true;
    }
  }
}

// Flushes before it waits, so the user sees the current screen. Queued keys are handed out before
// the end of input is considered; after that each call returns KbEsc, as waiting could not bring
// another key. The timeout is -1, no limit, unless a pending Esc has to be settled at its
// deadline.
uint16_t TerminalHost::waitKey() {
  for (;;) {
    flush();
    pumpInput();
    if (keyWaiting()) {
      return readKey();
    }
    if (inputClosed_) {
      return KbEsc;
    }
    int timeout = -1;
    if (decoder_.escPending()) {
      const uint64_t now = monotonicMilliseconds();
      const uint64_t deadline = decoder_.escDeadline();
      timeout = deadline > now ? static_cast<int>(deadline - now) : 0;
    }
    waitForInput(timeout);
  }
}

uint8_t TerminalHost::readShiftState() {
#if defined(__linux__)
  if (linuxConsole_) {
    // The one byte carries the request in and the state out. A state of 0x05, Shift and Ctrl
    // without the right Shift bit, gives 0x02 | 0x04 = 0x06. If the call fails, the state from the
    // last event is used.
    char request = TIOCL_GETSHIFTSTATE;
    if (::ioctl(inputFd_, TIOCLINUX, &request) == 0) {
      // The console's bits: 1 Shift, 4 Ctrl, 8 Alt, 16 left Shift, 32 right Shift.
      const auto state = static_cast<uint8_t>(request);
      uint8_t flags = 0;
      if (state & 0x01) {
        flags |= (state & 0x20) ? 0x01 : 0x02;
      }
      flags |= (state & 0x04) ? 0x04 : 0;
      flags |= (state & 0x08) ? 0x08 : 0;
      return flags;
    }
  }
#endif
  return shift_;
}

// --- Time ---------------------------------------------------------------------

uint16_t TerminalHost::tickTime() {
  // 18.2065 ticks a second: 182065 ticks in 10^13 nanoseconds.
  const unsigned __int128 ticks =
      static_cast<unsigned __int128>(monotonicNanoseconds()) * 182065u / 10000000000000ull;
  // The product needs 128 bits: in 64 it would overflow after about 28 hours of clock time. Ten
  // seconds give 182 ticks. The cast keeps the low 16 bits, so the count wraps about once an hour
  // and callers should compare differences.
  return static_cast<uint16_t>(ticks);
}

LocalDateTime TerminalHost::localDateTime() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  LocalDateTime d;
  d.year = static_cast<uint16_t>(local.tm_year + 1900);
  d.month = static_cast<uint8_t>(local.tm_mon + 1);
  d.day = static_cast<uint8_t>(local.tm_mday);
  d.dayOfWeek = static_cast<uint8_t>(local.tm_wday);
  d.hour = static_cast<uint8_t>(local.tm_hour);
  d.minute = static_cast<uint8_t>(local.tm_min);
  // tm_sec can be 60 in a leap second; callers get 59 at most.
  d.second = static_cast<uint8_t>(std::min(local.tm_sec, 59));
  d.hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
  return d;
}

// --- Display ------------------------------------------------------------------

VideoState TerminalHost::videoState() {
  // The last field is the index of the bottom row, 24 on a screen of 25 rows.
  return {modeKind_, width_, static_cast<uint16_t>(height_ - 1)};
}

void TerminalHost::enterDisplay() {
  if (entered_) {
    return;
  }
  std::string enter;
  std::string leave;
  modeBytes(enter, leave);
  // The terminal is taken before the questions go out, so the answers arrive in the mode the
  // decoder expects and not as echoed text.
  mode_->take(enter, leave);
  entered_ = true;
  decoder_.reset();
  if (queriesAllowed_ && !altModesAsked_) {
    // The round of questions, once. The Alt modes are asked before they are set, so
    // the way out can leave them as they were.
    altModesAsked_ = true;
    std::string ask(TerminalCapabilities::Queries);
    ask += "\x1b[?1036h\x1b[?1039h";
    writeAll(outputFd_, ask);
    decoder_.expectReplies(true);
    askedAtMs_ = monotonicMilliseconds();
    // altModesAsked_ is now true, so the renewed enter string sets the Alt modes whenever the
    // display is entered again.
    updateModeBytes();
  }
  encoder_.invalidate();
  TerminalMode::resized(); // the size is taken now
  uint16_t columns = width_;
  uint16_t rows = height_;
  measure(columns, rows);
  if (columns != width_ || rows != height_) {
    resizeCells(columns, rows);
  }
}

void TerminalHost::leaveDisplay() {
  if (!entered_) {
    return;
  }
  entered_ = false;
  mode_->giveBack();
}

bool TerminalHost::pollResize() {
  if (!TerminalMode::resized()) {
    return false;
  }
  uint16_t columns = width_;
  uint16_t rows = height_;
  measure(columns, rows);
  // The next frame is sent whole even if the size turns out the same, since the terminal may have
  // disturbed its contents while resizing. True is returned only when the cells were remade blank
  // and the program must redraw.
  encoder_.invalidate();
  if (columns == width_ && rows == height_) {
    return false;
  }
  resizeCells(columns, rows);
  return true;
}

// Changes the buffer only; the terminal is cleared by the next flush.
void TerminalHost::clearDisplay() {
  std::fill(cells_.begin(), cells_.end(), BlankCell);
  cursorX_ = 0;
  cursorY_ = 0;
}

void TerminalHost::setCursorPosition(int16_t x, int16_t y) {
  cursorX_ = x;
  cursorY_ = y;
}

void TerminalHost::setCursorShape(uint16_t shape) { cursorShape_ = shape; }

void TerminalHost::flush() {
  if (!entered_ || !mode_->taken()) {
    return; // the terminal is the shell's now (or was given back by a signal)
  }
  if (TerminalMode::redrawNeeded()) {
    encoder_.invalidate();
  }
  CursorState cursor;
  cursor.x = cursorX_;
  cursor.y = cursorY_;
  cursor.visible = (cursorShape_ & HiddenShape) == 0;
  // The high byte holds the cursor's first scan line and the low byte its last; the mask keeps
  // HiddenShape out of the start. 0x0607 gives 6 and 7, and 6 <= 3 fails, so no block; 0x0007
  // gives 0 <= 3, a block.
  const int start = (cursorShape_ >> 8) & 0x1F;
  const int end = cursorShape_ & 0x1F;
  cursor.block = start <= end / 2;
  output_.clear();
  encoder_.encode(cells_, width_, height_, cursor, output_);
  output_ += clipboard_; // after the frame, so never inside one of its sequences
  clipboard_.clear();
  if (!output_.empty()) {
    writeAll(outputFd_, output_);
  }
}

void TerminalHost::setSystemClipboard(std::string_view text) {
  if (!clipboardAllowed_) {
    return;
  }
  std::string control;
  appendOsc52(text, control); // too long: the clipboard is emptied
  // Held until the next flush that reaches the terminal. A second call before then replaces the
  // first text.
  clipboard_ = std::move(control);
}

// --- Idle and interruption ----------------------------------------------------

int TerminalHost::idleTimeoutMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Just past the next second, when a clock on the screen changes.
  int timeout = static_cast<int>(1000 - now.tv_nsec / 1000000) + 1;
  if (mouseButtons_ != 0) {
    timeout = std::min(timeout, 55); // one tick, so held-button repeats keep coming
  }
  const uint64_t t = monotonicMilliseconds();
  if (decoder_.escPending()) {
    const uint64_t deadline = decoder_.escDeadline();
    timeout = std::min(timeout, deadline > t ? static_cast<int>(deadline - t) : 0);
  }
  if (decoder_.awaitingReplies()) {
    const uint64_t deadline = askedAtMs_ + AnswerWaitMs;
    timeout = std::min(timeout, deadline > t ? static_cast<int>(deadline - t) : 0);
  }
  return timeout;
}

// poll skips a negative descriptor. Without that, a closed input would count as ready each time
// and the waiting loops would spin.
void TerminalHost::waitForInput(int timeoutMs) {
  // The wake pipe is emptied by pumpInput, which every loop runs before it waits, so a
  // signal that arrived since then makes this return at once.
  pollfd p[2] = {{inputClosed_ ? -1 : inputFd_, POLLIN, 0},
                 {TerminalMode::wakeDescriptor(), POLLIN, 0}};
  ::poll(p, 2, timeoutMs);
}

// Returning does not mean that a key has come: a signal or the timeout also ends the wait. No
// input is read here, so the caller pumps again afterwards.
void TerminalHost::idleWait() {
  flush();
  if (keyWaiting()) {
    return;
  }
  waitForInput(idleTimeoutMs());
}

void TerminalHost::setBreakFlag(volatile uint8_t* flag) { TerminalMode::setBreakFlag(flag); }

} // namespace qv
