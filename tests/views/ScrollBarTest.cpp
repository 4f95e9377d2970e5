// Scroll bars: the value/range/step arithmetic, the indicator position, the
// drawing, and the mouse (arrows with auto-repeat, page areas, dragging the
// indicator) and keys.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "WindowTestKit.h"
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// A group that records the bars' broadcasts.
class BarOwner : public Group {
public:
  using Group::Group;
  void onEvent(Event& e) override {
    if (e.what == BroadcastEvent) {
      log.push_back(e.message.command);
    }
    Group::onEvent(e);
  }
  std::vector<uint16_t> log;
};

class ScrollBarTest : public WindowTest {
protected:
  // A vertical bar at screen column 40, rows 2 to 11, range 0..100.
  ScrollBarTest() {
    owner = new BarOwner(Rect(0, 0, 80, 23));
    desk->addSubview(owner);
    bar = new ScrollBar(Rect(40, 1, 41, 11));
    owner->addSubview(bar);
    bar->setParams(0, 0, 100, 10, 1);
    owner->log.clear();
  }
  BarOwner* owner = nullptr;
  ScrollBar* bar = nullptr;
};

TEST(ScrollBarArithmetic, IndicatorPositionForValueRangeAndLength) {
  struct Case {
    int length, value, lo, hi, expected;
  };
  const Case cases[] = {
      {10, 50, 0, 100, 5}, // (50 * 7 + 50) / 100 + 1
      {10, 0, 0, 100, 1},   {10, 100, 0, 100, 8},           {10, 7, 7, 7, 1}, {3, 5, 0, 10, 1},
      {2, 10, 0, 10, 1}, // shorter than 3 counts as 3
      {25, -5, -10, 10, 7}, {80, 32767, -32768, 32767, 78},
  };
  for (const Case& c : cases) {
    ScrollBar bar(Rect(0, 0, 1, c.length));
    bar.setParams(c.value, c.lo, c.hi, 1, 1);
    EXPECT_EQ(bar.indicatorPos(), c.expected)
        << c.length << " cells, " << c.value << " in " << c.lo << ".." << c.hi;
  }
}

TEST(ScrollBarArithmetic, SetParamsRepairsRangeAndValue) {
  struct Case {
    int v, lo, hi;
    int32_t value, minValue, maxValue;
  };
  const Case cases[] = {
      {5, 10, 2, 10, 10, 10},
      {-3, 0, 9, 0, 0, 9},
      {12, 0, 9, 9, 0, 9},
      {4, 0, 9, 4, 0, 9},
      {70000, 0, 40000, 40000, 0, 40000},
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX},
  };
  for (const Case& c : cases) {
    ScrollBar bar(Rect(0, 0, 10, 1));
    bar.setParams(c.v, c.lo, c.hi, 3, 1);
    EXPECT_EQ(bar.value, c.value);
    EXPECT_EQ(bar.minValue, c.minValue);
    EXPECT_EQ(bar.maxValue, c.maxValue);
  }
}

