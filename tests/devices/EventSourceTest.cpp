/*
 * Checks how raw mouse reports, keys and clock ticks turn into events. A test scripts the headless
 * host with mouseTo, which sets a mouse state for a given tick, or with mouseNow, then moves the
 * clock with setTicks and polls, getting at most one event per call. Button transitions wait in
 * mouseQueue with the tick they happened on, so double clicks are timed by the clicks and not by
 * the polling. The queue and the current mouse state are globals that carry over from one poll to
 * the next, so the order of calls matters. The KeyConversionTest cases need no host and check
 * plain key code conversions.
 */
#include <quillview/devices/EventSource.h>

#include <gtest/gtest.h>

#include "support/DeviceSession.h"

namespace qv::test {
namespace {

// The parts of a mouse event that are compared as one value. poll copies them whatever the kind of
// event, so checks for NoEvent look at `what` alone.
struct Seen {
  uint16_t what;
  uint8_t buttons;
  uint8_t isDouble;
  Point where;
  bool operator==(const Seen&) const = default;
};

// gtest prints failed comparisons through this operator. The int casts make the uint8_t fields
// print as numbers, not as characters.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{what " << s.what << ", buttons " << int(s.buttons) << ", double "
             << int(s.isDouble) << ", (" << s.where.x << "," << s.where.y << ")}";
}

class EventSourceTest : public HeadlessTest {
protected:
  Seen poll() {
    Event e;
    pollMouseEvent(e);
    return {e.what, e.mouse.buttons, e.mouse.isDouble, e.mouse.where};
  }
  // Polls at each tick from `from` to `to` inclusive and answers the events' kinds.
  std::vector<uint16_t> kindsOver(uint16_t from, uint16_t to) {
    std::vector<uint16_t> kinds;
    // `to` has to be below 0xFFFF: the 16-bit counter wraps to 0 after that value, and the loop
    // would not end.
    for (uint16_t t = from; t <= to; ++t) {
      host().setTicks(t);
      kinds.push_back(poll().what);
    }
    return kinds;
  }
};

TEST_F(EventSourceTest, NoMouseGivesZeroRecordsAndIgnoresPointer) {
  resetSession(80, 25, DeviceSession::Start::ScreenEvents);
  EXPECT_EQ(mouseButtonCount, 3);

  HeadlessHost noMouse;
  noMouse.setMouseButtons(0); // a driver that says it is not installed
  // Events stop on the old host before the swap, and detection runs again on the new one before
  // they start. The button count then falls from 3 to 0 and startEvents leaves the mouse inactive.
  stopEvents();
  installHost(&noMouse);
  detectMouse();
  startEvents();
  EXPECT_EQ(mouseButtonCount, 0);
  EXPECT_FALSE(mouseEventsActive);
  noMouse.mouseNow(LeftButton, 3, 3);
  Event e;
  // The record starts out holding a key, so the checks below can see that the poll clears the
  // payload as well as the kind.
  e.what = KeyPress;
  e.keyCode = 0xFFFF;
  pollMouseEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  EXPECT_EQ(e.message.command, 0);
  EXPECT_EQ(e.message.infoLong, 0);
  showMouse();
  EXPECT_EQ(noMouse.mouseShowCalls(), 0);
  // noMouse is a local object, so the fixture's host has to be back in place before it is
  // destroyed.
  installHost(&host());
}

TEST_F(EventSourceTest, PressAndReleaseInOnePollIntervalArriveInOrderWithTheirTimes) {
  host().mouseTo(3, LeftButton, 10, 5);
  host().mouseTo(4, 0, 10, 5);
  host().setTicks(20);
  EXPECT_EQ(poll(), (Seen{MousePress, LeftButton, 0, {10, 5}}));
  EXPECT_EQ(poll(), (Seen{MouseRelease, 0, 0, {10, 5}}));
  EXPECT_EQ(poll().what, NoEvent);
  // The press was stamped with tick 3: a press at 10 is a double click (7 ticks).
  host().mouseTo(10, LeftButton, 10, 5);
  EXPECT_EQ(poll(), (Seen{MousePress, LeftButton, 1, {10, 5}}));
}

TEST_F(EventSourceTest, DoubleClickNeedsFewerThanDoubleClickTicksSameCellSameButtons) {
  struct Case {
    const char* name;
    uint16_t gap;
    int16_t secondX;
    uint8_t secondButtons;
    uint8_t isDouble;
  };
  // A gap of 7 ticks still makes a double click and 8 does not. The last two rows stay at 7, so
  // that only the cell or the button can rule it out.
  const Case cases[] = {
      {"7 ticks", 7, 10, LeftButton, 1},
      {"8 ticks", 8, 10, LeftButton, 0},
      {"one cell apart", 7, 11, LeftButton, 0},
      {"other button", 7, 10, RightButton, 0},
  };
  uint16_t t = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases start at ticks 150, 200, 250 and 300. At least 42 ticks lie between the last press of
    // one case and the first of the next, so they cannot pair up across cases.
    t = static_cast<uint16_t>(t + 50);
    host().mouseTo(t, LeftButton, 10, 2);
    host().mouseTo(t + 1, 0, 10, 2);
    host().mouseTo(t + c.gap, c.secondButtons, c.secondX, 2);
    host().mouseTo(static_cast<uint16_t>(t + c.gap + 1), 0, c.secondX, 2);
    // The clock goes straight to the last of the four reports, and the four polls below then take
    // press, release, press and release in that order.
    host().setTicks(static_cast<uint16_t>(t + c.gap + 1));
    EXPECT_EQ(poll().isDouble, 0);
    poll();
    const Seen second = poll();
    EXPECT_EQ(second.what, MousePress);
    EXPECT_EQ(second.isDouble, c.isDouble);
    const Seen release = poll();
    EXPECT_EQ(release.what, MouseRelease);
    EXPECT_EQ(release.isDouble, c.isDouble) << "a release after a double press carries it";
  }
}

