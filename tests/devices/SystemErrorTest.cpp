/*
 * Tests how a device error becomes a question to the user and an answer to the caller. An error
 * number is mapped to an error code, the code and drive to a message, and the prompt shows that
 * message on the bottom row until Enter (0, retry) or Esc (1, cancel) is pressed. While error
 * handling is active, a hook passes failures of the file services to systemErrorHandler and a
 * break only sets a flag; stopping removes both effects.
 */
#include <quillview/devices/SystemError.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/Event.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HostFiles.h>

namespace qv::test {
namespace {

// Handling is already active when a test body starts. A test may stop it itself, since the second
// stop in TearDown then does nothing.
class SystemErrorTest : public HeadlessTest {
protected:
  void SetUp() override { startErrorHandling(); }
  void TearDown() override { stopErrorHandling(); }

  // The attribute is the column number, so on an 80 column screen no two cells of the row are
  // equal and a restore that is shifted or incomplete shows up.
  void fillBottomRow() {
    for (int x = 0; x < screenWidth; ++x) {
      screenBuffer[(screenHeight - 1) * screenWidth + x] =
          makeCell(static_cast<uint8_t>('a' + x % 26), static_cast<uint8_t>(x));
    }
  }
};

TEST_F(SystemErrorTest, PromptShowsMessageAndChoicesOnTheBottomLineThenRestoresIt) {
  fillBottomRow();
  const std::vector<Cell> before(screenBuffer + 24 * 80, screenBuffer + 25 * 80);
  host().pressKey(KbEnter); // typed before the prompt: thrown away
  host().setCursorShape(0x0607);
  int waits = 0;
  // Runs when the prompt waits for a key. The first wait checks the picture and types two keys
  // that are no answer, so the prompt must wait again; the second sends Esc. Had the earlier Enter
  // been kept, the prompt would have returned 0 without waiting.
  host().onWaitKey = [&](HeadlessHost& h) {
    if (waits++ == 0) {
      test::expectScreen(h,
                         {" Disk is write-protected in drive A                     "
                          "Enter Retry  Esc Cancel "},
                         Rect(0, 24, 80, 25));
      // The choices take the last 24 columns, starting at 80 - 24 = 56, and only the key names
      // Enter and Esc are highlighted.
      test::expectAttributes(h,
                             {"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
                              "hhhhhnnnnnnnnhhhnnnnnnnn"},
                             {{'n', 0x4F}, {'h', 0x4E}}, Rect(0, 24, 80, 25));
      EXPECT_EQ(h.cursorShape(), 0x2000);
      h.typeText("xy"); // ignored
    } else {
      h.pressKey(KbEsc);
    }
  };
  EXPECT_EQ(systemErrorPrompt(0, 0), 1);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(host().waitKeyStarved(), 0);
  EXPECT_EQ(std::vector<Cell>(screenBuffer + 24 * 80, screenBuffer + 25 * 80), before);
  EXPECT_EQ(host().cursorShape(), 0x0607);
}

TEST_F(SystemErrorTest, EnterRetriesAndMonoUsesGreyReversed) {
  resetSession(80, 25, test::DeviceSession::Start::ScreenEvents, 7);
  host().onWaitKey = [](HeadlessHost& h) {
    test::expectAttributes(h, {std::string(80, 'r')}, {{'r', 0x70}}, Rect(0, 24, 80, 25));
    h.pressKey(KbEnter);
  };
  EXPECT_EQ(systemErrorPrompt(9, NoDrive), 0);
}

TEST(SystemErrorTextTest, MessagesWithAndWithoutDrive) {
  struct Case {
    uint16_t code;
    uint8_t drive;
    const char* text;
  };
  // A drive number counts from 0 for A. Codes 9 and 13 have texts without a drive, so the drive 0
  // given with 13 leaves no trace, and the unknown code 99 falls back to a general text.
  const Case cases[] = {
      {0, 0, "Disk is write-protected in drive A"},
      {2, 1, "Disk is not ready in drive B"},
      {9, NoDrive, "Printer out of paper"},
      {12, 2, "Hardware failure on drive C"},
      {13, 0, "Bad memory image of FAT detected"},
      {15, 1, "Insert diskette in drive B"},
      // No drive on this host: the drive part is left out.
      {0, NoDrive, "Disk is write-protected"},
      {12, NoDrive, "Hardware failure"},
      {99, NoDrive, "Device access error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemErrorText(c.code, c.drive), c.text) << c.code;
  }
}

// The results are codes that systemErrorText accepts: EROFS gives 0, the write-protected message,
// and EIO gives 12, the hardware failure.
TEST(SystemErrorTextTest, ErrnoValuesMapToErrorCodes) {
  EXPECT_EQ(systemErrorCodeOf(EROFS), 0);
  EXPECT_EQ(systemErrorCodeOf(ENXIO), 1);
  EXPECT_EQ(systemErrorCodeOf(ENOMEDIUM), 2);
  EXPECT_EQ(systemErrorCodeOf(EIO), 12);
}

TEST_F(SystemErrorTest, FileServicesAskTheHandlerWhileActive) {
  ASSERT_NE(criticalErrorHook(), nullptr);
  // Static, because a lambda without captures cannot reach ordinary locals.
  static uint16_t seenCode;
  static uint8_t seenDrive;
  systemErrorHandler = [](uint16_t code, uint8_t drive) -> uint16_t {
    seenCode = code;
    seenDrive = drive;
    return 0;
  };
  // The hook passes on the handler's answer: 0 means try again, anything else means give up. An
  // error number carries no drive, so the handler sees NoDrive.
  EXPECT_EQ(criticalErrorHook()(EROFS), 0);
  EXPECT_EQ(seenCode, 0);
  EXPECT_EQ(seenDrive, NoDrive);
  systemErrorHandler = [](uint16_t, uint8_t) -> uint16_t { return 1; };
  EXPECT_NE(criticalErrorHook()(EIO), 0);
  stopErrorHandling();
  EXPECT_EQ(criticalErrorHook(), nullptr);
  EXPECT_FALSE(host().breakFlagSet());
}

TEST_F(SystemErrorTest, BreakWhileActiveOnlySetsTheFlag) {
  EXPECT_TRUE(errorHandlingActive);
  host().triggerBreak();
  EXPECT_EQ(breakPressed, 1);
  stopErrorHandling();
  // Cleared so that the next check can tell whether the second break set it again.
  breakPressed = 0;
  host().triggerBreak();
  EXPECT_EQ(breakPressed, 0);
  stopErrorHandling(); // stopping when inactive does nothing
}

TEST_F(SystemErrorTest, PromptSpansTheScreensWidth) {
  // The prompt ends in the last cell but one on narrow and wide screens alike.
  struct Case {
    uint16_t width;
    std::string row;
  };
  // The choices keep their 24 columns and the message gets the rest. At width 30 that leaves 6,
  // enough for " Seek "; at 120 the 22 column message is followed by 120 - 22 - 24 = 74 blanks.
  const Case cases[] = {
      {30, " Seek Enter Retry  Esc Cancel "},
      {120,
       " Seek error on drive A" + std::string(120 - 22 - 24, ' ') + "Enter Retry  Esc Cancel "},
  };
  for (const Case& c : cases) {
    resetSession(c.width, 5);
    startErrorHandling();
    host().onWaitKey = [&](HeadlessHost& h) {
      test::expectScreen(h, {c.row}, Rect(0, 4, c.width, 5));
      h.pressKey(KbEnter);
    };
    EXPECT_EQ(systemErrorPrompt(6, 0), 0);
  }
}

} // namespace
} // namespace qv::test
