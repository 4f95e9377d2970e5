/*
 * Plays the display, keyboard and mouse in memory, so that a program can run from a script without
 * a terminal. Keys wait in a queue until readKey or waitKey takes them; mouse reports wait with a
 * tick until pumpInput finds them due and passes them to the callback. Raw bytes go through the
 * input decoder and end in the same two queues. The screen is a plain cell vector that text and
 * attributes read back for inspection.
 */
#include <quillview/devices/host/HeadlessHost.h>

#include <algorithm>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/KeyCodes.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/devices/host/UsKeyboard.h>

namespace qv {
namespace {

constexpr Cell BlankCell = makeCell(' ', 0x07);

} // namespace

HeadlessHost::HeadlessHost(uint16_t width, uint16_t height)
    : width_(width), height_(height), cells_(size_t{width} * height, BlankCell) {}

void HeadlessHost::setSize(uint16_t width, uint16_t height) {
  width_ = width;
  height_ = height;
  // The contents are lost and the storage may move, so pointers into the old cells are stale until
  // the geometry is taken again; the flag set below announces this through pollResize.
  cells_.assign(size_t{width} * height, BlankCell);
  resized_ = true;
}

void HeadlessHost::pressKey(uint16_t keyCode, uint8_t shiftFlags) {
  // The shift state changes at once, not when the key is read.
  shiftState_ = shiftFlags;
  const uint16_t code = augmentKeyCode(keyCode, shiftFlags);
  const auto c = static_cast<uint8_t>(code & 0xFF);
  // Keys with a control character or nothing in the low byte, such as Enter (0x1C0D), carry code
  // point 0.
  keys_.push_back({code, c >= 0x20 && c != 0x7F ? cp437ToUnicode(c) : char32_t{0}});
}

void HeadlessHost::typeCodePoint(char32_t cp) {
  // Characters with a cp437 byte are typed as that byte, ASCII ones with their scan code. Others
  // from U+00A0 up are queued as KbCodePoint with the code point beside it, and remaining control
  // characters are dropped.
  const int c = unicodeToCp437(cp);
  if (c >= 0x20 && c < 0x7F) {
    pressKey(keyCodeOf(static_cast<char>(c)));
  } else if (c >= 0x80) {
    pressKey(static_cast<uint16_t>(c));
  } else if (cp == '\r' || cp == '\n' || cp == '\t' || cp == 0x1B || cp == 0x08) {
    pressKey(keyCodeOf(static_cast<char>(cp)));
  } else if (cp >= 0xA0) {
    shiftState_ = 0;
    keys_.push_back({KbCodePoint, cp});
  }
}

void HeadlessHost::typeUtf8(std::string_view utf8) {
  for (size_t p = 0; p < utf8.size();) {
    char32_t cp;
    const size_t n = text::decodeUtf8(utf8, p, cp);
    if (n == 0) {
      // Not UTF-8: the byte is typed as the cp437 character it is.
      if (const uint16_t code = keyCodeOf(utf8[p]); code != 0) {
        pressKey(code);
      }
      ++p;
      continue;
    }
    typeCodePoint(cp);
    // Advances by the whole decoded sequence, whereas an undecodable byte above moves on by one.
    p += n;
  }
}

// Scan code in the high byte, character in the low byte. Carriage return and line feed both give
// Enter.
uint16_t HeadlessHost::keyCodeOf(char c) {
  if (c == '\r' || c == '\n') {
    return 0x1C0D;
  }
  if (c == '\t') {
    return 0x0F09;
  }
  if (c == 0x1B) {
    return 0x011B;
  }
  if (c == 0x08) {
    return 0x0E08;
  }
  if (const CharKey key = usKeyOf(static_cast<uint8_t>(c)); key.scan != 0) {
    return static_cast<uint16_t>((key.scan << 8) | static_cast<uint8_t>(c));
  }
  // Other characters (code page 437 above 0x7F) come with no scan code.
  return static_cast<uint8_t>(c);
}

void HeadlessHost::typeText(std::string_view text) {
  for (const char c : text) {
    if (const uint16_t code = keyCodeOf(c); code != 0) {
      pressKey(code);
    }
  }
}

namespace {
// The decoder's clock: a tick is 55 ms, so a lone Esc times out by the next tick.
uint64_t millisecondsAt(uint16_t tick) { return uint64_t{tick} * 55; }
} // namespace

void HeadlessHost::feedBytes(std::string_view bytes, uint16_t tick) {
  decoder_.feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                millisecondsAt(tick), decoded_);
  takeDecoded(tick);
}