TEST_F(EventSourceTest, ThirdQuickPressIsComparedWithTheSecond) {
  // Presses fall on ticks 0, 5 and 10. The third is too late to pair with the first, but it is 5
  // ticks after the second, so it counts as double again and the flags read 0, 1, 1.
  for (const uint16_t t : std::initializer_list<uint16_t>{0, 5, 10}) {
    host().mouseTo(t, LeftButton, 1, 1);
    host().mouseTo(t + 1, 0, 1, 1);
  }
  host().setTicks(11);
  std::vector<uint8_t> doubles;
  for (int i = 0; i < 6; ++i) {
    const Seen s = poll();
    if (s.what == MousePress) {
      doubles.push_back(s.isDouble);
    }
  }
  EXPECT_EQ(doubles, (std::vector<uint8_t>{0, 1, 1}));
}

TEST_F(EventSourceTest, HeldButtonRepeatsAfterTheDelayThenEveryTick) {
  host().mouseTo(0, LeftButton, 4, 4);
  host().setTicks(0);
  EXPECT_EQ(poll().what, MousePress);
  // Ticks 1 to 7 give nothing, and from tick 8 on each new tick gives one repeat.
  const std::vector<uint16_t> expected = {NoEvent, NoEvent, NoEvent,     NoEvent,     NoEvent,
                                          NoEvent, NoEvent, MouseRepeat, MouseRepeat, MouseRepeat};
  EXPECT_EQ(kindsOver(1, 10), expected);
}

TEST_F(EventSourceTest, RepeatTimingSurvivesTheTickCounterWrap) {
  host().mouseTo(0xFFFC, LeftButton, 4, 4);
  host().setTicks(0xFFFC);
  EXPECT_EQ(poll().what, MousePress);
  // Elapsed time has to be taken modulo 65536: from 0xFFFC to 3 is 7 ticks and to 4 is 8, so the
  // repeat starts on the eighth tick just as it does without a wrap.
  host().setTicks(3); // 7 ticks later, across the wrap
  EXPECT_EQ(poll().what, NoEvent);
  host().setTicks(4);
  EXPECT_EQ(poll().what, MouseRepeat);
}

TEST_F(EventSourceTest, MovingWithAButtonHeldGivesMotionNotRepeats) {
  host().mouseTo(0, LeftButton, 4, 4);
  host().setTicks(0);
  EXPECT_EQ(poll().what, MousePress);
  host().setTicks(20);
  // A repeat is already due at tick 20, but the move is reported first and the repeat waits for
  // the next poll.
  host().mouseNow(LeftButton, 5, 4);
  EXPECT_EQ(poll(), (Seen{MouseMotion, LeftButton, 0, {5, 4}}));
  // The repeat clock still runs from the press: held and still, it repeats now.
  EXPECT_EQ(poll().what, MouseRepeat);
}

