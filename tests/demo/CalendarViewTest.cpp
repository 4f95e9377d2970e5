// The calendar: today's month with today marked, stepping by keys and by the
// two marks, the weekday and leap-year rules, and the stored form.
#include <gtest/gtest.h>

#include "ToolsTestKit.h"
#include <quillview/devices/EventSource.h>

namespace qv::test {
namespace {

// The fixture opens a calendar on the host's date, 14 February 2024, and the tests step it by
// keys, by clicks on the two marks or by events handed straight to the view. Each step changes
// year and month, which are then compared along with the picture of 20 by 8 cells. show() sets a
// month directly where stepping there would be tedious. Today's date is held apart from the month
// on view: it decides the marking and is read from the clock again on loading, while the record
// keeps just the year and month shown.
class CalendarTest : public ToolTest {
protected:
  void SetUp() override {
    window = open(new CalendarWindow());
    view = dynamic_cast<CalendarView*>(window->current);
    ASSERT_NE(view, nullptr);
  }
  Rect inside() const {
    const Point o = view->toGlobal(Point(0, 0));
    return Rect(o.x, o.y, o.x + view->size.x, o.y + view->size.y);
  }
  // Takes a column of the view's title row: 15 is the upward mark and 18 the downward one.
  void clickMark(int x) {
    const Point p = view->toGlobal(Point(x, 0));
    click(p.x, p.y);
  }
  // Writes the fields as they are given, so the caller must pass a month from 1 to 12; the refresh
  // is needed because setting the fields draws nothing.
  void show(uint16_t year, uint16_t month) {
    view->year = year;
    view->month = month;
    view->refresh();
  }