void HeadlessHost::takeDecoded(uint16_t tick) {
  for (const InputEvent& e : decoded_) {
    if (e.kind == InputEvent::Kind::Key) {
      // The shift state travels with the key and takes effect in readKey, so queued keys with
      // different shifts keep their own.
      keys_.push_back({e.keyCode, e.codePoint, e.shift});
    } else if (e.kind == InputEvent::Kind::Mouse) {
      shiftState_ = e.shift;
      mouseAt(tick, e.conditions, e.buttons, e.x, e.y);
    }
  }
  // Emptied so that the next feed or expiry does not queue the same events again.
  decoded_.clear();
}

void HeadlessHost::mouseAt(uint16_t tick, uint16_t conditions, uint8_t buttons, int16_t cellX,
                           int16_t cellY) {
  pending_.push_back({tick, conditions, buttons, cellX, cellY});
  // These follow the last report queued, not the last delivered, so a script can line up several
  // steps and each is compared with the one before it.
  scriptButtons_ = buttons;
  scriptX_ = cellX;
  scriptY_ = cellY;
}

void HeadlessHost::mouseTo(uint16_t tick, uint8_t buttons, int16_t cellX, int16_t cellY) {
  uint16_t conditions = (cellX != scriptX_ || cellY != scriptY_) ? 0x01 : 0x00;
  // Presses and releases are the differences from the previous step: going from no button to
  // LeftButton in the same cell gives 0x02, letting go gives 0x04, and a change of cell adds 0x01.
  const uint8_t down = buttons & ~scriptButtons_;
  const uint8_t up = scriptButtons_ & ~buttons;
  constexpr struct {
    uint8_t button;
    uint16_t pressed;
    uint16_t released;
  } bits[] = {{LeftButton, 0x02, 0x04}, {RightButton, 0x08, 0x10}, {MiddleButton, 0x20, 0x40}};
  for (const auto& b : bits) {
    conditions |= (down & b.button) ? b.pressed : 0;
    conditions |= (up & b.button) ? b.released : 0;
  }
  mouseAt(tick, conditions, buttons, cellX, cellY);
}

void HeadlessHost::mouseNow(uint8_t buttons, int16_t cellX, int16_t cellY) {
  // Stamped with the current tick, the report is already due when pumpInput runs.
  mouseTo(ticks_, buttons, cellX, cellY);
  pumpInput();
}

void HeadlessHost::mouseWheel(uint16_t tick, uint8_t direction, int16_t cellX, int16_t cellY) {
  uint16_t conditions = (cellX != scriptX_ || cellY != scriptY_) ? 0x01 : 0x00;
  constexpr struct {
    uint8_t direction;
    uint16_t condition;
  } notches[] = {{WheelUp, WheelUpCondition},
                 {WheelDown, WheelDownCondition},
                 {WheelLeft, WheelLeftCondition},
                 {WheelRight, WheelRightCondition}};
  for (const auto& n : notches) {
    conditions |= (direction & n.direction) ? n.condition : 0;
  }
  // Turning the wheel leaves the held buttons as the script last set them.
  mouseAt(tick, conditions, scriptButtons_, cellX, cellY);
}

void HeadlessHost::wheelNow(uint8_t direction, int16_t cellX, int16_t cellY) {
  mouseWheel(ticks_, direction, cellX, cellY);
  pumpInput();
}

void HeadlessHost::triggerBreak() {
  if (breakFlag_ != nullptr) {
    *breakFlag_ = 1;
  }
}

Cell HeadlessHost::cell(int x, int y) const {
  // Outside the screen the answer is 0, which differs from a blank cell.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return 0;
  }
  return cells_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
}