TEST_F(EventSourceTest, SecondButtonWhileOneIsHeldProducesNoEventOfItsOwn) {
  host().mouseTo(0, LeftButton, 4, 4);
  host().mouseTo(1, LeftButton | RightButton, 4, 4);
  host().setTicks(2);
  EXPECT_EQ(poll().what, MousePress);
  const Seen s = poll();
  EXPECT_EQ(s.what, NoEvent);
  // Both buttons go up in a single report, and that gives a single release event.
  host().mouseTo(3, 0, 4, 4);
  host().setTicks(3);
  EXPECT_EQ(poll(), (Seen{MouseRelease, 0, 0, {4, 4}}));
}

TEST_F(EventSourceTest, SwapButtonsExchangesASingleButtonOnly) {
  mouseSwapButtons = 1;
  host().mouseTo(0, LeftButton, 1, 1);
  host().mouseTo(1, LeftButton | RightButton, 1, 1);
  host().mouseTo(2, 0, 1, 1);
  host().mouseTo(3, LeftButton | RightButton | MiddleButton, 1, 1);
  // All four reports are due by tick 3, so the polls walk through them in order. The lone left
  // button comes out as right, and the later press of all three buttons keeps its full set.
  host().setTicks(3);
  EXPECT_EQ(poll().buttons, RightButton);
  EXPECT_EQ(poll().what, NoEvent); // right+left held: not reported, unchanged set
  EXPECT_EQ(poll().what, MouseRelease);
  EXPECT_EQ(poll().buttons, LeftButton | RightButton | MiddleButton);
}

TEST_F(EventSourceTest, FullQueueDropsTransitionsButKeepsCurrentState) {
  // Even steps press and odd steps release, with x equal to the step, so 20 transitions are made
  // and the last state is released at x 19.
  for (uint16_t i = 0; i < 20; ++i) {
    host().mouseTo(i, (i % 2 == 0) ? LeftButton : 0, static_cast<int16_t>(i), 0);
  }
  host().setTicks(30);
  // Pumping delivers all the reports without taking an event out, which is what fills the queue.
  host().pumpInput();
  EXPECT_EQ(mouseQueue.count, MouseQueue::Capacity);
  EXPECT_EQ(mousePositionNow, Point(19, 0));
  int presses = 0;
  // The queue holds the first 16 transitions, 8 presses and 8 releases at x 0 to 15, and 16 polls
  // empty it. The mouse has since moved on to x 19, so the next poll reports a motion.
  for (int i = 0; i < 16; ++i) {
    presses += poll().what == MousePress ? 1 : 0;
  }
  EXPECT_EQ(presses, 8);
  EXPECT_EQ(mouseQueue.count, 0);
  // The dropped transitions are gone; the current state (released at 19,0) remains.
  EXPECT_EQ(poll().what, MouseMotion);
  EXPECT_EQ(poll().what, NoEvent);
}

TEST_F(EventSourceTest, ButtonHeldAtStartProducesNoPress) {
  stopEvents();
  // The button goes down while events are stopped, so startEvents takes it as the current state
  // and not as a transition.
  host().mouseNow(LeftButton, 2, 2);
  startEvents();
  EXPECT_EQ(mouseButtonsNow, LeftButton);
  EXPECT_NE(poll().what, MousePress);
  EXPECT_TRUE(host().callbackInstalled());
  EXPECT_EQ(host().callbackMask(), 0xFFFF);
  stopEvents();
  EXPECT_FALSE(host().callbackInstalled());
  EXPECT_FALSE(mouseEventsActive);
}

TEST_F(EventSourceTest, KeysAreReadUntranslatedAndMouseComesFirst) {
  host().pressKey(0x1F13);
  host().mouseTo(0, LeftButton, 1, 1);
  Event e;
  pollMouseEvent(e);
  EXPECT_EQ(e.what, MousePress);
  pollKeyEvent(e);
  EXPECT_EQ(e.what, KeyPress);
  EXPECT_EQ(e.keyCode, 0x1F13);
  // The same record held a mouse press a moment ago, so this shows that none of its position is
  // left in the key event.
  EXPECT_EQ(e.message.infoLong, 0);
  const int flushes = host().flushCount();
  pollKeyEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  EXPECT_EQ(host().flushCount(), flushes + 1) << "no input waiting: the display is flushed";
}

