// The mouse wheel from the terminal to the event source: SGR (and X10) wheel
// buttons decoded with their modifiers into driver reports, a notch through the
// terminal host's driver callback, and the MouseWheel event the event source makes
// of it, in order with the button transitions and without disturbing them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/DecodedInput.h"
#include "support/DeviceSession.h"
#include "support/PseudoTerminal.h"
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/InputDecoder.h>
#include <quillview/devices/host/TerminalHost.h>

namespace qv::test {
namespace {

constexpr uint16_t Up = WheelUpCondition;
constexpr uint16_t Down = WheelDownCondition;
constexpr uint16_t Left = WheelLeftCondition;
constexpr uint16_t Right = WheelRightCondition;
// Joins a notch's condition when its position differs from the previous report's.
constexpr uint16_t Moved = 0x01;

struct Case {
  const char* name;
  // Only views the literal, which lives as long as the program.
  std::string_view bytes;
  std::vector<InputEvent> expected;
};

// The button number is a sum: 64 for the wheel plus 0 to 3 for up, down, left and right, then 4
// for Shift, 8 for Alt, 16 for Ctrl and 32 for motion. So 85 is 64 + 16 + 4 + 1, down with Ctrl
// and Shift, which Shift turns into right. Positions count from one in the bytes and from zero in
// the reports: 5;3 becomes 4, 2. X10 adds 32 to each value, so the backquote (96) is button 64 and
// % (37) is column 5.
const Case cases[] = {
    {"up", "\x1b[<64;5;3M", {M(Up | Moved, 0, 4, 2)}},
    {"down", "\x1b[<65;5;3M", {M(Down | Moved, 0, 4, 2)}},
    {"left", "\x1b[<66;5;3M", {M(Left | Moved, 0, 4, 2)}},
    {"right", "\x1b[<67;5;3M", {M(Right | Moved, 0, 4, 2)}},
    {"two notches in one place",
     "\x1b[<65;5;3M\x1b[<65;5;3M",
     {M(Down | Moved, 0, 4, 2), M(Down, 0, 4, 2)}},
    {"Shift turns up into left", "\x1b[<68;5;3M", {M(Left | Moved, 0, 4, 2, LeftShiftDown)}},
    {"Shift turns down into right", "\x1b[<69;5;3M", {M(Right | Moved, 0, 4, 2, LeftShiftDown)}},
    {"Shift leaves sideways as it is", "\x1b[<71;5;3M", {M(Right | Moved, 0, 4, 2, LeftShiftDown)}},
    {"Alt", "\x1b[<72;5;3M", {M(Up | Moved, 0, 4, 2, AltDown)}},
    {"Ctrl", "\x1b[<81;5;3M", {M(Down | Moved, 0, 4, 2, CtrlDown)}},
    {"Ctrl+Shift", "\x1b[<85;5;3M", {M(Right | Moved, 0, 4, 2, CtrlDown | LeftShiftDown)}},
    {"with the motion bit", "\x1b[<96;5;3M", {M(Up | Moved, 0, 4, 2)}},
    {"while the left button is held",
     "\x1b[<0;5;3M\x1b[<65;7;3M\x1b[<0;7;3m",
     {M(0x03, 1, 4, 2), M(Down | Moved, 1, 6, 2), M(0x04, 0, 6, 2)}},
    {"a notch's release is not a report", "\x1b[<64;5;3m", {}},
    {"extra buttons are not reported", "\x1b[<128;5;3M\x1b[<131;5;3M", {}},
    {"X10 wheel", "\x1b[M`%#\x1b[Ma%#", {M(Up | Moved, 0, 4, 2), M(Down, 0, 4, 2)}},
};

TEST(WheelDecoderTest, SgrAndX10WheelButtonsWithModifiers) {
  for (const Case& c : cases) {
    // Chunks of one and three bytes cut the sequences in the middle, so the decoder has to keep an
    // unfinished one between feeds.
    for (size_t chunk : {c.bytes.size(), size_t{1}, size_t{3}}) {
      // A new decoder for each run, as the last position and shift state would otherwise carry
      // over and change the first report's Moved bit.
      InputDecoder decoder;
      std::vector<InputEvent> got;
      feedInChunks(decoder, c.bytes, chunk, got);
      EXPECT_EQ(describe(got), describe(c.expected)) << c.name << ", chunks of " << chunk;
      // Rows that expect no report have no last element to take a shift state from.
      if (!c.expected.empty()) {
        EXPECT_EQ(decoder.shiftState(), c.expected.back().shift) << c.name;
      }
    }
  }
}

TEST(WheelDecoderTest, TerminalHostHandsANotchToTheDriverCallback) {
  test::ScopedEnvironment env;
  env.set("TERM", "xterm");
  env.set("QV_NO_MOUSE", nullptr);
  test::PseudoTerminal pty;
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  // Static so that the lambda below can reach it without a capture; a capturing lambda does not
  // convert to a plain function pointer. It outlives the test, so it is cleared for a repeated
  // run.
  static std::vector<std::array<int, 4>> reports;
  reports.clear();
  host.mouseReset();
  // Eight units to a cell on an 80 by 25 screen, giving 0 to 639 and 0 to 199. Column 3, row 2 is
  // therefore reported as (3 - 1) * 8 = 16 and (2 - 1) * 8 = 8.
  host.mouseSetRange(80 * 8 - 1, 25 * 8 - 1);
  host.mouseSetCallback(0xFFFF, [](uint16_t c, uint8_t b, int16_t x, int16_t y) {
    reports.push_back({c, b, x, y});
  });
  // Button 84 is 64 + 16 + 4, up with Ctrl and Shift, so it arrives as left. It lacks Moved
  // because the first notch was in the same cell.
  pty.type("\x1b[<65;3;2M\x1b[<84;3;2M");
  host.pumpInput();
  // Stops the test here if a report is absent, since the elements are indexed next.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (std::array<int, 4>{Down | Moved, 0, 16, 8}));
  EXPECT_EQ(reports[1], (std::array<int, 4>{Left, 0, 16, 8})) << "Ctrl+Shift+up";
  EXPECT_EQ(host.readShiftState(), CtrlDown | LeftShiftDown);
  EXPECT_FALSE(host.keyWaiting()) << "a notch is no key";
  host.mouseSetCallback(0, nullptr);
}

// A flat copy of a mouse event that can be compared as a whole and printed when a comparison
// fails.
struct Seen {
  uint16_t what;
  uint8_t buttons;
  uint8_t isDouble;
  uint8_t wheel;
  Point where;
  bool operator==(const Seen&) const = default;
};

// The byte fields are cast to int because a stream would print uint8_t as a character.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{what " << s.what << ", buttons " << int(s.buttons) << ", double "
             << int(s.isDouble) << ", wheel " << int(s.wheel) << ", (" << s.where.x << ","
             << s.where.y << ")}";
}

class WheelEventTest : public test::HeadlessTest {
protected:
  // Sets the clock first, then takes at most one event, so several events due at one tick need
  // several calls.
  Seen pollAt(uint16_t tick) {
    host().setTicks(tick);
    Event e;
    pollMouseEvent(e);
    // The wheel field is read only for a MouseWheel event and counts as 0 for others, which keeps
    // the expected values definite.
    return {e.what, e.mouse.buttons, e.mouse.isDouble,
            e.what == MouseWheel ? e.mouse.wheel : uint8_t{0}, e.mouse.where};
  }
};

TEST_F(WheelEventTest, ANotchIsAMouseWheelEventAtThePointer) {
  // Both notches fall on tick 3 and must come out as two events in the order they were queued, not
  // merged.
  host().mouseWheel(3, WheelDown, 10, 4);
  host().mouseWheel(3, WheelLeft, 10, 4);
  EXPECT_EQ(pollAt(2).what, NoEvent) << "not before its tick";
  EXPECT_EQ(pollAt(3), (Seen{MouseWheel, 0, 0, WheelDown, Point(10, 4)}));
  EXPECT_EQ(pollAt(3), (Seen{MouseWheel, 0, 0, WheelLeft, Point(10, 4)}));
  // The pointer moved with the notches: that is still reported as motion.
  EXPECT_EQ(pollAt(3), (Seen{MouseMotion, 0, 0, 0, Point(10, 4)}));
  EXPECT_EQ(pollAt(4).what, NoEvent);
}

TEST_F(WheelEventTest, NotchesKeepTheirPlaceAmongClicksAndLeaveTheDoubleClickAlone) {
  host().mouseTo(1, LeftButton, 5, 5);
  host().mouseTo(2, 0, 5, 5);
  host().mouseWheel(3, WheelUp, 5, 5);
  host().mouseTo(4, LeftButton, 5, 5);
  host().mouseWheel(5, WheelDown, 5, 5);
  host().mouseTo(6, 0, 5, 5);
  // All six entries are due at once, so the order of the polls below shows the order of the queue.
  host().setTicks(6);
  std::vector<Seen> seen;
  // Six queued entries and one more poll, which must find nothing left.
  for (int i = 0; i < 7; ++i) {
    Event e;
    pollMouseEvent(e);
    seen.push_back({e.what, e.mouse.buttons, e.mouse.isDouble,
                    e.what == MouseWheel ? e.mouse.wheel : uint8_t{0}, e.mouse.where});
  }
  // The notch at tick 3 lies between the first release and the second press, yet that press still
  // counts as double. The notch at tick 5 reports the held button but not the double flag, which
  // returns with the release.
  const std::vector<Seen> expected = {
      {MousePress, LeftButton, 0, 0, Point(5, 5)},
      {MouseRelease, 0, 0, 0, Point(5, 5)},
      {MouseWheel, 0, 0, WheelUp, Point(5, 5)},
      {MousePress, LeftButton, 1, 0, Point(5, 5)},         // still a double click
      {MouseWheel, LeftButton, 0, WheelDown, Point(5, 5)}, // with the button held
      {MouseRelease, 0, 1, 0, Point(5, 5)},
      {NoEvent, 0, 0, 0, Point(0, 0)},
  };
  EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace qv::test
