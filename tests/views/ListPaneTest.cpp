// List panes: columns filled top to bottom, focus moved by keys, mouse and
// the vertical bar, choosing an item, and the stored form's checks.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "WindowTestKit.h"
#include <quillview/devices/host/RunError.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// Drives list panes through key presses, bar changes, queued mouse events and stored bytes, then
// checks the focus, the first item shown, the bar and the drawn screen. The fixture's build puts a
// pane and its bar in a window on the desk, and the tests reach them through its pointers. Item
// texts come from a pane subclass that numbers its items and counts how often it is asked, which
// lets tests bound the drawing work. The stored form tests need no window: they write a pane to
// memory and load it back, sometimes with altered bytes.
class NumberList : public ListPane {
public:
  using ListPane::ListPane;
  std::string itemText(int i, int) override {
    ++textsAsked;
    return "Item " + std::to_string(i);
  }
  // Grows with every redraw, so a test sets it to zero after moving the focus and just before the
  // refresh it measures.
  int textsAsked = 0;
};

// A window without a palette of its own, so the pane's colours (26 to 29)
// reach the root unchanged; it records the ItemChosenCmd broadcasts.
class PlainWindow : public Window {
public:
  using Window::Window;
  Palette palette() const override { return Palette(); }
  // Counts the broadcast first and then passes every event on, so the window still behaves as
  // usual.
  void onEvent(Event& e) override {
    if (e.what == BroadcastEvent && e.message.command == ItemChosenCmd) {
      ++chosen;
    }
    Window::onEvent(e);
  }
  int chosen = 0;
};

// In the expected rows n marks plain items, F the focused item of an active pane and d the column
// dividers.
const AttributeLegend listLegend = {{'n', 26}, {'F', 27}, {'S', 28}, {'d', 29}};

class ListPaneTest : public WindowTest {
protected:
  // A 30 x 5 pane at screen (10, 3) with its bar at column 40.
  void build(int columns, int items) {
    // The desk starts on screen row 1, so window row 1 plus pane row 1 puts the pane's top at 1 +
    // 1 + 1 = 3.
    window = new PlainWindow(Rect(9, 1, 42, 8), "", 0);
    bar = new ScrollBar(Rect(31, 1, 32, 6));
    window->addSubview(bar);
    list = new NumberList(Rect(1, 1, 31, 6), columns, nullptr, bar);
    window->addSubview(list);
    list->setRange(items);
    desk->addSubview(window);
  }
  // Hands the key straight to the pane, past the event queue and the owners. The event is dropped
  // afterwards, so a test that asks whether the key was taken must build its own.
  void press(uint16_t key) {
    Event e;
    e.what = KeyPress;
    e.keyCode = key;
    list->onEvent(e);
  }
  PlainWindow* window = nullptr;
  ScrollBar* bar = nullptr;
  NumberList* list = nullptr;
};

TEST_F(ListPaneTest, ThreeColumnsFillTopToBottomAndTheLastDividerIsCut) {
  build(3, 100);
  // 30 cells over 3 columns give 10, plus one for the divider: 11. Three such columns need 33
  // cells, so the third loses its last three, the divider among them.
  EXPECT_EQ(list->columnWidth(), 11);
  // With several columns a page is all the cells, 3 x 5 = 15, and an arrow step is one column of 5
  // items.
  EXPECT_EQ(bar->pageStep, 15);
  EXPECT_EQ(bar->arrowStep, 5);
  EXPECT_EQ(bar->maxValue, 99);
  const Rect area(10, 3, 40, 8);
  expectScreen(host(),
               {
                   " Item 0   │ Item 5   │ Item 10",
                   " Item 1   │ Item 6   │ Item 11",
                   " Item 2   │ Item 7   │ Item 12",
                   " Item 3   │ Item 8   │ Item 13",
                   " Item 4   │ Item 9   │ Item 14",
               },
               area);
  expectAttributes(host(), {"FFFFFFFFFFdnnnnnnnnnndnnnnnnnn", "nnnnnnnnnndnnnnnnnnnndnnnnnnnn"},
                   listLegend, Rect(10, 3, 40, 5));
}

