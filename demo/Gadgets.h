// The demo's two one-line gadgets, refreshed from the application's idle pass:
// a clock (hours, minutes and seconds of the host's local time) and the count of
// free heap bytes within the memory budget. Neither is stored in streams and
// neither handles events; both draw with colour 2 of their owner's palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <quillview/views/View.h>

namespace qv {

// The free heap bytes: what lies between the heap's top and its cache area,
// capped to the 32-bit figure the view shows.
int32_t freeHeapBytes();

class FreeMemoryView : public View {
public:
  explicit FreeMemoryView(const Rect& bounds) : View(bounds) {}

  // The free heap bytes right-aligned in the view's width (longer figures are not cut).
  void draw() override;
  // Redraws when the free total differs from the figure last shown.
  void update();

  int32_t freeShown = 0;
};

class TimeView : public View {
public:
  // Nothing shown until the first update.
  explicit TimeView(const Rect& bounds);

  void draw() override;
  // "hh:mm:ss".
  virtual std::string formatTime(int hour, int minute, int second);
  // Reads the time of day and redraws when it changed by at least refreshStep seconds.
  virtual void updateTime();

  uint8_t refreshStep = 1;
  // Year, month, day, hour, minute, second; only the time is used.
  std::array<uint16_t, 6> lastTime{};
  std::string timeText;
};

} // namespace qv
