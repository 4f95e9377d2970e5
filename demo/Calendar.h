// The month calendar: a header with the month's name, the year and two arrow
// marks, the weekday names and six week lines, in a small fixed-size window.
// It opens on today's month with today's date in the second colour; "+", Down
// and the upward mark step a month forward, "-", Up and the downward mark back.
//
// Today's date is read once, when the view is made or loaded. A stored month
// outside 1 to 12 is refused when loaded, so the day table is never overrun.
#pragma once

#include <cstdint>

#include <quillview/views/Window.h>

namespace qv {

class Stream;

class CalendarView : public View {
public:
  // Selectable, also takes MouseRepeat; shows today's month.
  explicit CalendarView(const Rect& bounds);
  // The View's stored form, year and month; today is read afresh.
  explicit CalendarView(Stream& s);

  // Colour 6 for the grid, 7 for today, both from the owning window's palette.
  void draw() override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  void stepForward();
  void stepBack();

  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t days = 0; // of the month shown, worked out by every draw
  uint16_t currentYear = 0;
  uint16_t currentMonth = 0;
  uint16_t currentDay = 0;

private:
  void readToday();
};

// 0 for Sunday to 6 for Saturday, in the signed 16-bit arithmetic of the design.
int dayOfWeek(int day, int month, int year);
// The days of `month` (1 to 12) in `year`; every fourth year is a leap year.
int daysInMonth(int month, int year);

class CalendarWindow : public Window {
public:
  // (1,1)-(23,11), "Calendar", cyan, neither resizable nor zoomable, grow mode 0,
  // with a CalendarView filling the inside of the frame.
  CalendarWindow();
  explicit CalendarWindow(Stream& s) : Window(s) {}

  // Always the month's own size: a desktop made smaller than the window must not
  // cut it, since it never grows back (grow mode 0).
  void sizeRange(Point& min, Point& max) override;
};

// Registers CalendarView (10020) and CalendarWindow (10021); later calls do nothing.
void registerCalendar();

} // namespace qv