  CalendarWindow* window = nullptr;
  CalendarView* view = nullptr;
};

TEST_F(CalendarTest, OpensOnTodaysMonthWithTodayMarked) {
  EXPECT_EQ(window->title, "Calendar");
  EXPECT_EQ(window->bounds(), Rect(1, 1, 23, 11));
  EXPECT_EQ(window->paletteIndex, CyanWindow);
  EXPECT_EQ(window->flags, CanMove | CanClose);
  EXPECT_EQ(view->bounds(), Rect(1, 1, 21, 9));
  // Each weekday takes three columns, two for the number and one blank. The first of February 2024
  // is a Thursday, weekday 4, so its number ends in column 13.
  test::expectScreen(host(),
                     {
                         "February  2024 ▲  ▼ ",
                         "Su Mo Tu We Th Fr Sa",
                         "             1  2  3",
                         " 4  5  6  7  8  9 10",
                         "11 12 13 14 15 16 17",
                         "18 19 20 21 22 23 24",
                         "25 26 27 28 29      ",
                         "                    ",
                     },
                     inside());
  const test::AttributeLegend legend = {{'n', view->mapColour(6)}, {'T', view->mapColour(7)}};
  // If the two colours were equal, the comparison below would pass without any mark on today.
  ASSERT_NE(view->mapColour(6), view->mapColour(7));
  // Today, the 14th, is a Wednesday in the third week: weekday 3 puts it in columns 9 and 10, and
  // two heading rows put that week in row 4.
  test::expectAttributes(host(),
                         {
                             std::string(20, 'n'),
                             std::string(20, 'n'),
                             std::string(20, 'n'),
                             std::string(20, 'n'),
                             "nnnnnnnnnTTnnnnnnnnn",
                             std::string(20, 'n'),
                             std::string(20, 'n'),
                             std::string(20, 'n'),
                         },
                         legend, inside());
}

TEST_F(CalendarTest, StepsByKeysAndMarksToAMonthStartingOnSunday) {
  // Seven months on from February 2024: "+", Down and the upward mark go forward,
  // "-", Up and the downward mark back.
  sendKeys({0x0D2B, KbDown, 0x0D2B, 0x0C2D});
  clickMark(15);
  clickMark(15);
  clickMark(18);
  // The month stands at 5 here: the four keys took it from 2 to 4, two clicks on the upward mark
  // to 6, and one on the downward mark back by one. The six keys that follow add four.
  sendKeys({KbDown, KbUp, KbDown, 0x0D2B, 0x0D2B, KbDown});
  EXPECT_EQ(view->month, 9);
  test::expectScreen(host(),
                     {
                         "September 2024 ▲  ▼ ",
                         "Su Mo Tu We Th Fr Sa",
                         " 1  2  3  4  5  6  7",
                         " 8  9 10 11 12 13 14",
                         "15 16 17 18 19 20 21",
                         "22 23 24 25 26 27 28",
                         "29 30               ",
                         "                    ",
                     },
                     inside());
  // Another month than today's: nothing in today's colour.
  const test::AttributeLegend legend = {{'n', view->mapColour(6)}};
  // September has a 14th as well, so a comparison of the day number alone would colour it.
  test::expectAttributes(host(), std::vector<std::string>(8, std::string(20, 'n')), legend,
                         inside());
}

TEST_F(CalendarTest, MonthStartingOnSaturdayPutsDayOneInTheLastColumn) {
  show(2024, 6);
  const auto rows = test::screenRows(host(), inside());
  EXPECT_EQ(rows[0], "June      2024 ▲  ▼ ");
  EXPECT_EQ(rows[2], "                   1");
  // Thirty days after six empty cells need 36 cells, which is six weeks. The 30th falls alone into
  // the sixth, the last row the view has.
  EXPECT_EQ(rows[7], "30                  ");
}

TEST_F(CalendarTest, StepsAcrossYearEnds) {
  show(1999, 12);
  sendKey(0x0D2B);
  EXPECT_EQ(view->year, 2000);
  EXPECT_EQ(view->month, 1);
  EXPECT_EQ(test::screenRows(host(), inside())[0], "January   2000 ▲  ▼ ");
  clickMark(18);
  EXPECT_EQ(view->year, 1999);
  EXPECT_EQ(view->month, 12);
}

TEST_F(CalendarTest, WeekdaysAndMonthLengths) {
  struct Case {
    int day, month, year;
    int weekday;
  };
  // Weekdays count from 0 for Sunday to 6 for Saturday. The two months used for the layout tests
  // are here: 1 September 2024 gives 0 and 1 June 2024 gives 6.
  const Case weekdays[] = {
      {1, 1, 2000, 6}, {1, 9, 2024, 0},  {14, 2, 2024, 3},  {1, 6, 2024, 6},
      {1, 1, 1900, 1}, {29, 2, 2000, 2}, {31, 12, 1999, 5}, {4, 7, 1776, 4},
  };
  for (const Case& c : weekdays) {
    EXPECT_EQ(dayOfWeek(c.day, c.month, c.year), c.weekday)
        << c.day << "." << c.month << "." << c.year;
  }
  struct Length {
    int month, year, days;
  };
  // Every fourth year is a leap year, the century years included.
  const Length lengths[] = {{2, 2000, 29}, {2, 1900, 29}, {2, 2100, 29}, {2, 1999, 28},
                            {2, 2024, 29}, {1, 2023, 31}, {4, 2023, 30}, {12, 2023, 31}};
  for (const Length& l : lengths) {
    EXPECT_EQ(daysInMonth(l.month, l.year), l.days) << l.month << "/" << l.year;
  }
  show(1900, 2);
  EXPECT_EQ(test::screenRows(host(), inside())[6], "25 26 27 28 29      ");
}

TEST_F(CalendarTest, OnlyTheMarksAndTheStepKeysChangeTheMonth) {
  // Column 16 is the blank right beside the upward mark, so a hit area wider than the mark would
  // show up here.
  clickMark(16);
  clickMark(0);
  sendKeys({KbLeft, 0x1E61, KbEnter});
  EXPECT_EQ(view->year, 2024);
  EXPECT_EQ(view->month, 2);

  // Not selected: keys and clicks change nothing.
  view->changeState(Selected, false);
  // The events go straight to the view, because a click sent through the application could select
  // it again.
  Event e;
  e.what = KeyPress;
  e.keyCode = KbDown;
  view->onEvent(e);
  e.what = MousePress;
  e.mouse.buttons = LeftButton;
  e.mouse.where = view->toGlobal(Point(15, 0));
  view->onEvent(e);
  EXPECT_EQ(view->month, 2);
}

TEST_F(CalendarTest, StepKeysAndMarkClicksAreLeftForOthers) {
  Event e;
  e.what = KeyPress;
  e.keyCode = KbDown;
  view->onEvent(e);
  // The view has stepped but left the event as it was. Together with the click below that makes
  // two steps, from February to April.
  EXPECT_EQ(e.what, KeyPress);
  e.what = MousePress;
  e.mouse.buttons = LeftButton;
  e.mouse.where = view->toGlobal(Point(15, 0));
  view->onEvent(e);
  EXPECT_EQ(e.what, MousePress);
  EXPECT_EQ(view->month, 4);
}

TEST_F(CalendarTest, HeldButtonOnAMarkKeepsStepping) {
  const Point p = view->toGlobal(Point(15, 0));
  Event e;
  e.what = MouseRepeat;
  e.mouse.buttons = LeftButton;
  e.mouse.where = p;
  view->onEvent(e);
  view->onEvent(e);
  EXPECT_EQ(view->month, 4);
  // The calls above bypass the event mask. Without this bit the repeats would not be among the
  // events the view asks for.
  EXPECT_NE(view->eventMask & MouseRepeat, 0);
}

// The same through the application: a press held on the upward mark repeats
// once the repeat delay has passed, and stepping stops with the release.
TEST_F(CalendarTest, HeldButtonThroughTheApplicationRepeatsUntilReleased) {
  const Point p = view->toGlobal(Point(15, 0));
  // Tick times are 16 bits wide and wrap, hence the casts. The press is set one tick ahead and the
  // release four ticks after the repeat delay, which leaves room for several repeats.
  const auto start = static_cast<uint16_t>(host().tickTime() + 1);
  host().mouseTo(start, LeftButton, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
  const auto release = static_cast<uint16_t>(start + repeatDelayTicks + 4);
  host().mouseTo(release, 0, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
  int presses = 0;
  int repeats = 0;
  // The fixed number of passes ends the test even if the release never arrives.
  for (int pass = 0; pass < 100; ++pass) {
    Event e;
    app->fetchEvent(e);
    // Counted before the dispatch, since a handler may clear the event.
    presses += e.what == MousePress ? 1 : 0;
    repeats += e.what == MouseRepeat ? 1 : 0;
    if (e.what != NoEvent) {
      app->onEvent(e); // an empty fetch has run an idle pass, one tick on
    }
  }
  EXPECT_EQ(presses, 1);
  ASSERT_GE(repeats, 2);
  // The press itself is one step and each repeat another. Two repeats, for example, lead from
  // February to May; the year stays 2024 as long as the sum does not pass 12.
  const int steps = 1 + repeats;
  EXPECT_EQ(view->month, 2 + steps);
  EXPECT_EQ(view->year, 2024);
}

// A CalendarView record on (1,1)-(21,9) showing July 1992.
TEST_F(CalendarTest, StoredFormLayoutAndTodayReadAfresh) {
  const std::vector<uint8_t> record = {
      0x24, 0x27,                                     // type id 10020
      0x01, 0x00, 0x01, 0x00, 0x14, 0x00, 0x08, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, // cursor, grow, drag, help
      0x01, 0x00, 0x01, 0x00, 0x19, 0x01,             // state, options, mask with repeat
      0xC8, 0x07, 0x07, 0x00,                         // 1992, 7
  };
  // The clock moves on after the fixture has opened its calendar, so the 2030 date found in the
  // loaded view can come only from a new reading.
  LocalDateTime later = testNow();
  later.year = 2030;
  later.month = 11;
  later.day = 3;
  host().setDateTime(later);

  MemoryStream in(record);
  // The deleter calls destroy() instead of delete and also runs when an assertion leaves the test
  // early.
  std::unique_ptr<BaseObject, void (*)(BaseObject*)> loaded(in.readObject(),
                                                            [](BaseObject* o) { o->destroy(); });
  auto* v = dynamic_cast<CalendarView*>(loaded.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->year, 1992);
  EXPECT_EQ(v->month, 7);
  EXPECT_EQ(v->currentYear, 2030);
  EXPECT_EQ(v->currentMonth, 11);
  EXPECT_EQ(v->currentDay, 3);

  MemoryStream out;
  out.writeObject(v);
  // Equal bytes show that loading lost nothing and that today's date is not written.
  EXPECT_EQ(out.bytes(), record);
}

TEST_F(CalendarTest, StoredMonthOutsideTheYearIsRefused) {
  // 0 and 13 are the values just outside the range, and 0xFFFF is the largest the field can hold.
  // The year is valid, so the month alone causes the refusal.
  for (const uint16_t month : std::initializer_list<uint16_t>{0, 13, 0xFFFF}) {
    MemoryStream s;
    View(Rect(0, 0, 20, 8)).store(s);
    s.writeU16(2024);
    s.writeU16(month);
    s.seek(0);
    CalendarView loaded(s);
    EXPECT_EQ(s.status, StreamInvalidData) << month;
  }
}

TEST_F(CalendarTest, WindowRoundTripShowsTheStoredMonth) {
  sendKeys({KbUp, KbUp, KbUp}); // November 2023
  CalendarWindow* loaded = roundTrip(window);
  ASSERT_NE(loaded, nullptr);
  auto* v = dynamic_cast<CalendarView*>(loaded->current);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(loaded->title, "Calendar");
  EXPECT_EQ(loaded->paletteIndex, CyanWindow);
  EXPECT_EQ(v->year, 2023);
  EXPECT_EQ(v->month, 11);
  // The stored window is destroyed before its copy is opened, and view must follow, because
  // inside() takes its coordinates from it.
  window->destroy();
  window = open(loaded);
  view = v;
  EXPECT_EQ(test::screenRows(host(), inside())[0], "November  2023 ▲  ▼ ");
}

TEST_F(CalendarTest, EveryCutRecordIsRefused) { expectEveryCutRefused(window); }

} // namespace
} // namespace qv::test
