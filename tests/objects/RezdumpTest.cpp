// rezdump on the worked-example file and on truncated copies of it.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

#include "support/FifoWatchdog.h"

namespace qv::test {

namespace {

struct ToolRun {
  int exitCode = -1;
  std::vector<std::string> out; // standard output and standard error, by line
};

ToolRun rezdump(const std::string& file, bool errorsOnly) {
  const std::string tool = QV_BINARY_DIR "/tools/rezdump/rezdump";
  // The order of the redirections matters. With errorsOnly, standard error is first pointed at the
  // pipe and standard output is dropped afterwards; the other way round both would go to /dev/null
  // and out would stay empty.
  const std::string command =
      "'" + tool + "' '" + file + "'" + (errorsOnly ? " 2>&1 >/dev/null" : " 2>&1");
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char line[512];
  // fgets takes at most 511 characters at a time, so a longer output line would arrive as several
  // entries of out.
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
    }
    run.out.push_back(text);
  }
  const int status = ::pclose(pipe);
  // pclose gives a wait status, not an exit code. A tool ended by a signal is reported as -1,
  // which matches neither the 0 nor the 1 the tests expect.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class RezdumpTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(QV_BINARY_DIR "/tools/rezdump/rezdump")) {
      GTEST_SKIP() << "rezdump is not built";
    }
  }
};

TEST_F(RezdumpTest, ListsTheKeysWithPositionsSizesAndTypes) {
  const std::string path = tempPath("worked.rez");
  writeFile(path, workedExample());
  const ToolRun run = rezdump(path, false);
  EXPECT_EQ(run.exitCode, 0);
  // One summary line, one further line and six entries make 8. This has to be an ASSERT, because
  // the loop below indexes up to out[7].
  ASSERT_EQ(run.out.size(), 8u);
  EXPECT_EQ(run.out[0], "block at 120963, 3558 bytes, index at 3427, 6 resources");
  const char* const expected[] = {
      "AboutDialog 1139 194 10",   "ChDirDialog 2970 457 67", "ColorSelectDialog 1333 1637 26",
      "FileOpenDialog 639 500 64", "MenuBar 12 524 40",       "StatusLine 536 103 42"};
  for (size_t i = 0; i < 6; ++i) {
    // Splitting at blanks keeps the check independent of column widths. Positions count from the
    // start of the block: AboutDialog at 1139 with 194 bytes ends at 1333, where ColorSelectDialog
    // begins.
    std::istringstream fields(run.out[i + 2]);
    std::string key, pos, size, type;
    fields >> key >> pos >> size >> type;
    EXPECT_EQ(key + " " + pos + " " + size + " " + type, expected[i]);
  }
}

TEST_F(RezdumpTest, ADamagedFileGivesOneClearLineAndFails) {
  const Bytes whole = workedExample();
  struct Case {
    const char* name;
    size_t keep;
    const char* message;
  };
  // The block starts at 120963 and its index at 3427 within it. Keeping 3500 block bytes cuts the
  // index short, keeping 2000 leaves the index position 3427 beyond the end, and 120000 stops 963
  // bytes before the block.
  const Case cases[] = {
      {"cut inside the index", 120963 + 3500, "the file ends inside it"},
      {"cut inside the records", 120963 + 2000, "impossible value 3427"},
      {"cut before the block", 120000, "no resource block found"},
  };
  for (const Case& c : cases) {
    const std::string path = tempPath("cut.rez");
    writeFile(path, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.keep)));
    const ToolRun run = rezdump(path, true);
    EXPECT_EQ(run.exitCode, 1) << c.name;
    ASSERT_EQ(run.out.size(), 1u) << c.name;
    EXPECT_EQ(run.out[0], "rezdump: " + path + ": " +
                              (std::string(c.message) == "no resource block found"
                                   ? std::string(c.message)
                                   : "damaged resource block: " + std::string(c.message)))
        << c.name;
  }
}

TEST_F(RezdumpTest, AFifoOrAFolderIsRefusedAtOnce) {
  const std::string fifo = tempPath("fifo.rez");
  qv::test::FifoWatchdog watchdog(fifo);
  const std::string folder = tempPath("folder.rez");
  std::filesystem::create_directory(folder);
  const std::pair<std::string, std::string> cases[] = {{fifo, "not a regular file"},
                                                       {folder, "Is a directory"}};
  for (const auto& [path, why] : cases) {
    const ToolRun run = rezdump(path, true);
    EXPECT_EQ(run.exitCode, 1) << path;
    // Comparing the whole vector also proves that nothing else was printed to standard error.
    EXPECT_EQ(run.out, std::vector<std::string>{"rezdump: " + path + ": cannot open: " + why});
  }
  EXPECT_FALSE(watchdog.releasedAWait()) << "rezdump waited for a writer";
}

} // namespace
} // namespace qv::test