// An Alt key code has the scan code in its high byte and 0 in its low byte, so 0x2D78, a plain x,
// is no Alt key and gives 0. Case is lost on the way: x and X both give 0x2D00, which comes back
// as X. Alt-Space, 0x0200, pairs with character 0xF0.
TEST(KeyConversionTest, AltCharAndAltKey) {
  EXPECT_EQ(altKeyOf('x'), 0x2D00);
  EXPECT_EQ(altKeyOf('X'), 0x2D00);
  EXPECT_EQ(altKeyOf('1'), 0x7800);
  EXPECT_EQ(altKeyOf('='), 0x8300);
  EXPECT_EQ(altKeyOf('['), 0);
  EXPECT_EQ(altKeyOf(0), 0);
  EXPECT_EQ(altKeyOf(0xF0), 0x0200);
  EXPECT_EQ(altCharOf(0x2D00), 'X');
  EXPECT_EQ(altCharOf(0x2D78), 0);
  EXPECT_EQ(altCharOf(0x0200), 0xF0);
  EXPECT_EQ(altCharOf(0x8100), '0');
  EXPECT_EQ(altCharOf(0x1A00), 0); // a scan code with no letter
  EXPECT_EQ(altCharOf(0x3B00), 0); // F1
  // Every letter and digit goes there and back.
  for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-=")) {
    EXPECT_EQ(altCharOf(altKeyOf(static_cast<uint8_t>(c))), static_cast<uint8_t>(c)) << c;
  }
}

// 0x1F13 and 0x0013 share the low byte 0x13, so both give KbLeft whatever the scan code. A code
// whose low byte is no mapped control character, such as 0x1E61, comes back unchanged.
TEST(KeyConversionTest, ControlToMotionKeyLooksAtTheCharacterOnly) {
  EXPECT_EQ(controlToMotionKey(0x1F13), KbLeft);
  EXPECT_EQ(controlToMotionKey(0x0013), KbLeft);
  EXPECT_EQ(controlToMotionKey(0x2E03), KbPgDn);
  EXPECT_EQ(controlToMotionKey(0x2308), KbBack);
  EXPECT_EQ(controlToMotionKey(0x1E61), 0x1E61);
  EXPECT_EQ(controlToMotionKey(KbF1), KbF1);
}

// Ctrl is looked at before Shift, so 0x5200 with both held gives 0x0400 as with Ctrl alone. Either
// Shift key is enough for a Shift row. A key without a row for its modifiers is returned as it
// was, like 0x5300 with Alt.
TEST(KeyConversionTest, AugmentationRowsInOrder) {
  struct Case {
    uint16_t key;
    uint8_t shift;
    uint16_t expected;
  };
  const Case cases[] = {
      {0x3920, AltDown, 0x0200},
      {0x3920, 0, 0x3920},
      {0x5200, CtrlDown, 0x0400},
      {0x5200, LeftShiftDown, 0x0500},
      {0x5200, CtrlDown | ShiftDown, 0x0400},
      {0x5300, CtrlDown, 0x0600},
      {0x5300, RightShiftDown, 0x0700},
      {0x5300, AltDown, 0x5300},
      {0x1E61, CtrlDown, 0x1E61},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(augmentKeyCode(c.key, c.shift), c.expected) << std::hex << c.key;
  }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(EventSourceTest, TypedCharactersCarryTheirCodePoints) {
  // a, e acute (cp437 0x82), euro (no cp437 form), an emoji, Enter, and a byte
  // that is not UTF-8 (cp437 0xB0).
  host().typeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\xB0");
  struct Key {
    uint16_t code;
    char32_t codePoint;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  for (;;) {
    Event e;
    pollKeyEvent(e);
    if (e.what != KeyPress) {
      break;
    }
    keys.push_back({e.keyCode, e.codePoint});
  }
  // Characters without a cp437 form share the key code KbCodePoint, so only the code point tells
  // the euro from the emoji. Enter is no character and carries 0.
  const std::vector<Key> expected = {
      {0x1E61, U'a'}, {0x0082, U'\u00E9'}, {KbCodePoint, U'\u20AC'}, {KbCodePoint, U'\U0001F600'},
      {KbEnter, 0},   {0x00B0, U'\u2591'}};
  // The loop below indexes both lists, so a difference in length has to end the test here.
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].code, expected[i].code) << i;
    EXPECT_EQ(keys[i].codePoint, expected[i].codePoint) << i;
  }
}

} // namespace
} // namespace qv::test