TEST(ScrollBarArithmetic, ExtremeRangesAndStepsNeverOverflow) {
  constexpr int Top = INT32_MAX - 1;
  constexpr int Page = 1 << 30;
  struct Case {
    int lo, hi, value, page, arrow;
    uint16_t key;  // pressed once on a vertical bar of 10 cells
    int indicator; // before the key
    int expected;  // the value after it
  };
  const Case cases[] = {
      {0, Top, Top, Page, 1, KbPgDn, 8, Top},
      {0, Top, Top, Page, 1, KbDown, 8, Top},
      {0, Top, Top - 5, Page, INT32_MAX, KbDown, 8, Top},
      {0, Top, Top, Page, 1, KbPgUp, 8, Top - Page},
      {0, Top, 0, Page, 1, KbPgUp, 1, 0},
      {0, Top, Top / 2, Page, 1, KbCtrlPgDn, 5, Top},
      {INT32_MIN, INT32_MAX, INT32_MIN, Page, 1, KbUp, 1, INT32_MIN},
      {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 1, KbPgDn, 8, INT32_MAX},
      {INT32_MIN, INT32_MAX, 0, INT32_MIN, 1, KbPgUp, 5, INT32_MAX}, // -INT32_MIN held at INT32_MAX
      {INT32_MIN, INT32_MAX, 0, INT32_MIN, 1, KbPgDn, 5, INT32_MIN},
      {INT32_MIN, INT32_MAX, 0, Page, 1, KbCtrlPgUp, 5, INT32_MIN},
  };
  for (const Case& c : cases) {
    ScrollBar bar(Rect(0, 0, 1, 10));
    bar.setParams(c.value, c.lo, c.hi, c.page, c.arrow);
    EXPECT_EQ(bar.indicatorPos(), c.indicator) << c.value << " in " << c.lo << ".." << c.hi;
    ASSERT_NE(bar.state & Visible, 0);
    Event e;
    e.what = KeyPress;
    e.keyCode = c.key;
    bar.onEvent(e);
    EXPECT_EQ(bar.value, c.expected)
        << c.value << " in " << c.lo << ".." << c.hi << " key " << std::hex << c.key;
  }
}

TEST_F(ScrollBarTest, DraggingAcrossTheWidestRangeReachesBothEnds) {
  bar->setParams(0, 0, INT32_MAX - 1, 1 << 30, 1);
  host().mouseTo(1, LeftButton, 40, 3);  // the indicator at cell 1
  host().mouseTo(2, LeftButton, 40, 10); // cell 8, the last
  host().mouseTo(3, 0, 40, 10);
  dispatchNext();
  EXPECT_EQ(bar->value, INT32_MAX - 1);
  host().mouseTo(4, LeftButton, 40, 10);
  host().mouseTo(5, LeftButton, 40, 7); // cell 5: ((5 - 1) * span + 3) / 7
  host().mouseTo(6, 0, 40, 7);
  dispatchNext();
  EXPECT_EQ(bar->value, static_cast<int>((4 * int64_t{INT32_MAX - 1} + 3) / 7));
  // Holding the up arrow with a page-sized arrow step stops at the bottom of the range.
  bar->setSteps(1 << 30, 1 << 30);
  host().mouseTo(7, LeftButton, 40, 2);
  host().mouseTo(30, 0, 40, 2);
  dispatchNext();
  EXPECT_EQ(bar->value, 0);
}

TEST(ScrollBarArithmetic, StepsAndDirectionOfEachPart) {
  ScrollBar bar(Rect(0, 0, 1, 10));
  bar.setSteps(9, 2);
  EXPECT_EQ(bar.stepFor(UpArrowPart), -2);
  EXPECT_EQ(bar.stepFor(DownArrowPart), 2);
  EXPECT_EQ(bar.stepFor(PageUpPart), -9);
  EXPECT_EQ(bar.stepFor(PageDownPart), 9);
  EXPECT_EQ(bar.stepFor(LeftArrowPart), -2);
  EXPECT_EQ(bar.stepFor(PageRightPart), 9);
}

TEST_F(ScrollBarTest, ChangesBroadcastOnlyWhenTheValueMoves) {
  bar->setRange(0, 50);
  EXPECT_TRUE(owner->log.empty());
  bar->changeValue(20);
  bar->changeValue(20);
  bar->setSteps(4, 2);
  EXPECT_EQ(owner->log, std::vector<uint16_t>{ScrollBarMovedCmd});
  EXPECT_EQ(bar->pageStep, 4);
}