TEST_F(ListPaneTest, PanesSharingASelectableBarMoveTheSelectionOnce) {
  // Stored data may give two panes one scroll bar, make the bar selectable and
  // leave one pane active: each pane showing or hiding the bar as the
  // selection moves must not start another move.
  window = new PlainWindow(Rect(9, 1, 42, 8), "", 0);
  bar = new ScrollBar(Rect(31, 1, 32, 6));
  bar->options |= Selectable;
  window->addSubview(bar);
  auto* first = new NumberList(Rect(1, 1, 15, 6), 1, nullptr, bar);
  auto* second = new NumberList(Rect(16, 1, 31, 6), 1, nullptr, bar);
  window->addSubview(first);
  window->addSubview(second);
  // Sets the flag directly, because this window never joins the desk and the test needs one pane
  // active while the other is not.
  first->state |= Active;
  window->setCurrentSubview(first, NormalSelect);
  window->setCurrentSubview(second, NormalSelect);
  EXPECT_EQ(window->current, second);
  EXPECT_TRUE(second->state & Selected);
  EXPECT_FALSE(first->state & Selected);
  // The desk does not own this window, so the test destroys it itself.
  destroy(window);
  window = nullptr;
}

TEST_F(ListPaneTest, AStoredPaneOfThousandsOfColumnsDrawsOnlyWhatFits) {
  build(32767, 32767); // columns one cell wide, almost all of them past the right edge
  ASSERT_EQ(list->columnWidth(), 1);
  ASSERT_TRUE((list->state & (Selected | Active)) == (Selected | Active));
  // This is item 502. The pane counts 32767 columns, so column 100 is within its own layout and
  // nothing scrolls, although only 30 cells are visible.
  list->focusItem(100 * 5 + 2); // column 100, row 2: far past the edge
  list->textsAsked = 0;
  list->refresh();
  // 30 visible columns of 5 rows ask for 150 texts; the limit of 160 leaves room for two more
  // columns.
  EXPECT_LE(list->textsAsked, 5 * 32) << "texts asked for columns that cannot show";
  EXPECT_EQ(list->cursor, Point(101, 2)) << "the cursor still goes to the focused item";
}

TEST_F(ListPaneTest, AStoredPaneOfThousandsOfRowsDrawsOnlyWhatItsWindowShows) {
  window = new PlainWindow(Rect(9, 1, 42, 8), "", 0);
  // The pane is 30000 rows high and starts 10000 rows above the window, so its row 10001 falls on
  // window row 1, which is screen row 3.
  list = new NumberList(Rect(1, -10000, 31, 20000), 2, nullptr, nullptr);
  window->addSubview(list);
  list->setRange(32767);
  desk->addSubview(window);
  list->focusItem(10003); // on the first row the window shows
  list->textsAsked = 0;
  list->refresh();
  EXPECT_LE(list->textsAsked, 2 * 7) << "texts asked for rows outside the window";
  EXPECT_EQ(list->cursor, Point(1, 10003));
  // The second column starts at item 30000, so beside item 10001 it would hold item 40001. That is
  // past the range of 32767, and the cell stays blank.
  expectScreen(host(), {" Item 10001    │              "}, Rect(10, 3, 40, 4));
}

TEST_F(ListPaneTest, TheHorizontalBarCutsTheTextsFromTheSecondStep) {
  window = new PlainWindow(Rect(9, 1, 42, 8), "", 0);
  auto* hBar = new ScrollBar(Rect(1, 6, 31, 7));
  window->addSubview(hBar);
  list = new NumberList(Rect(1, 1, 31, 6), 1, hBar, nullptr);
  window->addSubview(list);
  list->setRange(3);
  desk->addSubview(window);
  EXPECT_EQ(hBar->pageStep, 30);
  // Values 0 and 1 both start at the first character.
  for (const auto& [value, row] :
       {std::pair{0, " Item 0"}, {1, " Item 0"}, {2, " tem 0"}, {4, " m 0"}}) {
    SCOPED_TRACE(value);
    // A value above 1 drops value - 1 characters: 2 turns Item 0 into tem 0, and 4 leaves m 0. The
    // leading blank stays.
    hBar->setParams(value, 0, 10, 30, 1);
    expectScreen(host(), {row + std::string(30 - std::string(row).size(), ' ')},
                 Rect(10, 3, 40, 4));
  }
}

