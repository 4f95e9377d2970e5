/*
 * Follows the screen state on a headless display from detection through opening, resizing and
 * closing to the end of the device layer. The tests build a session, change the host behind it and
 * compare the global screen variables and the host's own record with what is expected. Sessions
 * started with LayerOnly leave openScreen to the test; with the default start, screenBuffer can be
 * used without that call.
 */
#include <quillview/devices/Screen.h>

#include <gtest/gtest.h>

#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include <quillview/devices/EventSource.h>

namespace qv::test {
namespace {

TEST(ScreenTest, UnusableStartupModeRunsInColourAndIsRestored) {
  DeviceSession session(80, 25, DeviceSession::Start::LayerOnly, 1);
  EXPECT_EQ(screenMode, Colour80);
  openScreen();
  EXPECT_EQ(startupMode, 1);
  EXPECT_EQ(session.host().mode(), 3);
  EXPECT_EQ(screenMode, Colour80);
  closeScreen();
  // Opening asks for mode 3 because mode 1 is unusable, and closing asks for the remembered
  // startup mode 1, in that order.
  EXPECT_EQ(session.host().modeRequests(), (std::vector<uint8_t>{3, 1}));
  EXPECT_FALSE(session.host().displayEntered());
}

TEST(ScreenTest, ModesAndSizesAsTheDisplayReportsThem) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint16_t width, height;
    bool reportsRows;
    uint16_t screenMode;
    uint16_t screenHeight;
    bool checkSnow;
  };
  // The low byte of screenMode is the display's mode, and 0x0100 is added above 25 rows: mode 3
  // with 26 rows gives 0x0103.
  const Case cases[] = {
      {"colour, 50 rows", 3, 80, 50, true, 0x0103, 50, false},
      {"colour, 25 rows", 3, 80, 25, true, 0x0003, 25, false},
      {"26 rows count as the 8x8 font", 3, 80, 26, true, 0x0103, 26, false},
      {"black and white, wide", 2, 200, 60, true, 0x0102, 60, false},
      {"mono", 7, 80, 25, true, 0x0007, 25, false},
      {"mono with many rows", 7, 132, 43, true, 0x0107, 43, false},
      {"no row count: 25 rows and snow checking", 3, 80, 25, false, 0x0003, 25, true},
      {"no row count on mono: no snow checking", 7, 80, 25, false, 0x0007, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSession session(c.width, c.height, DeviceSession::Start::LayerOnly, c.mode);
    session.host().setReportsRows(c.reportsRows);
    // Detection has to follow setReportsRows, because the host's answer decides both the height
    // and checkSnow.
    detectScreenMode();
    openScreen();
    EXPECT_TRUE(session.host().modeRequests().empty());
    EXPECT_EQ(screenMode, c.screenMode);
    EXPECT_EQ(screenWidth, c.width);
    EXPECT_EQ(screenHeight, c.screenHeight);
    EXPECT_EQ(checkSnow, c.checkSnow);
    EXPECT_EQ(screenBuffer, session.host().cells().data());
  }
}

TEST(ScreenTest, OpenSavesAndHidesTheCursorAndLimitsTheMouse) {
  DeviceSession session(100, 30, DeviceSession::Start::LayerOnly);
  session.host().setCursorShape(0x0B0C);
  openScreen();
  EXPECT_EQ(cursorLines, 0x0B0C);
  EXPECT_EQ(session.host().cursorShape(), 0x2000);
  // Mouse limits are inclusive and count eight units to a cell: 100 * 8 - 1 = 799 and 30 * 8 - 1 =
  // 239.
  EXPECT_EQ(session.host().mouseRangeX(), 799);
  EXPECT_EQ(session.host().mouseRangeY(), 239);
  EXPECT_TRUE(session.host().displayEntered());

  // Same mode at the end: no switch, a cleared screen and the user's cursor back.
  screenBuffer[5] = 0x4F41;
  session.host().setCursorPosition(7, 7);
  closeScreen();
  EXPECT_TRUE(session.host().modeRequests().empty());
  EXPECT_EQ(session.host().cell(5, 0), makeCell(' ', 0x07));
  EXPECT_EQ(session.host().cursorX(), 0);
  EXPECT_EQ(session.host().cursorShape(), 0x0B0C);
}

TEST(ScreenTest, CloseWithoutOpenDoesNothing) {
  DeviceSession session(80, 25, DeviceSession::Start::LayerOnly);
  session.host().cells()[0] = makeCell('A', 0x1E);
  session.host().setCursorShape(0x0102);
  closeScreen();
  EXPECT_EQ(session.host().cell(0, 0), makeCell('A', 0x1E));
  EXPECT_EQ(session.host().cursorShape(), 0x0102);
}

TEST(ScreenTest, ResizeTakesTheNewSizeOnce) {
  DeviceSession session(80, 25);
  EXPECT_FALSE(updateScreenSize());
  session.host().setSize(120, 40);
  EXPECT_TRUE(updateScreenSize());
  EXPECT_EQ(screenWidth, 120);
  EXPECT_EQ(screenHeight, 40);
  // Forty rows are more than 25, so Font8x8 joins the mode.
  EXPECT_EQ(screenMode, Colour80 | Font8x8);
  // screenBuffer points into the host's cells, so it must be taken again after a resize, which may
  // have moved them.
  EXPECT_EQ(screenBuffer, session.host().cells().data());
  EXPECT_EQ(session.host().mouseRangeX(), 959);
  EXPECT_FALSE(updateScreenSize());
}

TEST(ScreenTest, EndDeviceLayerStopsEventsAndGivesTheDisplayBack) {
  DeviceSession session(80, 25);
  EXPECT_TRUE(mouseEventsActive);
  endDeviceLayer();
  EXPECT_FALSE(mouseEventsActive);
  EXPECT_FALSE(session.host().callbackInstalled());
  EXPECT_FALSE(session.host().displayEntered());
  endDeviceLayer(); // twice is harmless
  installHost(nullptr);
  endDeviceLayer(); // and with no host
  // The session still owns this host, so it is installed again before the session goes out of
  // scope.
  installHost(&session.host());
}

TEST(ScreenTest, ScreenTextShowsGlyphs) {
  DeviceSession session(4, 2);
  screenBuffer[0] = makeCell(0xC4, 0x07);
  screenBuffer[1] = makeCell('A', 0x07);
  screenBuffer[5] = makeCell(0x10, 0x1F);
  EXPECT_EQ(screenText(), (std::vector<std::string>{"─A  ", " ►  "}));
  // Each cell gives two hex digits, so index 5, which is row 1, column 1, appears as the 1F in the
  // second string.
  EXPECT_EQ(screenAttributes(), (std::vector<std::string>{"07070707", "071F0707"}));
  test::expectScreen(session.host(), {"─A  ", " ►  "});
}

} // namespace
} // namespace qv::test
