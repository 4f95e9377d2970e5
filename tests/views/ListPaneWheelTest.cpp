// List panes under the wheel: one column moves three items a notch, a list in
// columns one column, neither past its ends; the focus and its bar stay; the
// sideways wheel moves a pane's horizontal bar, or the columns when it has none;
// a pane without bars leaves the notch to its owner; a notch on the frame of a
// window whose edge bar serves a list scrolls that list the same way.
#include <gtest/gtest.h>

#include <string>

#include "WindowTestKit.h"
#include <quillview/views/ListPane.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

class NumberList : public ListPane {
public:
  using ListPane::ListPane;
  std::string itemText(int i, int) override { return "Item " + std::to_string(i); }
};

class ListPaneWheelTest : public WindowTest {
protected:
  // A 30 x 5 pane with a vertical bar, and a horizontal one when asked.
  NumberList* build(int columns, int items, bool withBars = true, bool horizontal = false) {
    auto* window = new Window(Rect(0, 0, 40, 9), "", 0);
    ScrollBar* v = withBars ? new ScrollBar(Rect(32, 1, 33, 6)) : nullptr;
    ScrollBar* h = horizontal ? new ScrollBar(Rect(1, 6, 31, 7)) : nullptr;
    for (ScrollBar* bar : {v, h}) {
      if (bar != nullptr) {
        window->addSubview(bar);
      }
    }
    auto* list = new NumberList(Rect(1, 1, 31, 6), static_cast<uint16_t>(columns), h, v);
    window->addSubview(list);
    list->setRange(items);
    desk->addSubview(window);
    return list;
  }
  // One notch handed to the pane; answers whether it took it.
  static bool notch(ListPane* list, uint8_t direction) {
    Event e;
    e.what = MouseWheel;
    e.mouse.wheel = direction;
    e.mouse.where = list->toGlobal(Point(2, 2));
    list->onEvent(e);
    return e.what == NoEvent;
  }
};

TEST_F(ListPaneWheelTest, OneColumnMovesThreeItemsANotchWithinTheList) {
  NumberList* list = build(1, 20);
  list->focusItem(1);
  EXPECT_TRUE(notch(list, WheelDown));
  EXPECT_EQ(list->firstShown, 3);
  EXPECT_EQ(screenRows(host(), Rect(2, 2, 10, 3)), std::vector<std::string>{"Item 3  "});
  for (int i = 0; i < 6; ++i) {
    notch(list, WheelDown);
  }
  EXPECT_EQ(list->firstShown, 15) << "the last five items fill the pane";
  EXPECT_EQ(list->focused, 1);
  EXPECT_EQ(list->vBar->value, 1) << "the bar shows the focus, which stayed";
  notch(list, WheelUp);
  EXPECT_EQ(list->firstShown, 12);
  for (int i = 0; i < 6; ++i) {
    notch(list, WheelUp);
  }
  EXPECT_EQ(list->firstShown, 0);
  EXPECT_FALSE(notch(list, WheelRight)) << "one column and no horizontal bar: left to the owner";
}

TEST_F(ListPaneWheelTest, AListInColumnsMovesOneColumnANotch) {
  NumberList* list = build(2, 23);
  EXPECT_TRUE(notch(list, WheelDown));
  EXPECT_EQ(list->firstShown, 5);
  EXPECT_TRUE(notch(list, WheelRight)) << "sideways moves the columns too";
  EXPECT_EQ(list->firstShown, 10);
  notch(list, WheelDown);
  notch(list, WheelDown);
  EXPECT_EQ(list->firstShown, 15) << "items 15 to 22 fill the last two columns";
  notch(list, WheelLeft);
  EXPECT_EQ(list->firstShown, 10);
  EXPECT_EQ(list->focused, 0);
}

TEST_F(ListPaneWheelTest, SidewaysMovesTheHorizontalBarAndNoBarsLeaveItToTheOwner) {
  NumberList* list = build(1, 20, true, true);
  list->hBar->setParams(0, 0, 20, 5, 1);
  EXPECT_TRUE(notch(list, WheelRight));
  EXPECT_EQ(list->hBar->value, 3);
  EXPECT_EQ(list->firstShown, 0);
  NumberList* bare = build(1, 20, false);
  EXPECT_FALSE(notch(bare, WheelDown));
  EXPECT_EQ(bare->firstShown, 0);
}

TEST_F(ListPaneWheelTest, ANotchOnTheFrameOfAWindowWithAListScrollsTheList) {
  auto* window = new Window(Rect(0, 0, 20, 8), "", 0);
  ScrollBar* bar = window->addStandardScrollBar(VerticalBar);
  auto* list = new NumberList(Rect(1, 1, 19, 7), 1, nullptr, bar);
  window->addSubview(list);
  list->setRange(20);
  desk->addSubview(window);
  Event e;
  e.what = MouseWheel;
  e.mouse.wheel = WheelDown;
  e.mouse.where = Point(5, 1); // the frame's top edge (the desk starts on row 1)
  root->onEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  EXPECT_EQ(list->firstShown, 3);
  EXPECT_EQ(list->focused, 0) << "as under the pointer: the focus stays";
}

} // namespace
} // namespace qv::test
