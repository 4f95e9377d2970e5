/*
 * Shows one month as a grid and steps through the months by mouse or keyboard. CalendarView keeps
 * the shown year and month apart from today's date; onEvent changes the shown month through
 * stepForward and stepBack and asks for a redraw, and draw works the grid out anew from dayOfWeek
 * and daysInMonth. The month has to stay within 1 to 12, since it indexes the name and day tables.
 */
#include "Calendar.h"

#include <array>
#include <string>

#include <quillview/devices/host/Host.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>

namespace qv {

namespace {

// Seven columns three cells apart, the last only two wide: 6 * 3 + 2.
constexpr int LineWidth = 20;
constexpr std::array<int, 12> DaysPerMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<const char*, 12> MonthNames = {
    "January   ", "February  ", "March     ", "April     ", "May       ", "June      ",
    "July      ", "August    ", "September ", "October   ", "November  ", "December  "};
// After a 10-cell month name and a 4-digit year this puts the arrows in columns 15 and 18, where
// ForwardMark and BackMark expect them.
constexpr char HeaderTail[] = {' ', 30, ' ', ' ', 31, 0};
constexpr char WeekdayLine[] = "Su Mo Tu We Th Fr Sa";
// The cells of the two marks on line 0.
constexpr Point ForwardMark{15, 0};
constexpr Point BackMark{18, 0};

std::string rightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) {
    text.insert(0, width - text.size(), ' ');
  }
  return text;
}

} // namespace

// Counts March as month 1, so January and February are months 11 and 12 of the year before and a
// leap day falls at the year's end. 1 January 2024 becomes m 11, c 20, y 23: the sum is 22, and 22
// % 7 is 1, a Monday.
int dayOfWeek(int day, int month, int year) {
  int16_t m = static_cast<int16_t>(month);
  int16_t yr = static_cast<int16_t>(year);
  if (m < 3) {
    m = static_cast<int16_t>(m + 10);
    yr = static_cast<int16_t>(yr - 1);
  } else {
    m = static_cast<int16_t>(m - 2);
  }
  const int16_t c = static_cast<int16_t>(yr / 100);
  const int16_t y = static_cast<int16_t>(yr % 100);
  int16_t w = static_cast<int16_t>((day + (26 * m - 2) / 10 + y + y / 4 + c / 4 - 2 * c) % 7);
  // The remainder keeps the sign of the sum: 1 March 2000 sums to -32, leaving -4, which becomes
  // 3, a Wednesday.
  if (w < 0) {
    w = static_cast<int16_t>(w + 7);
  }
  return w;
}

int daysInMonth(int month, int year) {
  int n = DaysPerMonth[static_cast<size_t>(month - 1)];
  if (month == 2 && static_cast<int16_t>(year) % 4 == 0) {
    ++n;
  }
  return n;
}

CalendarView::CalendarView(const Rect& bounds) : View(bounds) {
  options |= Selectable;
  eventMask |= MouseRepeat;
  readToday();
  year = currentYear;
  month = currentMonth;
  refresh();
}

CalendarView::CalendarView(Stream& s) : View(s) {
  year = s.readU16();
  month = s.readU16();
  if (s.ok() && (month < 1 || month > 12)) {
    s.invalidData(month);
    month = 1;
  }
  readToday();
}

void CalendarView::store(Stream& s) const {
  View::store(s);
  s.writeU16(year);
  s.writeU16(month);
}

void CalendarView::readToday() {
  const LocalDateTime today = host()->localDateTime();
  currentYear = today.year;
  currentMonth = today.month;
  currentDay = today.day;
}

void CalendarView::stepForward() {
  ++month;
  if (month > 12) {
    ++year;
    month = 1;
  }
}

// The month is unsigned: stepping back from 1 gives 0, which is caught before it could wrap.
void CalendarView::stepBack() {
  --month;
  if (month < 1) {
    --year;
    month = 12;
  }
}

void CalendarView::draw() {
  const uint8_t normal = mapColour(6);
  const uint8_t today = mapColour(7);
  const int first = dayOfWeek(1, month, year);
  days = static_cast<uint16_t>(daysInMonth(month, year));

  DrawBuffer line;
  line.putRepeated(0, ' ', normal, LineWidth);
  line.putString(0, std::string(MonthNames[month - 1u]) + rightAligned(year, 4) + HeaderTail,
                 normal);
  writeCells(0, 0, LineWidth, 1, line);

  line.putRepeated(0, ' ', normal, LineWidth);
  line.putString(0, WeekdayLine, normal);
  writeCells(0, 1, LineWidth, 1, line);

  // Day 1 has to land in the column numbered first: with first = 3, d starts at -2 and reaches 1
  // in the fourth column. Six lines hold 42 cells, enough for 6 blanks and 31 days.
  int d = 1 - first;
  for (int y = 2; y < 8; ++y) {
    line.putRepeated(0, ' ', normal, LineWidth);
    for (int k = 0; k < 7; ++k, ++d) {
      if (d < 1 || d > days) {
        line.putString(k * 3, "   ", normal);
      } else {
        const bool isToday = year == currentYear && month == currentMonth && d == currentDay;
        line.putString(k * 3, rightAligned(d, 2), isToday ? today : normal);
      }
    }
    writeCells(0, y, LineWidth, 1, line);
  }
}

void CalendarView::onEvent(Event& e) {
  View::onEvent(e);
  if ((state & Selected) == 0) {
    return;
  }
  if ((e.what & (MousePress | MouseRepeat)) != 0) {
    const Point p = toLocal(e.mouse.where);
    if (p == ForwardMark) {
      stepForward();
      refresh();
    } else if (p == BackMark) {
      stepBack();
      refresh();
    }
  } else if (e.what == KeyPress) {
    if (e.charCode() == '+' || e.keyCode == KbDown) {
      stepForward();
    }
    if (e.charCode() == '-' || e.keyCode == KbUp) {
      stepBack();
    }
    refresh();
  }
}

CalendarWindow::CalendarWindow() : Window(Rect(1, 1, 23, 11), "Calendar", 0) {
  flags &= static_cast<uint8_t>(~(CanResize | CanZoom));
  growMode = 0;
  paletteIndex = CyanWindow;
  Rect r = extent();
  // Leaves 20 by 8 cells inside the frame: LineWidth across, and the header, weekdays and six
  // weeks down.
  r.grow(-1, -1);
  addSubview(new CalendarView(r));
}

void CalendarWindow::sizeRange(Point& min, Point& max) {
  min = Point(22, 10);
  max = min;
}

void registerCalendar() {
  static StreamRegistration records[] = {
      registrationFor<CalendarView>(CalendarViewTypeId),
      registrationFor<CalendarWindow>(CalendarWindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
