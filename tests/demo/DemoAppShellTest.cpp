// The command shell: the host's child-process service (exit status, a program
// that cannot start, no shell in between) and the demo's shell command, which
// gives the screen up for the child and takes it back with a full picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DemoAppTestKit.h"
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/HostProcess.h>

namespace qv::test {
namespace {

TEST(DemoAppShellProcess, ChildStatusIsReportedAndAFailedStartIsNotAnExitStatus) {
  const struct {
    const char* program;
    int status;
  } cases[] = {
      {"/bin/true", 0},
      {"/bin/false", 1},
      {"true", 0}, // looked up along PATH
      {"/nonexistent/program", -1},
      {"", -1},
      // The name is run as it is, never handed to a shell to split.
      {"/bin/true; exit 3", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runChildProgram(c.program), c.status) << c.program;
  }
}

TEST(DemoAppShellProcess, ExecutableAndEnvironment) {
  EXPECT_NE(executablePath().find("test_demo"), std::string::npos) << executablePath();
  setenv("QV_DEMO_TEST_VALUE", "on", 1);
  EXPECT_EQ(environmentValue("QV_DEMO_TEST_VALUE"), "on");
  unsetenv("QV_DEMO_TEST_VALUE");
  EXPECT_EQ(environmentValue("QV_DEMO_TEST_VALUE"), "");
}

TEST(DemoAppShellProcess, TheShellIsComspecElseShellElseBinSh) {
  const std::string savedComspec = environmentValue("COMSPEC");
  const std::string savedShell = environmentValue("SHELL");
  const struct {
    const char* comspec; // nullptr: unset
    const char* shell;
    const char* program;
  } cases[] = {
      {"/bin/dash", "/bin/bash", "/bin/dash"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},
      {nullptr, nullptr, "/bin/sh"},
  };
  for (const auto& c : cases) {
    for (auto [name, value] : {std::pair{"COMSPEC", c.comspec}, std::pair{"SHELL", c.shell}}) {
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(DemoApp::shellProgram(), c.program) << (c.comspec ? c.comspec : "(unset)");
  }
  for (auto [name, value] : {std::pair{"COMSPEC", savedComspec}, std::pair{"SHELL", savedShell}}) {
    if (!value.empty()) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
}

using DemoAppShell = DemoAppTest;

TEST_F(DemoAppShell, TheShellCommandGivesTheScreenUpAndTakesItBackWhole) {
  command(PuzzleCmd);
  const std::vector<std::string> before = screenText();
  const std::string savedComspec = environmentValue("COMSPEC");
  setenv("COMSPEC", "/bin/true", 1);
  testing::internal::CaptureStdout();
  command(DosShellCmd);
  const std::string printed = testing::internal::GetCapturedStdout();
  if (savedComspec.empty()) {
    unsetenv("COMSPEC");
  } else {
    setenv("COMSPEC", savedComspec.c_str(), 1);
  }
  EXPECT_EQ(printed, "Type EXIT to return...");
  EXPECT_TRUE(host().displayEntered());
  EXPECT_TRUE(mouseEventsActive);
  // The same picture (the free-memory count at the bottom may have moved).
  const std::vector<std::string> after = screenText();
  ASSERT_EQ(after.size(), before.size());
  for (size_t row = 0; row + 1 < after.size(); ++row) {
    EXPECT_EQ(after[row], before[row]) << "row " << row;
  }
  EXPECT_EQ(after.back().substr(0, 40), before.back().substr(0, 40));
  // Keys reach the desktop again.
  host().pressKey(KbAltSpace);
  host().pressKey(KbEsc);
  runUntil([] { return false; }, 20);
  EXPECT_EQ(app->starvedRuns, 0);
}

} // namespace
} // namespace qv::test