std::vector<std::string> HeadlessHost::text() const {
  std::vector<std::string> rows;
  for (int y = 0; y < height_; ++y) {
    std::string row;
    for (int x = 0; x < width_; ++x) {
      text::appendCellText(row, cell(x, y));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> HeadlessHost::attributes() const {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::vector<std::string> rows;
  for (int y = 0; y < height_; ++y) {
    std::string row;
    for (int x = 0; x < width_; ++x) {
      const auto attr = cellAttribute(cell(x, y));
      row.push_back(hex[attr >> 4]);
      row.push_back(hex[attr & 0xF]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

uint8_t HeadlessHost::mouseReset() {
  if (!mousePresent_ || mouseButtons_ == 0) {
    return 0;
  }
  // A successful reset also forgets the callback, so it must be set again afterwards; without a
  // mouse nothing is touched.
  mouseShown_ = 0;
  callback_ = nullptr;
  callbackMask_ = 0;
  return mouseButtons_;
}

void HeadlessHost::mouseSetPosition(int16_t x, int16_t y) {
  mouseX_ = x;
  mouseY_ = y;
}

void HeadlessHost::mouseGetState(uint8_t& buttons, int16_t& x, int16_t& y) {
  buttons = mouseButtonsHeld_;
  x = mouseX_;
  y = mouseY_;
}

void HeadlessHost::mouseSetRange(int16_t maxX, int16_t maxY) {
  rangeX_ = maxX;
  rangeY_ = maxY;
}

void HeadlessHost::mouseSetCallback(uint16_t mask, MouseCallback callback) {
  // A zero mask or a null callback clears both, so neither is ever kept without the other.
  callbackMask_ = callback != nullptr ? mask : 0;
  callback_ = mask != 0 ? callback : nullptr;
}

void HeadlessHost::mouseShow() {
  // Shows and hides are counted, so two hides need two shows to cancel out.
  ++mouseShown_;
  ++mouseShowCalls_;
}

void HeadlessHost::mouseHide() { --mouseShown_; }

void HeadlessHost::deliver(const Report& r) {
  mouseButtonsHeld_ = r.buttons;
  // Cells become mouse units of eight: column 10 is reported as 80. Position and buttons are
  // updated even when the callback's mask does not match.
  mouseX_ = static_cast<int16_t>(r.x * 8);
  mouseY_ = static_cast<int16_t>(r.y * 8);
  if (callback_ != nullptr && (r.conditions & callbackMask_) != 0) {
    // The callback reads the clock: it sees the tick the report happened at.
    const uint16_t now = ticks_;
    ticks_ = r.tick;
    callback_(r.conditions, r.buttons, mouseX_, mouseY_);
    ticks_ = now;
  }
}

void HeadlessHost::pumpInput() {
  // A lone Esc could still begin a longer sequence, so it becomes a key only once the decoder's
  // waiting time has run out.
  if (decoder_.escPending()) {
    decoder_.expire(millisecondsAt(ticks_), decoded_);
    takeDecoded(ticks_);
  }
  // Reports are due when the clock has reached their tick (modulo 2^16, within
  // half the range ahead).
  size_t delivered = 0;
  // The unsigned difference survives the clock's wrap: at tick 2 a report for 0xFFFE is 4 ticks
  // old and due, while one for tick 5 gives 0xFFFD and waits. The loop stops at the first report
  // not yet due, so scripts should queue them in tick order.
  while (delivered < pending_.size() &&
         static_cast<uint16_t>(ticks_ - pending_[delivered].tick) < 0x8000) {
    deliver(pending_[delivered]);
    ++delivered;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(delivered));
}

uint16_t HeadlessHost::readKey() {
  if (keys_.empty()) {
    lastCodePoint_ = 0;
    return 0;
  }
  const QueuedKey k = keys_.front();
  keys_.pop_front();
  lastCodePoint_ = k.codePoint;
  // A negative value marks a key that brings no shift state of its own.
  if (k.shift >= 0) {
    shiftState_ = static_cast<uint8_t>(k.shift);
  }
  return k.code;
}

uint16_t HeadlessHost::waitKey() {
  // Gives the script a chance to queue keys at the moment the program would block.
  if (keys_.empty() && onWaitKey) {
    onWaitKey(*this);
  }
  if (keys_.empty()) {
    // With still nothing to read, Esc is answered so that a loop waiting for a key, such as the
    // error prompt, can end; the count shows that this happened.
    ++waitKeyStarved_;
    return 0x011B;
  }
  return readKey();
}

VideoState HeadlessHost::videoState() {
  // A row value of 0 stands for a display that cannot report its rows.
  return {mode_, width_, static_cast<uint16_t>(reportsRows_ && height_ > 0 ? height_ - 1 : 0)};
}

void HeadlessHost::setVideoMode(uint8_t mode) {
  modeRequests_.push_back(mode);
  mode_ = mode;
  // Switching the mode wipes the screen and resets the cursor shape, so callers must set their own
  // shape afterwards.
  clearDisplay();
  cursorShape_ = 0x0607;
}

bool HeadlessHost::pollResize() {
  // Reading clears the flag, so several size changes between two polls are reported once.
  const bool was = resized_;
  resized_ = false;
  return was;
}

void HeadlessHost::clearDisplay() {
  std::fill(cells_.begin(), cells_.end(), BlankCell);
  cursorX_ = 0;
  cursorY_ = 0;
}

void HeadlessHost::setCursorPosition(int16_t x, int16_t y) {
  cursorX_ = x;
  cursorY_ = y;
}

} // namespace qv
