/*
 * Keeps two views of the mouse, the live state and a ring of timed transitions, and compares one
 * sample per poll with the state last reported to decide which event to give. The callback writes
 * both views; the poll drains the ring before it looks at the live state. Mouse events flow only
 * after detectMouse has found buttons and startEvents has run, and cease at stopEvents. Keys pass
 * through unchanged, and separate table lookups relate Alt and control codes to characters and
 * motion keys.
 */
#include <quillview/devices/EventSource.h>

#include <string_view>

#include <quillview/devices/host/Host.h>

namespace qv {

uint16_t mouseSwapButtons = 0;
uint16_t doubleClickTicks = 8;
uint16_t repeatDelayTicks = 8;

uint8_t mouseButtonCount = 0;
bool mouseEventsActive = false;
volatile uint8_t mouseButtonsNow = 0;
Point mousePositionNow;
volatile uint8_t mouseMoved = 0;
// The count tells a full ring from an empty one, since head equals tail in both cases.
MouseQueue mouseQueue;

namespace {

// What the last event reported, and the last press for the double-click test.
uint8_t lastButtons = 0;
uint8_t lastDouble = 0;
Point lastWhere;
uint8_t pressButtons = 0;
Point pressWhere;
uint16_t pressTime = 0;
uint16_t repeatStart = 0;
uint16_t repeatInterval = 0;

// Movement and middle-button changes are not queued; they reach the poll only through the live
// state.
constexpr uint16_t QueuedConditions = 0x001E; // left and right presses and releases
// A wheel notch is queued too, its direction (WheelUp ...) in the high byte of the buttons.
constexpr int WheelShift = 7;
// Shifting right by 7 takes 0x80 to 1 and 0x400 to 8, so the driver's wheel bits become the wheel
// codes without a table.
static_assert((WheelUpCondition >> WheelShift) == WheelUp &&
              (WheelRightCondition >> WheelShift) == WheelRight);

// Letters by scan code from 0x10; 0 marks a scan code with no letter.
using namespace std::string_view_literals;
// The sv suffix keeps the embedded zeros; built from a plain literal, the view would end after the
// P.
constexpr std::string_view letterTable = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM"sv;
constexpr uint8_t letterFirstScan = 0x10;
constexpr std::string_view digitTable = "1234567890-=";
constexpr uint8_t digitFirstScan = 0x78;
static_assert(letterTable.size() == 0x32 - 0x10 + 1);

struct Sample {
  uint8_t buttons;
  Point where;
  uint16_t time;
  uint8_t wheel;
};

// Queued entries come first, one per call, and carry the time of the transition itself, so a late
// poll does not distort the double-click test.
Sample readSample() {
  Sample s{};
  if (mouseQueue.count == 0) {
    s = {mouseButtonsNow, mousePositionNow, host()->tickTime(), 0};
  } else {
    const MouseQueueEntry& entry = mouseQueue.entries[mouseQueue.head];
    s = {static_cast<uint8_t>(entry.buttons & 0xFF), Point(entry.x, entry.y), entry.time,
         static_cast<uint8_t>(entry.buttons >> 8)};
    mouseQueue.head = static_cast<uint16_t>((mouseQueue.head + 1) % MouseQueue::Capacity);
    --mouseQueue.count;
  }
  if ((mouseSwapButtons & 1) != 0) {
    // Swaps only when exactly one of the two is down; both or neither reads the same either way.
    // Other button bits are kept.
    const uint8_t lr = s.buttons & 0x03;
    if (lr == LeftButton || lr == RightButton) {
      s.buttons ^= 0x03;
    }
  }
  return s;
}

} // namespace

void detectMouse() {
  mouseButtonCount = 0;
  Host* h = host();
  if (h == nullptr || !h->mousePresent()) {
    return;
  }
  const uint8_t buttons = h->mouseReset();
  if (buttons == 0) {
    return;
  }
  h->mouseSetPosition(0, 0);
  mouseButtonCount = buttons;
}

void startEvents() {
  if (mouseButtonCount == 0 || host() == nullptr) {
    return;
  }
  // A press always has a nonzero button set, so zero here keeps the first press from counting as a
  // double click.
  pressButtons = 0;
  lastDouble = 0;
  mouseQueue.count = 0;
  mouseQueue.head = 0;
  mouseQueue.tail = 0;
  uint8_t buttons = 0;
  int16_t x = 0;
  int16_t y = 0;
  host()->mouseGetState(buttons, x, y);
  mouseButtonsNow = buttons;
  // Eight driver units make one cell: x 23 falls in column 2.
  mousePositionNow = Point(x / 8, y / 8);
  lastButtons = buttons;
  lastWhere = mousePositionNow;
  host()->mouseSetCallback(0xFFFF, mouseEventCallback);
  host()->mouseShow();
  mouseEventsActive = true;
}

void stopEvents() {
  if (mouseButtonCount == 0 || !mouseEventsActive) {
    return;
  }
  mouseEventsActive = false;
  if (host() != nullptr) {
    host()->mouseHide();
    host()->mouseSetCallback(0, nullptr);
  }
}

void showMouse() {
  if (mouseButtonCount != 0 && host() != nullptr) {
    host()->mouseShow();
  }
}

void hideMouse() {
  if (mouseButtonCount != 0 && host() != nullptr) {
    host()->mouseHide();
  }
}

void mouseEventCallback(uint16_t conditions, uint8_t buttons, int16_t x, int16_t y) {
  mouseButtonsNow = buttons;
  mousePositionNow = Point(x / 8, y / 8);
  // With the ring full the transition is dropped, but the live state above is already updated, so
  // the poll catches up with the current buttons once the ring is drained.
  if ((conditions & (QueuedConditions | WheelConditions)) != 0 &&
      mouseQueue.count != MouseQueue::Capacity) {
    // Moves the wheel bits into the high byte: 0x80 becomes 0x0100, direction 1.
    const auto wheel = static_cast<uint16_t>((conditions & WheelConditions) << (8 - WheelShift));
    mouseQueue.entries[mouseQueue.tail] = {host() != nullptr ? host()->tickTime() : uint16_t{0},
                                           static_cast<uint16_t>(buttons | wheel),
                                           mousePositionNow.x, mousePositionNow.y};
    mouseQueue.tail = static_cast<uint16_t>((mouseQueue.tail + 1) % MouseQueue::Capacity);
    ++mouseQueue.count;
  }
  mouseMoved = 1;
}

void pollMouseEvent(Event& e) {
  e.clear();
  if (host() == nullptr) {
    return;
  }
  host()->pumpInput();
  if (!mouseEventsActive) {
    return;
  }
  const Sample s = readSample();
  if (s.wheel != 0) {
    // A notch stands beside the button transitions: the press, release and
    // double-click state stay as they were.
    e.what = MouseWheel;
    e.mouse.buttons = lastButtons;
    e.mouse.wheel = s.wheel;
    // lastWhere is left alone, so a pointer that moved along with the notch can still give a
    // MouseMotion from a later sample.
    e.mouse.where = s.where;
    return;
  }
  uint8_t b = s.buttons;
  // The double flag carries over to the motion, repeat and release events that follow a press,
  // until the next press decides it anew.
  uint8_t d = lastDouble;
  uint16_t kind = NoEvent;
  // A press needs no button held before, and a release needs none left. Adding right to a held
  // left gives neither, and the event goes on reporting left alone.
  if (b != lastButtons && lastButtons == 0) {
    kind = MousePress;
    // The cast keeps the difference right when the tick count wraps: a press at 65534 and one at 2
    // are 4 ticks apart. A third quick press is double again, since each press becomes the new
    // reference.
    d = (b == pressButtons && s.where == pressWhere &&
         static_cast<uint16_t>(s.time - pressTime) < doubleClickTicks)
            ? 1
            : 0;
    pressButtons = b;
    pressWhere = s.where;
    pressTime = s.time;
    repeatStart = s.time;
    repeatInterval = repeatDelayTicks;
  } else if (b != lastButtons && b == 0) {
    kind = MouseRelease;
  } else {
    // One set of held buttons changing into another counts as no change.
    b = lastButtons;
    // Motion wins over repeat but does not restart the repeat clock. With a delay of 8 the first
    // repeat comes 8 ticks after the press, later ones at least 1 tick apart.
    if (s.where != lastWhere) {
      kind = MouseMotion;
    } else if (b != 0 && static_cast<uint16_t>(s.time - repeatStart) >= repeatInterval) {
      kind = MouseRepeat;
      repeatStart = s.time;
      repeatInterval = 1;
    }
  }
  if (kind == NoEvent) {
    return;
  }
  lastButtons = b;
  lastDouble = d;
  lastWhere = s.where;
  e.what = kind;
  e.mouse.buttons = b;
  e.mouse.isDouble = d;
  e.mouse.where = s.where;
}

// The flush happens only when no key is waiting, so a burst of keys is read without display
// updates from here in between.
void pollKeyEvent(Event& e) {
  e.clear();
  Host* h = host();
  if (h == nullptr) {
    return;
  }
  h->pumpInput();
  if (!h->keyWaiting()) {
    // Nothing more to handle for now: bring the display up to date.
    h->flush();
    return;
  }
  e.what = KeyPress;
  e.keyCode = h->readKey();
  e.codePoint = h->lastKeyCodePoint();
}

uint8_t altCharOf(uint16_t keyCode) {
  // A nonzero low byte means the key carries a character of its own, so it is no Alt code.
  if ((keyCode & 0xFF) != 0) {
    return 0;
  }
  const uint8_t scan = static_cast<uint8_t>(keyCode >> 8);
  if (scan == 0x02) {
    return 0xF0;
  }
  // 0x1E00 gives index 14, 'A'. Scan codes in the table's gaps answer 0 like those outside it.
  if (scan >= letterFirstScan && scan < letterFirstScan + letterTable.size()) {
    return static_cast<uint8_t>(letterTable[scan - letterFirstScan]);
  }
  if (scan >= digitFirstScan && scan < digitFirstScan + digitTable.size()) {
    return static_cast<uint8_t>(digitTable[scan - digitFirstScan]);
  }
  return 0;
}

uint16_t altKeyOf(uint8_t c) {
  // Without this test a zero would match the first gap in letterTable and answer 0x1A00.
  if (c == 0) {
    return 0;
  }
  if (c >= 'a' && c <= 'z') {
    c = static_cast<uint8_t>(c - 'a' + 'A');
  }
  if (c == 0xF0) {
    return 0x0200;
  }
  // The inverse of altCharOf: 'a', raised to 'A' above, is found at index 14 and gives 0x1E00.
  if (const auto i = letterTable.find(static_cast<char>(c)); i != std::string_view::npos) {
    return static_cast<uint16_t>((letterFirstScan + i) << 8);
  }
  if (const auto i = digitTable.find(static_cast<char>(c)); i != std::string_view::npos) {
    return static_cast<uint16_t>((digitFirstScan + i) << 8);
  }
  return 0;
}

// Only the low byte is compared, so the scan code does not matter: any code ending in 0x13 becomes
// KbLeft. Codes with a zero low byte match no row and pass through.
uint16_t controlToMotionKey(uint16_t keyCode) {
  struct Row {
    uint8_t character;
    uint16_t key;
  };
  static constexpr Row rows[] = {
      {0x13, KbLeft}, {0x04, KbRight}, {0x05, KbUp},   {0x18, KbDown},
      {0x01, KbHome}, {0x06, KbEnd},   {0x07, KbDel},  {0x16, KbIns},
      {0x12, KbPgUp}, {0x03, KbPgDn},  {0x08, KbBack},
  };
  const uint8_t c = static_cast<uint8_t>(keyCode & 0xFF);
  for (const Row& row : rows) {
    if (row.character == c) {
      return row.key;
    }
  }
  return keyCode;
}

} // namespace qv
