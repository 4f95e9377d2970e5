/*
 * Draws the 256 character codes as a 32-column block and reports the code under the block's
 * cursor. A mouse press, a drag or a key moves the cursor in AsciiTableView, which then sends the
 * code to its owner; AsciiReportLine hears the broadcast, keeps the code and redraws its text. The
 * cursor position is the table's only record of the choice, so it has to be moved before
 * announceChar computes the code from it.
 */
#include "AsciiTable.h"

#include <algorithm>

#include <quillview/devices/TextFormat.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>

namespace qv {

namespace {

// Column and row convert to a code and back with this width: 65 is 2 * 32 + 1, so it sits at
// column 1 of row 2.
constexpr int ChartColumns = 32;
// The window: the 32 by 8 block and the report line inside a frame.
constexpr Point ChartSize(34, 12);
// One argument serves all three conversions: each %0# goes back to it. The finished text is 32
// cells long, the width of the report line.
constexpr char ReportPattern[] = "  Char: %c Decimal: %0#%3d Hex: %0#%02x  ";

} // namespace

void AsciiTableView::draw() {
  const uint8_t colour = mapColour(6);
  DrawBuffer line;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x && static_cast<size_t>(x) < DrawBuffer::size(); ++x) {
      line[static_cast<size_t>(x)] = makeCell(static_cast<uint8_t>(y * ChartColumns + x), colour);
    }
    writeCells(0, y, size.x, 1, line);
  }
  cursorOn();
}

void AsciiTableView::announceChar() {
  sendMessage(owner, BroadcastEvent, AsciiCharFocusedCmd,
              static_cast<int32_t>(cursor.y * ChartColumns + cursor.x));
}

void AsciiTableView::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == MousePress) {
    do {
      // The loop body runs once for the press itself, then for each motion; while the mouse is
      // outside the block the last character stays chosen.
      if (coversPoint(e.mouse.where)) {
        const Point p = toLocal(e.mouse.where);
        moveCursor(p.x, p.y);
        announceChar();
      }
    } while (awaitMouse(e, MouseMotion));
    consumeEvent(e);
  } else if (e.what == KeyPress) {
    switch (e.keyCode) {
    case KbHome: moveCursor(0, 0); break;
    case KbEnd: moveCursor(size.x - 1, size.y - 1); break;
    case KbUp:
      if (cursor.y > 0) {
        moveCursor(cursor.x, cursor.y - 1);
      }
      break;
    case KbDown:
      if (cursor.y < size.y - 1) {
        moveCursor(cursor.x, cursor.y + 1);
      }
      break;
    case KbLeft:
      if (cursor.x > 0) {
        moveCursor(cursor.x - 1, cursor.y);
      }
      break;
    case KbRight:
      if (cursor.x < size.x - 1) {
        moveCursor(cursor.x + 1, cursor.y);
      }
      break;
    default: {
      const int c = e.charCode();
      moveCursor(c % ChartColumns, c / ChartColumns);
      break;
    }
    }
    // Runs after every key branch, so an arrow at an edge announces the unchanged code again.
    announceChar();
    consumeEvent(e);
  }
}

AsciiReportLine::AsciiReportLine(Stream& s) : View(s) { asciiChar = s.readI32(); }

void AsciiReportLine::store(Stream& s) const {
  View::store(s);
  s.writeI32(asciiChar);
}

void AsciiReportLine::draw() {
  // The character is a cp437 byte and the rest ASCII: a chart of glyphs, so byte
  // cells (a byte such as 0xC3 must show its own glyph, never start UTF-8).
  const std::string report = formatText(ReportPattern, {FormatArg(asciiChar)});
  DrawBuffer line;
  const auto n = static_cast<uint16_t>(std::min(report.size(), DrawBuffer::size()));
  line.putBytes(0, report.data(), mapColour(6), n);
  writeCells(0, 0, n, 1, line);
}

void AsciiReportLine::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == AsciiCharFocusedCmd) {
    asciiChar = e.message.infoLong;
    refresh();
  }
}

AsciiChartWindow::AsciiChartWindow() : Window(Rect(Point(0, 0), ChartSize), "ASCII Chart", 0) {
  flags &= static_cast<uint8_t>(~(CanResize | CanZoom));
  paletteIndex = GrayWindow;

  // The table covers rows 1 to 8 and the report row 10; row 9 and the borders are left for the
  // frames.
  auto* report = new AsciiReportLine(Rect(1, 10, 33, 11));
  report->options |= Framed;
  // The report line depends on the table's broadcast, so its mask must include that event class.
  report->eventMask |= BroadcastEvent;
  addSubview(report);

  auto* table = new AsciiTableView(Rect(1, 1, 33, 9));
  table->options |= Framed;
  table->setBlockCursor();
  addSubview(table);
  table->makeCurrent();
}

void AsciiChartWindow::sizeRange(Point& min, Point& max) {
  min = ChartSize;
  max = ChartSize;
}

void registerAsciiTable() {
  static StreamRegistration records[] = {
      registrationFor<AsciiTableView>(AsciiTableViewTypeId),
      registrationFor<AsciiReportLine>(AsciiReportLineTypeId),
      registrationFor<AsciiChartWindow>(AsciiChartWindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