TEST_F(ListPaneTest, ArrowsPagesAndEndsMoveTheFocusAndScroll) {
  build(3, 100);
  struct Step {
    uint16_t key;
    int16_t focused, firstShown;
  };
  // Each step continues from the one before. Page Down from item 6 gives 6 + 15 = 21, in column 4;
  // that column becomes the last of three, so column 2 comes first and firstShown is 2 * 5 = 10.
  // With several columns firstShown is a multiple of the 5 rows.
  const Step steps[] = {
      {KbDown, 1, 0},   {KbRight, 6, 0},      {KbPgDn, 21, 10}, {KbEnd, 24, 10},
      {KbLeft, 19, 10}, {KbCtrlPgDn, 99, 85}, {KbHome, 85, 85}, {KbUp, 84, 80},
      {KbDown, 85, 80}, {KbCtrlPgUp, 0, 0},   {KbPgUp, 0, 0},   {KbUp, 0, 0},
  };
  for (const Step& s : steps) {
    press(s.key);
    EXPECT_EQ(list->focused, s.focused) << std::hex << s.key;
    EXPECT_EQ(list->firstShown, s.firstShown) << std::hex << s.key;
    EXPECT_EQ(bar->value, s.focused);
  }
  press(KbPgDn); // 15: the last column now
  press(KbEnd);  // the last item shown
  EXPECT_EQ(list->focused, 19);
  expectScreen(host(), {" Item 5   │ Item 10  │ Item 15"}, Rect(10, 3, 40, 4));
  expectScreen(host(), {" Item 9   │ Item 14  │ Item 19"}, Rect(10, 7, 40, 8));
  expectAttributes(host(), {"nnnnnnnnnndnnnnnnnnnndFFFFFFFF"}, listLegend, Rect(10, 7, 40, 8));
}

TEST_F(ListPaneTest, TheWidestRangesStepPageAndScrollWithoutOverflow) {
  // The range INT32_MAX makes this the last valid index, 2147483646. Adding a page of 15 to it, or
  // 14 to the first item shown for End, would pass the int limit, so the sums must be held back
  // before they wrap.
  constexpr int Last = INT32_MAX - 1;
  struct Step {
    int columns;
    uint16_t key;
    int focused, firstShown;
  };
  // 5 rows; items 0 .. INT32_MAX - 1.
  const Step steps[] = {
      {3, KbCtrlPgDn, Last, 2147483635},
      {3, KbPgDn, Last, 2147483635},
      {3, KbEnd, Last, 2147483635},
      {3, KbRight, Last, 2147483635},
      {3, KbHome, 2147483635, 2147483635},
      {3, KbUp, 2147483634, 2147483630},
      {3, KbPgUp, 2147483619, 2147483615},
      {1, KbCtrlPgDn, Last, Last - 4},
      {1, KbPgDn, Last, Last - 4},
      {1, KbEnd, Last, Last - 4},
      {1 << 20, KbCtrlPgDn, Last, 2147483645 - 5 * ((1 << 20) - 1)},
      {1 << 20, KbCtrlPgUp, 0, 0},
      {1 << 20, KbPgDn, 5 << 20, 5},
      {1 << 20, KbRight, (5 << 20) + 5, 10},
  };
  int columns = 0;
  for (const Step& s : steps) {
    // Steps with the same column count share one pane and build on each other; a new count
    // destroys the old window first, since build overwrites the pointers to it.
    if (s.columns != columns) {
      if (window != nullptr) {
        window->destroy();
      }
      build(s.columns, INT32_MAX);
      columns = s.columns;
    }
    press(s.key);
    EXPECT_EQ(list->focused, s.focused) << s.columns << " columns, key " << std::hex << s.key;
    EXPECT_EQ(list->firstShown, s.firstShown) << s.columns << " columns, key " << std::hex << s.key;
    EXPECT_EQ(bar->value, s.focused);
  }
  // The last column of the one-column pane shows the last items.
  window->destroy();
  build(1, INT32_MAX);
  press(KbCtrlPgDn);
  expectScreen(host(), {" Item 2147483646"}, Rect(10, 7, 26, 8));
  EXPECT_EQ(bar->maxValue, Last);
  // A bar of 5 cells has positions 1 to 3 between its arrows, and the top value must land on 3
  // even though scaling it by 2 exceeds 32 bits.
  EXPECT_EQ(bar->indicatorPos(), 3);
}

