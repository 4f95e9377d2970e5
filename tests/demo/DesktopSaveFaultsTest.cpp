// Saving the desktop when the disk fails or the program is killed: every writing
// call of a save in turn fails (the box says so) or ends the process, and
// QVDEMO.DSK holds the desktop saved before or the new one, whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "DemoAppTestKit.h"
#include "DesktopFile.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"

namespace qv::test {
namespace {

std::vector<std::string> folderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class DesktopSaveFaults : public DemoAppTest {
protected:
  // A desktop saved with a puzzle (`old`), then the one with a calendar added
  // (`fresh`); the old file is put back.
  void SetUp() override {
    DemoAppTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    command(PuzzleCmd);
    command(SaveDesktopCmd);
    old = fileText(DesktopFileName);
    command(CalendarCmd);
    command(SaveDesktopCmd);
    fresh = fileText(DesktopFileName);
    ASSERT_NE(old, fresh);
  }

  std::string old;
  std::string fresh;
};

TEST_F(DesktopSaveFaults, EveryFailingCallKeepsAWholeFileAndIsReported) {
  std::set<FileCall> failed;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing writing call " + std::to_string(n));
    writeText(DesktopFileName, old);
    std::string shot;
    bool hit = false;
    {
      FileFaults faults(n);
      shot = screenDuring(SaveDesktopCmd);
      hit = faults.hit();
      if (hit) {
        failed.insert(faults.failedCall());
      }
    }
    const std::string now = fileText(DesktopFileName);
    EXPECT_TRUE(now == old || now == fresh);
    EXPECT_EQ(folderNames(), std::vector<std::string>{DesktopFileName}) << "nothing left beside it";
    if (!hit) {
      EXPECT_EQ(now, fresh);
      EXPECT_EQ(shot, "") << "a save that went through says nothing";
      break;
    }
    EXPECT_NE(shot.find("Could not create QVDEMO.DSK."), std::string::npos) << shot;
  }
  // The failing close of the new file is among them: it is never taken for success.
  EXPECT_EQ(failed, (std::set<FileCall>{FileCall::Create, FileCall::Write, FileCall::Sync,
                                        FileCall::Close, FileCall::Rename}));
}

TEST_F(DesktopSaveFaults, AKilledSaveKeepsAWholeFileAndItsLeftoversGoWithTheNextSave) {
  int killed = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at writing call " + std::to_string(n));
    writeText(DesktopFileName, old);
    const int status = test::inChild([&] {
      FileFaults faults(n, FileFaults::Action::Exit);
      command(SaveDesktopCmd);
    });
    const std::string now = fileText(DesktopFileName);
    EXPECT_TRUE(now == old || now == fresh);
    if (status == 0) {
      EXPECT_EQ(now, fresh);
      break;
    }
    ASSERT_EQ(status, FileFaults::ExitedAtFault);
    ++killed;
  }
  EXPECT_GE(killed, 5);
  writeText(DesktopFileName, old);
  command(SaveDesktopCmd);
  EXPECT_EQ(fileText(DesktopFileName), fresh);
  EXPECT_EQ(folderNames(), std::vector<std::string>{DesktopFileName});
}

int criticalErrors = 0;
int countCritical(int) {
  ++criticalErrors;
  return 1; // cancel
}

TEST_F(DesktopSaveFaults, AReadOnlyDiskAsksOnceAndKeepsTheFile) {
  writeText(DesktopFileName, old);
  criticalErrors = 0;
  const CriticalErrorHook before = setCriticalErrorHook(countCritical);
  std::string shot;
  {
    FileFaults faults(0);
    FileFaults::failEverything(EROFS);
    shot = screenDuring(SaveDesktopCmd);
  }
  setCriticalErrorHook(before);
  EXPECT_EQ(criticalErrors, 1);
  EXPECT_NE(shot.find("Could not create QVDEMO.DSK."), std::string::npos) << shot;
  EXPECT_EQ(fileText(DesktopFileName), old);
}

} // namespace
} // namespace qv::test
