/*
 * Shows the free heap and the time of day as one-line views that ask for a redraw only on a
 * change. Both keep what they last showed; update and updateTime compare a fresh reading with it
 * and call refresh on a difference. FreeMemoryView reads its figure again while drawing, whereas
 * TimeView paints the text updateTime stored.
 */
#include "Gadgets.h"

#include <cstdlib>
#include <limits>

#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/Host.h>

namespace qv {

namespace {

constexpr size_t HourWord = 3;
constexpr size_t MinuteWord = 4;
constexpr size_t SecondWord = 5;

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

} // namespace

int32_t freeHeapBytes() {
  HeapModel& heap = heapModel();
  const size_t top = heap.heapTop();
  const size_t low = cacheLow();
  // Checked first because the unsigned subtraction below would wrap round.
  if (low <= top) {
    return 0;
  }
  const size_t free = low - top;
  constexpr auto Largest = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(free < Largest ? free : Largest);
}

void FreeMemoryView::draw() {
  freeShown = freeHeapBytes();
  std::string text = std::to_string(freeShown);
  const auto width = static_cast<size_t>(size.x > 0 ? size.x : 0);
  if (text.size() < width) {
    text.insert(0, width - text.size(), ' ');
  }
  const uint8_t colour = mapColour(2);
  DrawBuffer line;
  line.putRepeated(0, ' ', colour, static_cast<uint16_t>(size.x));
  line.putString(0, text, colour);
  writeCells(0, 0, size.x, 1, line);
}

void FreeMemoryView::update() {
  if (freeHeapBytes() != freeShown) {
    refresh();
  }
}

// 0xFFFF matches no hour or minute, so the first updateTime stores and shows the time.
TimeView::TimeView(const Rect& bounds) : View(bounds) { lastTime.fill(0xFFFF); }

std::string TimeView::formatTime(int hour, int minute, int second) {
  return twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second);
}

void TimeView::updateTime() {
  const LocalDateTime now = host()->localDateTime();
  // A clock left alone for a whole minute comes back on the same second: the hour
  // and minute are compared too, so it never keeps showing a stale time.
  const bool secondsMoved = std::abs(now.second - lastTime[SecondWord]) >= refreshStep;
  if (secondsMoved || now.minute != lastTime[MinuteWord] || now.hour != lastTime[HourWord]) {
    // Stored only on a redraw, so small moves add up: with refreshStep 5 and second 30 shown,
    // second 32 changes nothing and second 35 redraws.
    lastTime[HourWord] = now.hour;
    lastTime[MinuteWord] = now.minute;
    lastTime[SecondWord] = now.second;
    timeText = formatTime(now.hour, now.minute, now.second);
    refresh();
  }
}

void TimeView::draw() {
  const uint8_t colour = mapColour(2);
  DrawBuffer line;
  line.putRepeated(0, ' ', colour, static_cast<uint16_t>(size.x));
  line.putString(0, timeText, colour);
  writeCells(0, 0, size.x, 1, line);
}

} // namespace qv