TEST_F(ListPaneTest, OneColumnLeavesLeftAndRightAlone) {
  build(1, 20);
  EXPECT_EQ(bar->pageStep, 4);
  // Sent without press so the event can be inspected: it must still be a KeyPress afterwards,
  // which leaves the key to others.
  Event e;
  e.what = KeyPress;
  e.keyCode = KbRight;
  list->onEvent(e);
  EXPECT_EQ(e.what, KeyPress);
  press(KbPgDn);
  // The key moves by the full 5 rows, although the bar's page step is 4.
  EXPECT_EQ(list->focused, 5);
  press(KbDown);
  EXPECT_EQ(list->firstShown, 2); // one column scrolls item by item
}

TEST_F(ListPaneTest, TheBarMovesTheFocus) {
  build(3, 100);
  bar->changeValue(50);
  EXPECT_EQ(list->focused, 50);
  // Item 50 is in column 10, which becomes the last of three, so column 8 comes first: 8 * 5 = 40.
  EXPECT_EQ(list->firstShown, 40);
  expectScreen(host(), {" Item 40  │ Item 45  │ Item 50"}, Rect(10, 3, 40, 4));
}

TEST_F(ListPaneTest, ClickFocusesDoubleClickAndSpaceChoose) {
  build(3, 100);
  host().mouseTo(1, LeftButton, 23, 5); // column 1, row 2: item 7
  host().mouseTo(2, 0, 23, 5);
  dispatchNext();
  EXPECT_EQ(list->focused, 7);
  EXPECT_EQ(window->chosen, 0);
  // A second press on the same cell two ticks after the first counts as a double click, which
  // chooses the item.
  host().mouseTo(3, LeftButton, 23, 5);
  host().mouseTo(4, 0, 23, 5);
  dispatchNext();
  EXPECT_EQ(window->chosen, 1);
  press(KbSpace);
  EXPECT_EQ(window->chosen, 2);
  host().mouseTo(30, LeftButton, 36, 7); // beyond the last item of a short list
  host().mouseTo(31, 0, 36, 7);
  // The press is only queued so far, so it is handled with the shorter range. It points at column
  // 2, row 4, which is item 14, and is held at the last item, 11.
  list->setRange(12);
  dispatchNext();
  EXPECT_EQ(list->focused, 11);
}

TEST_F(ListPaneTest, HoldingBelowAOneColumnPaneScrollsEveryFourthRepeat) {
  build(1, 20);
  host().mouseTo(1, LeftButton, 15, 5); // item 2
  host().mouseTo(2, LeftButton, 15, 10);
  host().mouseTo(17, 0, 15, 10);
  dispatchNext();
  // Repeats from tick 9 on: the fourth (tick 12) and the eighth (tick 16) step.
  EXPECT_EQ(list->focused, 4);
}

TEST_F(ListPaneTest, EmptyListIgnoresFocusRequests) {
  build(2, 0);
  list->focusItemClamped(5);
  EXPECT_EQ(list->focused, 0);
  press(KbDown);
  EXPECT_EQ(list->focused, 0);
  expectScreen(host(), {"               │"}, Rect(10, 3, 26, 4));
}

TEST_F(ListPaneTest, ANewRangeNeverLeavesTheFocusPastTheLastItem) {
  struct Case {
    const char* name;
    int newRange;
    int focused;
  };
  for (bool withBar : {true, false}) {
    // The focus starts at 4. A range of 4 puts it exactly one past the end and it steps back to 3;
    // a range of 2 leaves it further out and it returns to 0.
    for (const Case& c : {Case{"still in range", 6, 4}, Case{"one past the end", 4, 3},
                          Case{"further past", 2, 0}, Case{"empty", 0, 0}}) {
      SCOPED_TRACE(std::string(c.name) + (withBar ? " with a bar" : " without a bar"));
      build(1, 10);
      if (!withBar) {
        // Detached from the pane only, so the bar's own clamping of its value cannot hide a
        // missing check in the pane.
        list->vBar = nullptr;
      }
      list->focusItemClamped(4);
      list->setRange(c.newRange);
      EXPECT_EQ(list->focused, c.focused);
      window->destroy();
    }
  }
}

TEST_F(ListPaneTest, BarsHideWhenThePaneIsNotActive) {
  build(3, 100);
  EXPECT_NE(bar->state & Visible, 0);
  // The added window becomes the active one, which deactivates the first window and its pane.
  desk->addSubview(new Window(Rect(50, 1, 70, 8), "", 0));
  EXPECT_EQ(bar->state & Visible, 0);
}

