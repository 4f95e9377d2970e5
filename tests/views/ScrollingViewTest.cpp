// Scrolling views: the link between the contents offset and the two bars,
// batched redraws, bars shown only while the view is active and selected.
#include <gtest/gtest.h>

#include <climits>

#include "WindowTestKit.h"
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ScrollingView.h>

namespace qv::test {
namespace {

// Shows a 200 x 100 virtual area: cell (x, y) of the contents holds the
// letter 'A' + y % 26 in its first column of each ten and the digit x % 10
// elsewhere, so any offset can be read back from the screen.
class AreaView : public ScrollingView {
public:
  using ScrollingView::ScrollingView;
  void draw() override {
    ++draws;
    DrawBuffer row;
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x; ++x) {
        int cx = x + delta.x;
        int cy = y + delta.y;
        char c = cx % 10 == 0 ? static_cast<char>('A' + cy % 26) : static_cast<char>('0' + cx % 10);
        row[static_cast<size_t>(x)] = makeCell(static_cast<uint8_t>(c), mapColour(1));
      }
      writeCells(0, y, size.x, 1, row.data());
    }
  }
  int draws = 0;
};

class ScrollingViewTest : public WindowTest {
protected:
  // A 42 x 12 window at screen (0, 2): the scroller fills its inside, 40 x 10.
  ScrollingViewTest() {
    window = new Window(Rect(0, 1, 42, 13), "Area", 1);
    hBar = window->addStandardScrollBar(0);
    vBar = window->addStandardScrollBar(VerticalBar);
    area = new AreaView(Rect(1, 1, 41, 11), hBar, vBar);
    area->growMode = TrackRight | TrackBottom;
    window->addSubview(area);
    desk->addSubview(window);
  }
  Window* window = nullptr;
  ScrollBar* hBar = nullptr;
  ScrollBar* vBar = nullptr;
  AreaView* area = nullptr;
};

TEST_F(ScrollingViewTest, ContentsBeyondSixteenBitsScrollAndStoreClamped) {
  area->setLimit(INT32_MAX, 100000);
  EXPECT_EQ(hBar->maxValue, INT32_MAX - 40);
  EXPECT_EQ(vBar->maxValue, 100000 - 10);
  area->scrollTo(INT32_MAX, 70000);
  EXPECT_EQ(area->delta, ScrollPoint(INT32_MAX - 40, 70000));
  vBar->changeValue(INT32_MIN);
  EXPECT_EQ(area->delta.y, 0);
  vBar->changeValue(99990);
  EXPECT_EQ(area->delta.y, 99990);

  MemoryStream s;
  area->store(s);
  MemoryStream in(s.bytes());
  ScrollingView loaded(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(loaded.delta, ScrollPoint(32767, 32767));
  EXPECT_EQ(loaded.limit, ScrollPoint(32767, 32767));
}

TEST_F(ScrollingViewTest, LimitSetsTheBarsRangesAndPages) {
  area->setLimit(200, 50);
  EXPECT_EQ(hBar->maxValue, 160);
  EXPECT_EQ(hBar->pageStep, 39);
  EXPECT_EQ(vBar->maxValue, 40);
  EXPECT_EQ(vBar->pageStep, 9);
  EXPECT_EQ(hBar->arrowStep, 1);
}

TEST_F(ScrollingViewTest, TheBarsMoveTheContents) {
  area->setLimit(200, 100);
  expectScreen(host(), {"A123456789A1", "B123456789B1"}, Rect(1, 3, 13, 5));
  // Clicks: the horizontal bar's right arrow twice, the vertical bar's page-down area once.
  host().mouseTo(1, LeftButton, 39, 13);
  host().mouseTo(2, 0, 39, 13);
  host().mouseTo(3, LeftButton, 39, 13);
  host().mouseTo(4, 0, 39, 13);
  host().mouseTo(20, LeftButton, 41, 9);
  host().mouseTo(21, 0, 41, 9);
  dispatchNext();
  dispatchNext();
  dispatchNext();
  EXPECT_EQ(area->delta, Point(2, 9));
  expectScreen(host(), {"23456789J123", "23456789K123"}, Rect(1, 3, 13, 5));
  area->scrollTo(198, 99); // both clamped to the bars' ranges
  EXPECT_EQ(area->delta, Point(160, 90));
  expectScreen(host(), {"M123456789M1"}, Rect(1, 3, 13, 4));
}

TEST_F(ScrollingViewTest, ScrollToDrawsOnceAndKeepsTheCursorOnItsCell) {
  area->setLimit(200, 100);
  area->moveCursor(5, 5);
  int before = area->draws;
  area->scrollTo(3, 2);
  EXPECT_EQ(area->draws, before + 1);
  EXPECT_EQ(area->cursor, Point(2, 3));
  EXPECT_FALSE(area->drawPending);
}

TEST_F(ScrollingViewTest, BarsShowOnlyWhileActiveAndSelected) {
  EXPECT_NE(hBar->state & Visible, 0);
  EXPECT_NE(vBar->state & Visible, 0);
  auto* other = new Window(Rect(50, 1, 70, 10), "", 2);
  desk->addSubview(other);
  EXPECT_EQ(hBar->state & Visible, 0);
  EXPECT_EQ(vBar->state & Visible, 0);
  window->makeCurrent();
  EXPECT_NE(vBar->state & Visible, 0);
}

TEST_F(ScrollingViewTest, ResizingKeepsTheBarsInStep) {
  area->setLimit(200, 100);
  window->relocate(Rect(0, 1, 62, 17));
  EXPECT_EQ(area->size, Point(60, 14));
  EXPECT_EQ(hBar->maxValue, 140);
  EXPECT_EQ(hBar->pageStep, 59);
  EXPECT_EQ(vBar->maxValue, 86);
  EXPECT_EQ(vBar->pageStep, 13);
}

} // namespace
} // namespace qv::test