TEST_F(ScrollBarTest, DrawsArrowsPageAreaAndIndicator) {
  bar->changeValue(50);
  std::vector<std::string> expected = {"▲", "▒", "▒", "▒", "▒", "■", "▒", "▒", "▒", "▼"};
  expectScreen(host(), expected, Rect(40, 2, 41, 12));
  // Page area colour 1 -> window entry 4, arrows and indicator -> entry 5; with
  // no window in between they reach the root as 4 and 5.
  expectAttributes(host(), {"a", "p", "p", "p", "p", "a", "p", "p", "p", "a"}, {{'p', 4}, {'a', 5}},
                   Rect(40, 2, 41, 12));
  bar->setRange(30, 30);
  expectScreen(host(), {"▲", "▓", "▓", "▓", "▓", "▓", "▓", "▓", "▓", "▼"}, Rect(40, 2, 41, 12));
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsWhileTheMouseStaysOnIt) {
  // Press at tick 1 on the down arrow; the first repeat comes after the repeat
  // delay (8 ticks), then one every tick. Ticks 5 to 12 are spent off the arrow.
  host().mouseTo(1, LeftButton, 40, 11);
  host().mouseTo(5, LeftButton, 45, 11);
  host().mouseTo(13, LeftButton, 40, 11);
  host().mouseTo(16, 0, 40, 11);
  dispatchNext();
  // The press, then repeats at ticks 13, 14 and 15 back on the arrow.
  EXPECT_EQ(bar->value, 4);
  EXPECT_EQ(owner->log.front(), ScrollBarClickedCmd);
}

TEST_F(ScrollBarTest, PageAreasStepByThePage) {
  host().mouseTo(1, LeftButton, 40, 9); // below the indicator
  host().mouseTo(2, 0, 40, 9);
  dispatchNext();
  EXPECT_EQ(bar->value, 10);
  bar->changeValue(100);
  host().mouseTo(3, LeftButton, 40, 4); // above it
  host().mouseTo(4, 0, 40, 4);
  dispatchNext();
  EXPECT_EQ(bar->value, 90);
}

TEST_F(ScrollBarTest, HoldingOnThePageAreaStopsWhereTheIndicatorReachesTheMouse) {
  // Row 7 is cell 5 of the bar: values 0, 10 ... 40 leave the indicator above
  // it, 50 puts it there, and from then on the mouse is on the indicator.
  host().mouseTo(1, LeftButton, 40, 7);
  host().mouseTo(40, 0, 40, 7);
  dispatchNext();
  EXPECT_EQ(bar->value, 50);
  EXPECT_EQ(bar->indicatorPos(), 5);
}

TEST_F(ScrollBarTest, DraggingTheIndicatorSetsTheValueOnRelease) {
  host().mouseTo(1, LeftButton, 40, 3); // the indicator at cell 1
  host().mouseTo(2, LeftButton, 40, 6);
  host().mouseTo(3, LeftButton, 40, 10); // cell 8
  host().mouseTo(4, 0, 40, 10);
  dispatchNext();
  EXPECT_EQ(bar->value, 100); // ((8 - 1) * 100 + 3) / 7
  expectScreen(host(), {"■", "▼"}, Rect(40, 10, 41, 12));
}

TEST_F(ScrollBarTest, ReleasingTheIndicatorFarOutsideLeavesTheValue) {
  bar->changeValue(30);
  const int cell = bar->indicatorPos();
  host().mouseTo(1, LeftButton, 40, static_cast<int16_t>(2 + cell));
  host().mouseTo(2, LeftButton, 40, 8);
  host().mouseTo(3, LeftButton, 43, 8); // two columns beside the bar
  host().mouseTo(4, 0, 43, 8);
  dispatchNext();
  EXPECT_EQ(bar->value, 30);
  expectScreen(host(), {"■"}, Rect(40, 2 + cell, 41, 3 + cell));
}

