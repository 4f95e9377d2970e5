// The ASCII chart: all 256 characters of the screen's character set as a 32 by
// 8 block with a cursor on one of them, and a report line under the block that
// names the character under the cursor in decimal and hexadecimal. The block
// announces its character to its owner by the 910 broadcast; the report line
// listens for it. The two views never refer to each other.
#pragma once

#include <cstdint>

#include <quillview/views/Window.h>

namespace qv {

class Stream;

// Broadcast: the character under the table's cursor; info is its code.
constexpr uint16_t AsciiCharFocusedCmd = 910;

class AsciiTableView : public View {
public:
  using View::View;

  // Code y * 32 + x at cell (x, y), in colour 6 of the owner's palette.
  void draw() override;
  void onEvent(Event& e) override;

  // The code under the cursor, broadcast to the owner.
  void announceChar();
};

class AsciiReportLine : public View {
public:
  using View::View;
  // The View's stored form, then the code shown (32 bits).
  explicit AsciiReportLine(Stream& s);

  // "  Char: A Decimal:  65 Hex: 41  " in colour 6 of the owner's palette.
  void draw() override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  int32_t asciiChar = 0;
};

class AsciiChartWindow : public Window {
public:
  // (0,0)-(34,12), "ASCII Chart", grey, neither resizable nor zoomable, holding
  // the report line and the table, which has the focus.
  AsciiChartWindow();
  explicit AsciiChartWindow(Stream& s) : Window(s) {}

  // Always the chart's own size: the window follows a resized desktop by moving
  // only, since its block and report line do not fit any other size.
  void sizeRange(Point& min, Point& max) override;
};

// Registers AsciiTableView (10030), AsciiReportLine (10031) and AsciiChartWindow
// (10032); later calls do nothing.
void registerAsciiTable();

} // namespace qv
