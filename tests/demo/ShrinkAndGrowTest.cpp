// A window that cannot be resized, on a terminal made smaller than it and then
// larger again, keeps its size: while the screen is small the window is moved at
// most, and once it is large again the window, its views and what they show are
// as they were. One case a window: the demo's tools and a plain fixed dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsciiTable.h"
#include "Calculator.h"
#include "Calendar.h"
#include "Puzzle.h"
#include "ToolsTestKit.h"
#include <quillview/devices/host/CodePage437.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/DialogCommands.h>

namespace qv::test {
namespace {

// A view of the window and where it must be once the screen is large again.
struct Part {
  const View* view;
  Rect bounds;
};

// What a case opened on the desktop.
struct Opened {
  View* window = nullptr;
  std::vector<Part> parts;
  // Screen cells that must show after the grow what they showed before the shrink
  // (empty: the case checks the screen itself).
  Rect kept;
};

class ShrinkAndGrowTest;

struct ShrinkCase {
  const char* name;
  Opened (*open)(ShrinkAndGrowTest&);
  Point smallScreen;    // the terminal's size while shrunk
  Point sizeWhileSmall; // the window's size then
  Rect boundsAfter;     // the window's bounds once the terminal is large again
  void (*after)(ShrinkAndGrowTest&, const Opened&) = nullptr; // further checks
};

class ShrinkAndGrowTest : public ToolTest, public ::testing::WithParamInterface<ShrinkCase> {
public:
  using ToolTest::host;
  using ToolTest::open;
  using ToolTest::sendKey;

  // The cells of `v` on the screen.
  static Rect areaOf(const View* v) {
    const Point o = v->toGlobal(Point(0, 0));
    return Rect(o.x, o.y, o.x + v->size.x, o.y + v->size.y);
  }
};

Opened openPuzzle(ShrinkAndGrowTest& t) {
  auto* window = t.open(new PuzzleWindow());
  const View* board = dynamic_cast<const PuzzleView*>(window->current);
  return {window, {{board, Rect(1, 1, 19, 5)}}, ShrinkAndGrowTest::areaOf(board)};
}

Opened openCalendar(ShrinkAndGrowTest& t) {
  auto* window = t.open(new CalendarWindow());
  const View* month = dynamic_cast<const CalendarView*>(window->current);
  return {window, {{month, Rect(1, 1, 21, 9)}}, ShrinkAndGrowTest::areaOf(month)};
}

Opened openCalculator(ShrinkAndGrowTest& t) {
  auto* dialog = t.open(new CalcDialog());
  const View* display = dynamic_cast<const CalcDisplay*>(dialog->current);
  // The whole dialog on the screen, below the menu bar's row.
  return {dialog, {{display, Rect(3, 2, 21, 3)}}, Rect(5, 4, 29, 19)};
}

Opened openAsciiChart(ShrinkAndGrowTest& t) {
  auto* window = t.open(new AsciiChartWindow());
  t.sendKey(HeadlessHost::keyCodeOf('A'));
  const View* table = dynamic_cast<const AsciiTableView*>(window->current);
  const View* report = dynamic_cast<const AsciiReportLine*>(window->subviewAt(2));
  return {window, {{table, Rect(1, 1, 33, 9)}, {report, Rect(1, 10, 33, 11)}}, {}};
}

// The whole last row of the block and the report line are on the screen.
void asciiChartShowsItsBlockAndReport(ShrinkAndGrowTest& t, const Opened& o) {
  const View* table = o.parts[0].view;
  const View* report = o.parts[1].view;
  std::string lastRow;
  for (int x = 0; x < 32; ++x) {
    lastRow += static_cast<char>(7 * 32 + x);
  }
  const Rect block = ShrinkAndGrowTest::areaOf(table);
  expectScreen(t.host(), {cp437ToUtf8(lastRow)},
               Rect(block.a.x, block.b.y - 1, block.b.x, block.b.y));
  EXPECT_EQ(screenRows(t.host(), ShrinkAndGrowTest::areaOf(report))[0],
            "  Char: A Decimal:  65 Hex: 41  ");
}

Opened openFixedDialog(ShrinkAndGrowTest& t) {
  auto* dialog = new Dialog(Rect(10, 3, 50, 18), "Fixed");
  auto* ok = new Button(Rect(15, 12, 25, 14), "O~K~", OkCmd, IsDefault);
  dialog->addSubview(ok);
  t.open(dialog);
  return {dialog, {{ok, Rect(15, 12, 25, 14)}}, {}};
}

TEST_P(ShrinkAndGrowTest, KeepsItsSizeWhenTheScreenShrinksAndGrowsAgain) {
  const ShrinkCase& c = GetParam();
  const Opened o = c.open(*this);
  ASSERT_NE(o.window, nullptr);
  for (const Part& p : o.parts) {
    ASSERT_NE(p.view, nullptr);
  }
  const std::vector<std::string> before =
      o.kept.empty() ? std::vector<std::string>{} : screenRows(host(), o.kept);

  host().setSize(static_cast<uint16_t>(c.smallScreen.x), static_cast<uint16_t>(c.smallScreen.y));
  ASSERT_TRUE(app->takeScreenSize());
  EXPECT_EQ(o.window->size, c.sizeWhileSmall);
  host().setSize(80, 25);
  ASSERT_TRUE(app->takeScreenSize());

  EXPECT_EQ(o.window->bounds(), c.boundsAfter);
  for (const Part& p : o.parts) {
    EXPECT_EQ(p.view->bounds(), p.bounds);
  }
  if (!o.kept.empty()) {
    EXPECT_EQ(screenRows(host(), o.kept), before);
  }
  if (c.after != nullptr) {
    c.after(*this, o);
  }
}

// The puzzle keeps its whole board and move count, the calendar its whole month,
// the calculator its keypad and display, the chart its block and report line.
INSTANTIATE_TEST_SUITE_P(
    Windows, ShrinkAndGrowTest,
    ::testing::Values(
        ShrinkCase{"Puzzle", openPuzzle, {12, 4}, {20, 6}, Rect(1, 1, 21, 7)},
        ShrinkCase{"Calendar", openCalendar, {12, 4}, {22, 10}, Rect(1, 1, 23, 11)},
        ShrinkCase{"Calculator", openCalculator, {12, 4}, {24, 15}, Rect(5, 3, 29, 18)},
        ShrinkCase{"AsciiChart",
                   openAsciiChart,
                   {40, 12},
                   {34, 12},
                   Rect(0, 0, 34, 12),
                   asciiChartShowsItsBlockAndReport},
        ShrinkCase{"FixedDialog", openFixedDialog, {30, 10}, {40, 15}, Rect(10, 3, 50, 18)}),
    [](const ::testing::TestParamInfo<ShrinkCase>& each) { return std::string(each.param.name); });

} // namespace
} // namespace qv::test