TEST_F(ScrollBarTest, KeysOfAVerticalBar) {
  struct Case {
    uint16_t key;
    int16_t expected;
  };
  const Case cases[] = {{KbDown, 51}, {KbUp, 49},        {KbPgDn, 60},
                        {KbPgUp, 40}, {KbCtrlPgDn, 100}, {KbCtrlPgUp, 0}};
  for (const Case& c : cases) {
    bar->changeValue(50);
    Event e;
    e.what = KeyPress;
    e.keyCode = c.key;
    bar->onEvent(e);
    EXPECT_EQ(bar->value, c.expected) << std::hex << c.key;
    EXPECT_EQ(e.what, NoEvent);
  }
  Event other;
  other.what = KeyPress;
  other.keyCode = KbLeft;
  bar->onEvent(other);
  EXPECT_EQ(other.what, KeyPress);
  bar->hide();
  other.keyCode = KbDown;
  bar->onEvent(other);
  EXPECT_EQ(other.what, KeyPress); // a hidden bar takes no keys
}

TEST_F(ScrollBarTest, KeysOfAHorizontalBar) {
  auto* h = new ScrollBar(Rect(2, 20, 30, 21));
  owner->addSubview(h);
  h->setParams(10, 0, 20, 5, 1);
  const std::pair<uint16_t, int16_t> cases[] = {{KbRight, 11},   {KbLeft, 9}, {KbCtrlRight, 15},
                                                {KbCtrlLeft, 5}, {KbHome, 0}, {KbEnd, 20}};
  for (auto [key, expected] : cases) {
    h->changeValue(10);
    Event e;
    e.what = KeyPress;
    e.keyCode = key;
    h->onEvent(e);
    EXPECT_EQ(h->value, expected) << std::hex << key;
  }
}

TEST(ScrollBarStoredForm, MatchesTheByteLayout) {
  ScrollBar bar(Rect(0, 0, 1, 10));
  bar.setParams(5, 0, 20, 4, 1);
  MemoryStream s;
  bar.store(s);
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00, 0x0D, 0x20, 0x00, 0x00, // cursor, grow, drag, help
      0x01, 0x00, 0x00, 0x00, 0x11, 0x01,             // state, options, event mask
      0x05, 0x00, 0x00, 0x00, 0x14, 0x00,             // value, min, max
      0x04, 0x00, 0x01, 0x00,                         // page, arrow
      0x1E, 0x1F, 0xB1, 0xFE, 0xB2,                   // characters
  };
  EXPECT_EQ(s.bytes(), expected);
  s.seek(0);
  ScrollBar loaded(s);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(loaded.value, 5);
  EXPECT_EQ(loaded.maxValue, 20);
  EXPECT_EQ(loaded.chars, VerticalBarChars);
}

TEST(ScrollBarStoredForm, ValuesBeyondSixteenBitsAreStoredClamped) {
  ScrollBar bar(Rect(0, 0, 1, 10));
  bar.setParams(100000, -70000, 200000, 1 << 20, -(1 << 20));
  MemoryStream s;
  bar.store(s);
  s.seek(0);
  ScrollBar loaded(s);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(loaded.value, 32767);
  EXPECT_EQ(loaded.minValue, -32768);
  EXPECT_EQ(loaded.maxValue, 32767);
  EXPECT_EQ(loaded.pageStep, 32767);
  EXPECT_EQ(loaded.arrowStep, -32768);
  EXPECT_EQ(bar.value, 100000) << "the bar itself keeps its value";
}

TEST(ScrollBarStoredForm, ADamagedRangeLoadsRepaired) {
  ScrollBar bar(Rect(0, 0, 1, 10));
  MemoryStream s;
  bar.store(s);
  std::vector<uint8_t> bytes = s.bytes();
  bytes[22] = 50; // value 50
  bytes[24] = 9;  // minValue 9
  bytes[26] = 3;  // maxValue 3 < minValue
  MemoryStream damaged(bytes);
  ScrollBar loaded(damaged);
  EXPECT_EQ(loaded.minValue, 9);
  EXPECT_EQ(loaded.maxValue, 9);
  EXPECT_EQ(loaded.value, 9);
}

} // namespace
} // namespace qv::test
