// Help files written by the help compiler, read back through the reader: a small
// source, and the demo's own help text, which must have a real topic for every
// help context the demo's views and menus carry (2 to 39) and no reference that
// leads nowhere.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HelpFile.h"
#include "objects/FileStream.h"

namespace qv::test {
namespace {

class HelpCompiledTest : public ::testing::Test {
protected:
  HelpCompiledTest() {
    registerHelpFile();
    const char* base = std::getenv("QV_TEST_TMP");
    folder_ =
        std::string(base != nullptr ? base : "/tmp") + "/helpcompiled-" + std::to_string(getpid());
    std::system(("mkdir -p '" + folder_ + "'").c_str());
  }
  ~HelpCompiledTest() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // Compiles `sourcePath` with helpc; the help file's path, or empty on failure.
  std::string compile(const std::string& sourcePath) {
    const std::string out = folder_ + "/HELP.HLP";
    const std::string command =
        std::string(QV_BINARY_DIR) + "/tools/helpc/helpc '" + sourcePath + "' '" + out + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
  }
  static std::vector<std::string> lines(HelpTopic& t, int width) {
    t.setWidth(width);
    std::vector<std::string> out;
    for (int i = 1, n = t.numLines(); i <= n; ++i) {
      out.push_back(t.line(i));
    }
    return out;
  }
  static bool isInvalid(HelpTopic& t) {
    return lines(t, 46) == std::vector<std::string>{"", std::string(NoHelpText)};
  }

  std::string folder_;
};

TEST_F(HelpCompiledTest, SmallSourceReadsBackThroughTheReader) {
  const std::string source = folder_ + "/small.txt";
  std::ofstream(source) << ".topic Start 0 2\n"
                           "Go {next:Next} now,\n"
                           "please.\n\n"
                           "|a b\n"
                           ".topic Next 1\nHi\n";
  const std::string path = compile(source);
  ASSERT_FALSE(path.empty());
  auto* file = new HelpFile(new FileStream(path, OpenForReading));
  ASSERT_TRUE(file->stream->ok());
  HelpTopic* start = file->topic(2);
  EXPECT_EQ(lines(*start, 10),
            (std::vector<std::string>{"Go next ", "now, ", "please.", "", "a b"}));
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  ASSERT_TRUE(start->crossRefLocation(1, at, length, target));
  EXPECT_EQ(at, Point(3, 1));
  EXPECT_EQ(length, 4);
  HelpTopic* next = file->topic(target);
  EXPECT_EQ(lines(*next, 10), (std::vector<std::string>{"Hi"}));
  start->destroy();
  next->destroy();
  file->destroy();
}

TEST_F(HelpCompiledTest, DemoHelpHasATopicForEveryContextAndNoDeadReference) {
  const std::string path = compile(std::string(QV_SOURCE_DIR) + "/demo/help/demohelp.txt");
  ASSERT_FALSE(path.empty());
  std::vector<std::string> helpFiles = {path};
  // The copy the build put beside the demo, when the demo is built.
  const std::string built = std::string(QV_BINARY_DIR) + "/demo/DEMOHELP.HLP";
  if (std::ifstream(built).good()) {
    helpFiles.push_back(built);
  }
  for (const std::string& helpFile : helpFiles) {
    SCOPED_TRACE(helpFile);
    auto* file = new HelpFile(new FileStream(helpFile, OpenForReading));
    ASSERT_TRUE(file->stream->ok());
    for (uint16_t context = 0; context <= 39; ++context) {
      HelpTopic* t = file->topic(context);
      EXPECT_FALSE(isInvalid(*t)) << "context " << context;
      EXPECT_GE(t->numLines(), 2) << "context " << context;
      for (int i = 1; i <= t->crossRefCount(); ++i) {
        Point at;
        uint8_t length = 0;
        uint16_t target = 0;
        ASSERT_TRUE(t->crossRefLocation(i, at, length, target));
        EXPECT_GE(at.y, 1);
        HelpTopic* reached = file->topic(target);
        EXPECT_FALSE(isInvalid(*reached)) << "context " << context << " reference " << i;
        reached->destroy();
      }
      t->destroy();
    }
    file->destroy();
  }
}

} // namespace
} // namespace qv::test
