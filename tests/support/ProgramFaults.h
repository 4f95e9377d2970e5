// Running a whole program (a generator) with the fault shim preloaded: every
// writing call it makes on its output, in turn, fails once or kills it. After
// each run the output file must hold the old bytes or the new ones, whole; a
// failure must have been reported (exit code 1 and the error line); a killed
// run's leftovers must be gone after the next good run.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/FileBytes.h"

namespace qv::test {

struct ProgramRun {
  int exitCode = -1; // -1 when a signal ended it
  int signal = 0;
  std::string output; // standard output and error
};

// Runs `program` with no arguments in `folder`, with `environment` added.
inline ProgramRun runProgram(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string outputName = folder.string() + ".out";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    for (const auto& [name, value] : environment) {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::FILE* out = std::fopen(outputName.c_str(), "w");
    if (out == nullptr) {
      ::_exit(126);
    }
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(out), 2);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  run.output = fileText(outputName);
  std::filesystem::remove(outputName);
  return run;
}

// The names in `folder`.
inline std::vector<std::string> folderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Sweeps every writing call of `program`, which writes `fileName` in its current
// folder, printing `cleanOutput` on success and a line matching `errorLine` on a
// stream error.
inline void sweepProgramFaults(const std::string& program, const std::string& fileName,
                               const std::string& cleanOutput, const std::string& errorLine) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("QV_TEST_TMP");
  const fs::path folder =
      fs::path(base != nullptr ? base : "/tmp") /
      (fs::path(program).filename().string() + "-faults-" + std::to_string(::getpid()));
  const fs::path countFile = folder.string() + ".count";
  // A sanitized program accepts the shim in front of its run time.
  std::string sanitizer = "verify_asan_link_order=0";
  if (const char* options = std::getenv("ASAN_OPTIONS")) {
    sanitizer = std::string(options) + ":" + sanitizer;
  }
  const std::pair<std::string, std::string> preload{"LD_PRELOAD", QV_FAULT_SHIM};
  const std::pair<std::string, std::string> asan{"ASAN_OPTIONS", sanitizer};

  fs::remove_all(folder);
  fs::create_directories(folder);
  const ProgramRun clean =
      runProgram(program, folder, {preload, asan, {"QV_FAULT_COUNT", countFile}});
  ASSERT_EQ(clean.exitCode, 0) << clean.output;
  ASSERT_EQ(clean.output, cleanOutput);
  const std::string fresh = fileText(folder / fileName);
  ASSERT_FALSE(fresh.empty());
  const long calls = std::atol(fileText(countFile).c_str());
  fs::remove(countFile);
  // Create, writes, sync, close, rename, the folder's sync: at the very least.
  ASSERT_GE(calls, 6);

  const std::string old = "the file as it was before this run\n";
  const std::regex reported(errorLine);
  for (const std::string action : {"fail", "kill"}) {
    int unnoticed = 0;
    int keptOld = 0;
    for (long n = 1; n <= calls; ++n) {
      SCOPED_TRACE(action + " at writing call " + std::to_string(n));
      fs::remove_all(folder);
      fs::create_directories(folder);
      std::ofstream(folder / fileName, std::ios::binary) << old;
      const ProgramRun run = runProgram(
          program, folder,
          {preload, asan, {"QV_FAULT_AT", std::to_string(n)}, {"QV_FAULT_ACTION", action}});
      const std::string now = fileText(folder / fileName);
      EXPECT_TRUE(now == old || now == fresh)
          << "the file is neither old nor new: " << now.size() << " bytes";
      keptOld += now == old ? 1 : 0;
      if (action == "kill") {
        EXPECT_EQ(run.signal, SIGKILL) << run.output;
        // The next good run takes the killed one's leftovers away.
        const ProgramRun again = runProgram(program, folder, {});
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_EQ(fileText(folder / fileName), fresh);
      } else if (run.exitCode == 0) {
        // Only closing the folder after its sync may fail unseen: nothing is lost there.
        ++unnoticed;
        EXPECT_EQ(now, fresh);
        EXPECT_EQ(run.output, cleanOutput);
      } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(std::regex_search(run.output, reported)) << run.output;
      }
      EXPECT_EQ(folderNames(folder), std::vector<std::string>{fileName})
          << "nothing left beside it";
    }
    if (action == "fail") {
      EXPECT_LE(unnoticed, 1);
    }
    EXPECT_GT(keptOld, 0) << "no run stopped before the file was replaced";
  }
  fs::remove_all(folder);
}

} // namespace qv::test