TEST_F(ListPaneTest, WithoutABarTheFocusStillRedraws) {
  window = new PlainWindow(Rect(9, 1, 42, 8), "", 0);
  list = new NumberList(Rect(1, 1, 31, 6), 1, nullptr, nullptr);
  window->addSubview(list);
  list->setRange(10);
  desk->addSubview(window);
  press(KbDown);
  EXPECT_EQ(list->focused, 1);
  expectAttributes(host(), {"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
                   listLegend, Rect(10, 3, 40, 5));
}

TEST_F(ListPaneTest, ADestroyedBarIsForgotten) {
  build(3, 100);
  // Moving the focus and losing the active state both touch the bar, so a pointer left behind
  // would be used after the bar is gone.
  qv::destroy(bar);
  EXPECT_EQ(list->vBar, nullptr);
  press(KbDown);
  EXPECT_EQ(list->focused, 1);
  desk->addSubview(new Window(Rect(50, 1, 70, 8), "", 0)); // deactivates the pane
  EXPECT_EQ(list->state & Active, 0);
}

TEST(ListPaneStoredForm, ImpossibleCountsAndPositionsAreRefused) {
  struct Case {
    const char* name;
    size_t offset; // of the 16-bit field in the stored form
    uint8_t low, high;
  };
  for (const Case& c :
       {Case{"no columns", 26, 0, 0}, Case{"negative first item", 28, 0xFF, 0xFF},
        Case{"negative focus", 30, 0xFE, 0xFF}, Case{"negative range", 32, 0, 0x80}}) {
    SCOPED_TRACE(c.name);
    NumberList list(Rect(0, 0, 10, 4), 2, nullptr, nullptr);
    MemoryStream s;
    list.store(s);
    std::vector<uint8_t> bytes = s.bytes();
    // The last eight bytes are four 16-bit fields, low byte first: columns at 26, first item at
    // 28, focus at 30 and range at 32. The size check keeps these offsets honest if the layout
    // changes.
    ASSERT_EQ(bytes.size(), 22u + 4u + 8u);
    bytes[c.offset] = c.low;
    bytes[c.offset + 1] = c.high;
    MemoryStream damaged(bytes);
    NumberList loaded(damaged);
    EXPECT_EQ(damaged.status, StreamInvalidData);
    // A refused column count becomes 1, while damage to another field leaves the stored 2 alone.
    EXPECT_EQ(loaded.columnCount, c.offset == 26 ? 1 : 2);
    EXPECT_GE(loaded.firstShown, 0);
    EXPECT_GE(loaded.focused, 0);
    EXPECT_GE(loaded.range, 0);
  }
}

TEST(ListPaneStoredForm, CountsBeyondSixteenBitsAreStoredClamped) {
  NumberList list(Rect(0, 0, 10, 4), 1, nullptr, nullptr);
  list.setRange(100000);
  list.focusItemClamped(99999);
  // Four rows ending at item 99999 start at 99996, so all three numbers are beyond 32767 and each
  // is clamped separately when stored.
  ASSERT_EQ(list.firstShown, 99996);
  MemoryStream s;
  list.store(s);
  MemoryStream in(s.bytes());
  NumberList loaded(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(loaded.range, 32767);
  EXPECT_EQ(loaded.focused, 32767);
  EXPECT_EQ(loaded.firstShown, 32767);
  EXPECT_EQ(loaded.columnCount, 1);
}

TEST(ListPaneStoredForm, ABarePaneFromAFileShowsNothingInsteadOfEndingTheProgram) {
  NumberList list(Rect(0, 0, 10, 4), 1, nullptr, nullptr);
  list.setRange(3);
  MemoryStream s;
  list.store(s);
  MemoryStream in(s.bytes());
  // Loaded as the base class, which has no item texts of its own. A pane read from a stream
  // answers with an empty text, whereas one made in code ends the program with error 211.
  ListPane loaded(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(loaded.range, 3);
  EXPECT_EQ(loaded.itemText(0, 10), "");

  EXPECT_EXIT(
      {
        ListPane made(Rect(0, 0, 10, 4), 1, nullptr, nullptr);
        made.itemText(0, 10);
      },
      testing::ExitedWithCode(AbstractCallError), "Runtime error 211");
}

} // namespace
} // namespace qv::test
