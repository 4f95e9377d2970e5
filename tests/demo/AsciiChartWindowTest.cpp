// The ASCII chart: the block of all 256 characters, the cursor moved by keys
// and by the mouse, the report line that follows it through the 910 broadcast,
// and the stored forms.
#include <gtest/gtest.h>

#include "ToolsTestKit.h"
#include <quillview/devices/host/CodePage437.h>

namespace qv::test {
namespace {

// Drives an open chart window with keys, mouse events and direct calls, and compares the table's
// cursor, the report line's number and the row drawn on the screen. The table is 32 columns by 8
// rows, so the cursor position alone gives the character code. Moving the cursor makes the table
// announce the code, and the report line picks it up and redraws. The fixture keeps pointers to
// the window and both views, and all three must be replaced together when a test swaps the window.
// The stored-form tests work on byte records and on a restored copy.
class AsciiChartTest : public ToolTest {
protected:
  void SetUp() override {
    window = open(new AsciiChartWindow());
    table = dynamic_cast<AsciiTableView*>(window->current);
    // A fatal failure during set-up keeps the test body from running with a null pointer.
    ASSERT_NE(table, nullptr);
    // The report line is found by its place among the subviews, so a change in their order breaks
    // this lookup.
    report = dynamic_cast<AsciiReportLine*>(window->subviewAt(2));
    ASSERT_NE(report, nullptr);
  }
  // Gives a view's area in screen coordinates, with right and bottom exclusive, as the screen
  // helpers take it.
  static Rect areaOf(const View* v) {
    const Point o = v->toGlobal(Point(0, 0));
    return Rect(o.x, o.y, o.x + v->size.x, o.y + v->size.y);
  }
  std::string reportRow() const { return test::screenRows(host(), areaOf(report))[0]; }
  // Column 1 of row 3 gives 3 * 32 + 1 = 97. cellOf does the reverse.
  int code() const { return table->cursor.y * 32 + table->cursor.x; }
  // Screen cell of character `c` in the block.
  Point cellOf(int c) const { return table->toGlobal(Point(c % 32, c / 32)); }
  // Lets the const helpers reach the base's host(). The qualified name matters: this function
  // hides the base one, so a plain host() would call itself without end.
  HeadlessHost& host() const { return const_cast<AsciiChartTest*>(this)->ToolTest::host(); }

