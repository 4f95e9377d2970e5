/*
 * Checks the scripted host that stands in for a real screen, keyboard and mouse. Mouse reports
 * wait for their tick and reach the callback when pumpInput runs, keys are read back in order from
 * a queue, and the cells can be resized and cleared like a real display. The callback gets no
 * context argument, so record reaches the host through `current`, which has to be set before any
 * report arrives.
 */
#include <quillview/devices/host/HeadlessHost.h>

#include <gtest/gtest.h>

#include <vector>

#include <quillview/devices/Event.h>

namespace qv::test {
namespace {

struct Report {
  uint16_t conditions;
  uint8_t buttons;
  int16_t x;
  int16_t y;
  uint16_t tick;
  bool operator==(const Report&) const = default;
};
std::vector<Report> reports;
HeadlessHost* current = nullptr;

void record(uint16_t conditions, uint8_t buttons, int16_t x, int16_t y) {
  // The clock is read inside the callback. The first two reports show 5 and 6 although it was set
  // to 7, so the host steps back to each report's own tick while delivering it.
  reports.push_back({conditions, buttons, x, y, current->tickTime()});
}

TEST(HeadlessHostTest, MouseReportsArriveWhenTheirTickIsReachedAtThatTick) {
  HeadlessHost host;
  current = &host;
  reports.clear();
  host.mouseSetCallback(0xFFFF, record);
  host.mouseTo(5, LeftButton, 2, 3);
  host.mouseTo(6, LeftButton | RightButton, 3, 3);
  host.mouseTo(9, 0, 3, 3);
  host.setTicks(4);
  host.pumpInput();
  EXPECT_TRUE(reports.empty());
  host.setTicks(7);
  host.pumpInput();
  // Positions are in pixels, eight to a cell, so cell (2,3) arrives as (16,24). Bit 0x01 marks a
  // move, and the other bits mark which button went down or up.
  EXPECT_EQ(reports, (std::vector<Report>{{0x01 | 0x02, LeftButton, 16, 24, 5},
                                          {0x01 | 0x08, LeftButton | RightButton, 24, 24, 6}}));
  EXPECT_EQ(host.tickTime(), 7);
  host.setTicks(9);
  host.pumpInput();
  EXPECT_EQ(reports.back(), (Report{0x04 | 0x10, 0, 24, 24, 9}));
  uint8_t buttons = 0xFF;
  int16_t x = 0;
  int16_t y = 0;
  host.mouseGetState(buttons, x, y);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(x, 24);

  host.mouseSetCallback(0, nullptr);
  // With the callback removed the state still changes but nothing is reported, so the count stays
  // at 3.
  host.mouseNow(LeftButton, 0, 0);
  EXPECT_EQ(reports.size(), 3u);
}

TEST(HeadlessHostTest, TypedTextBecomesUsKeyboardCodes) {
  HeadlessHost host;
  host.typeText("aA1!x\r");
  std::vector<uint16_t> keys;
  while (host.keyWaiting()) {
    keys.push_back(host.readKey());
  }
  // The high byte is the key and the low byte the character: a and A share 0x1E and differ only in
  // 0x61 and 0x41.
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x1E41, 0x0231, 0x0221, 0x2D78, 0x1C0D}));
  host.pressKey(KbDel, LeftShiftDown);
  EXPECT_EQ(host.readShiftState(), LeftShiftDown);
  // Delete pressed with Shift reads back as its own code, and a read from the empty queue gives 0.
  EXPECT_EQ(host.readKey(), KbShiftDel);
  EXPECT_EQ(host.readKey(), 0);
  host.pressKey(KbEnter);
  host.discardKeys();
  EXPECT_FALSE(host.keyWaiting());
  EXPECT_EQ(host.waitKey(), KbEsc) << "a wait with nothing scripted cancels";
  EXPECT_EQ(host.waitKeyStarved(), 1);
}

TEST(HeadlessHostTest, ResizeAndModeRequests) {
  HeadlessHost host(10, 3);
  EXPECT_FALSE(host.pollResize());
  host.setSize(20, 5);
  EXPECT_TRUE(host.pollResize());
  EXPECT_FALSE(host.pollResize());
  EXPECT_EQ(host.cells().size(), 100u);
  EXPECT_EQ(host.videoState().columns, 20);
  EXPECT_EQ(host.videoState().rowsMinusOne, 4);
  host.cells()[3] = makeCell('A', 0x1F);
  host.setCursorPosition(3, 3);
  // A mode change keeps the 20 by 5 size but fills the cells with spaces in 0x07 and sends the
  // cursor home.
  host.setVideoMode(7);
  EXPECT_EQ(host.videoState().mode, 7);
  EXPECT_EQ(host.cell(3, 0), makeCell(' ', 0x07));
  EXPECT_EQ(host.cursorX(), 0);
  EXPECT_EQ(host.text()[0], std::string(20, ' '));
  std::string greyRow;
  for (int i = 0; i < 20; ++i) {
    greyRow += "07";
  }
  EXPECT_EQ(host.attributes()[4], greyRow);
}

} // namespace
} // namespace qv::test
