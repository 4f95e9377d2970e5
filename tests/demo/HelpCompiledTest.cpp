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
#include "support/HelpFixture.h"
#include <quillview/objects/FileStream.h>

namespace qv::test {
namespace {

class HelpCompiledTest : public HelpCompilerRun {
protected:
  HelpCompiledTest() : HelpCompilerRun("helpcompiled") { registerHelpFile(); }
};

TEST_F(HelpCompiledTest, SmallSourceReadsBackThroughTheReader) {
  const Run r = compile(".topic Start 0 2\n"
                        "Go {next:Next} now,\n"
                        "please.\n\n"
                        "|a b\n"
                        ".topic Next 1\nHi\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::string& path = r.outputPath;
  auto* file = new HelpFile(new FileStream(path, OpenForReading));
  ASSERT_TRUE(file->stream->ok());
  HelpTopic* start = file->topic(2);
  EXPECT_EQ(topicLines(*start, 10),
            (std::vector<std::string>{"Go next ", "now, ", "please.", "", "a b"}));
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  ASSERT_TRUE(start->crossRefLocation(1, at, length, target));
  EXPECT_EQ(at, Point(3, 1));
  EXPECT_EQ(length, 4);
  HelpTopic* next = file->topic(target);
  EXPECT_EQ(topicLines(*next, 10), (std::vector<std::string>{"Hi"}));
  start->destroy();
  next->destroy();
  file->destroy();
}

TEST_F(HelpCompiledTest, DemoHelpHasATopicForEveryContextAndNoDeadReference) {
  const Run r = compileFile(std::string(QV_SOURCE_DIR) + "/demo/help/demohelp.txt");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::string& path = r.outputPath;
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
      EXPECT_FALSE(isInvalidTopic(*t)) << "context " << context;
      EXPECT_GE(t->numLines(), 2) << "context " << context;
      for (int i = 1; i <= t->crossRefCount(); ++i) {
        Point at;
        uint8_t length = 0;
        uint16_t target = 0;
        ASSERT_TRUE(t->crossRefLocation(i, at, length, target));
        EXPECT_GE(at.y, 1);
        HelpTopic* reached = file->topic(target);
        EXPECT_FALSE(isInvalidTopic(*reached)) << "context " << context << " reference " << i;
        reached->destroy();
      }
      t->destroy();
    }
    file->destroy();
  }
}

} // namespace
} // namespace qv::test