  AsciiChartWindow* window = nullptr;
  AsciiTableView* table = nullptr;
  AsciiReportLine* report = nullptr;
};

TEST_F(AsciiChartTest, FirstScreenShowsEveryCharacterAndReportsCodeZero) {
  EXPECT_EQ(window->title, "ASCII Chart");
  EXPECT_EQ(window->bounds(), Rect(0, 0, 34, 12));
  EXPECT_EQ(window->paletteIndex, GrayWindow);
  EXPECT_EQ(window->flags, CanMove | CanClose);
  EXPECT_EQ(table->bounds(), Rect(1, 1, 33, 9));
  // The table fills rows 1 to 8 and the report line row 10. Row 9 lies between them, and the frame
  // takes rows 0 and 11.
  EXPECT_EQ(report->bounds(), Rect(1, 10, 33, 11));
  EXPECT_NE(table->options & Framed, 0);
  EXPECT_NE(report->options & Framed, 0);

  std::vector<std::string> block;
  for (int y = 0; y < 8; ++y) {
    std::string row;
    for (int x = 0; x < 32; ++x) {
      // Each cell is one raw byte, 0 to 255, and the whole row is then converted to the characters
      // the screen is compared in.
      row += static_cast<char>(y * 32 + x);
    }
    block.push_back(cp437ToUtf8(row));
  }
  test::expectScreen(host(), block, areaOf(table));
  // The colour is asked of the table itself, so the check is that all 256 cells share one
  // attribute, whatever the palette gives.
  const test::AttributeLegend legend = {{'n', table->mapColour(6)}};
  test::expectAttributes(host(), std::vector<std::string>(8, std::string(32, 'n')), legend,
                         areaOf(table));

  EXPECT_EQ(reportRow(), "  Char:   Decimal:   0 Hex: 00  ");
  // A block cursor on code 0.
  const Point c = cellOf(0);
  EXPECT_EQ(host().cursorX(), c.x);
  EXPECT_EQ(host().cursorY(), c.y);
  EXPECT_NE(table->state & CursorBlock, 0);
}

TEST_F(AsciiChartTest, ReportLineFollowsTheCursor) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int code;
    const char* report;
  };
  // Right, Down, Down from code 0 gives 1 + 32 + 32 = 65, the same cell as typing A. The F2 case
  // goes to End first, because from code 0 a jump to 0 could not be seen.
  const Case cases[] = {
      {"typing A", {HeadlessHost::keyCodeOf('A')}, 0x41, "  Char: A Decimal:  65 Hex: 41  "},
      {"End", {KbEnd}, 0xFF, "  Char: \u00a0 Decimal: 255 Hex: FF  "},
      {"Home after End", {KbEnd, KbHome}, 0x00, "  Char:   Decimal:   0 Hex: 00  "},
      {"typing a", {HeadlessHost::keyCodeOf('a')}, 97, "  Char: a Decimal:  97 Hex: 61  "},
      {"Right, Down, Down", {KbRight, KbDown, KbDown}, 65, "  Char: A Decimal:  65 Hex: 41  "},
      {"a key without a character goes to 0", {KbEnd, KbF2}, 0, "  Char:   Decimal:   0 Hex: 00  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cursor stays where the previous case left it, so each case starts again from code 0.
    sendKey(KbHome);
    for (uint16_t k : c.keys) {
      sendKey(k);
    }
    EXPECT_EQ(code(), c.code);
    // The number and the drawn row are checked apart: the number could arrive without the line
    // being redrawn.
    EXPECT_EQ(report->asciiChar, c.code);
    EXPECT_EQ(reportRow(), c.report);
  }
  // Code 97 sits in column 1 of line 3.
  sendKey(HeadlessHost::keyCodeOf('a'));
  EXPECT_EQ(table->cursor, Point(1, 3));
}

TEST_F(AsciiChartTest, MovesAtTheEdgesStayButAnnounceAndConsume) {
  struct Case {
    uint16_t start;
    uint16_t key;
  };
  // Codes 0 and 255 are the two corners where a step would leave the block; the cursor must
  // neither wrap nor move.
  const Case cases[] = {{KbHome, KbUp}, {KbHome, KbLeft}, {KbEnd, KbDown}, {KbEnd, KbRight}};
  for (const Case& c : cases) {
    sendKey(c.start);
    const Point before = table->cursor;
    // No character has the code -1. Without it the report line would already hold the expected
    // code and a missing announcement would pass unnoticed.
    report->asciiChar = -1; // so the announcement shows
    Event e;
    e.what = KeyPress;
    e.keyCode = c.key;
    // The event goes straight to the table so that the test can see afterwards that it was
    // consumed.
    table->onEvent(e);
    EXPECT_EQ(e.what, NoEvent);
    EXPECT_EQ(table->cursor, before);
    EXPECT_EQ(report->asciiChar, before.y * 32 + before.x);
  }
}

TEST_F(AsciiChartTest, ClickAndDragPickCharacters) {
  const Point a = cellOf(0x41);
  click(a.x, a.y);
  EXPECT_EQ(code(), 0x41);
  EXPECT_EQ(reportRow(), "  Char: A Decimal:  65 Hex: 41  ");

  // Press on 0xFE, drag out of the block to the right, release there.
  const Point start = cellOf(0xFE);
  // The events are stamped one tick apart, starting after the current tick, which keeps press,
  // moves and release in order.
  const auto t = static_cast<uint16_t>(host().tickTime() + 1);
  host().mouseTo(t, LeftButton, start.x, start.y);
  // 0xFE is in column 30 of the last row, so one cell to the right is column 31, code 0xFF. The
  // next move leaves the block and must not change the choice.
  host().mouseTo(static_cast<uint16_t>(t + 1), LeftButton, static_cast<int16_t>(start.x + 1),
                 start.y);
  host().mouseTo(static_cast<uint16_t>(t + 2), LeftButton, static_cast<int16_t>(start.x + 4),
                 static_cast<int16_t>(start.y + 2));
  host().mouseTo(static_cast<uint16_t>(t + 3), 0, static_cast<int16_t>(start.x + 4),
                 static_cast<int16_t>(start.y + 2));
  Event e;
  // Anything still waiting from the earlier click is passed over until the new press arrives.
  do {
    app->fetchEvent(e);
  } while (e.what != MousePress);
  // This one call follows the whole drag, taking the queued moves and the release itself. That is
  // why they are all queued beforehand; without the release the drag would not end.
  app->onEvent(e);
  EXPECT_EQ(code(), 0xFF);
  EXPECT_EQ(reportRow(), "  Char: \u00a0 Decimal: 255 Hex: FF  ");
}

// An AsciiReportLine record on (1,10)-(33,11) showing code 0x41.
TEST_F(AsciiChartTest, ReportLineStoredFormLayout) {
  const std::vector<uint8_t> record = {
      0x2F, 0x27,                                     // type id 10031
      0x01, 0x00, 0x0A, 0x00, 0x20, 0x00, 0x01, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, // cursor, grow, drag, help
      0x01, 0x00, 0x08, 0x00, 0x11, 0x03,             // state, framed, mask with broadcasts
      0x41, 0x00, 0x00, 0x00,                         // the code shown
  };
  MemoryStream in(record);
  // The loaded object is released through destroy(), so the pointer needs its own deleter in place
  // of plain delete.
  std::unique_ptr<BaseObject, void (*)(BaseObject*)> loaded(in.readObject(),
                                                            [](BaseObject* o) { o->destroy(); });
  auto* v = dynamic_cast<AsciiReportLine*>(loaded.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->asciiChar, 0x41);
  MemoryStream out;
  out.writeObject(v);
  // Writing the object back must give the same bytes, so reading and writing agree on every field
  // and its order.
  EXPECT_EQ(out.bytes(), record);
}

TEST_F(AsciiChartTest, WindowRoundTripKeepsCursorAndReportedCharacter) {
  sendKey(HeadlessHost::keyCodeOf('q'));
  AsciiChartWindow* loaded = roundTrip(window);
  ASSERT_NE(loaded, nullptr);
  // The old window goes only after the copy is known to exist. From here table and report point to
  // destroyed views until they are looked up again in the copy.
  window->destroy();
  window = loaded;
  open(loaded);
  table = dynamic_cast<AsciiTableView*>(loaded->current);
  report = dynamic_cast<AsciiReportLine*>(loaded->subviewAt(2));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(loaded->title, "ASCII Chart");
  // 'q' is 113, which is column 17 of row 3.
  EXPECT_EQ(table->cursor, Point('q' % 32, 'q' / 32));
  EXPECT_NE(table->state & CursorBlock, 0);
  EXPECT_EQ(reportRow(), "  Char: q Decimal: 113 Hex: 71  ");
  // The restored pair still talks through the broadcast.
  sendKey(KbRight);
  EXPECT_EQ(reportRow(), "  Char: r Decimal: 114 Hex: 72  ");
}

TEST_F(AsciiChartTest, EveryCutRecordIsRefused) { expectEveryCutRefused(window); }

} // namespace
} // namespace qv::test
