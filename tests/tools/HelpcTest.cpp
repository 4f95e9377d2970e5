// The help compiler, run as the build runs it: a small source against a
// hand-written byte fixture of the help file, and each kind of source error
// reported as "file:line: message" with exit code 1 and no output written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FifoWatchdog.h"
#include "support/HelpCompilerRun.h"

namespace qv::test {
namespace {

// Runs the built helpc program as a separate process and judges it by exit code, stderr text and
// output bytes. Most tests hand a source string to compile() and read the returned Run; the later
// ones build their own command line, because they need a source or an output that helpc cannot
// use. The tests of good sources share one layout: a 12-byte header, the topics one after another,
// then the index, with numbers low byte first. A change of that layout therefore breaks the
// offsets in several tests at once.
class HelpcTest : public HelpCompilerRun {
protected:
  HelpcTest() : HelpCompilerRun("helpc") {}
};

TEST_F(HelpcTest, WritesTheHelpFileByteForByte) {
  // The source covers several rules at once: a comment line, a topic with two context numbers, a
  // reference to a topic defined further down, a CR LF line end that must come out like a plain
  // LF, an empty line and an unwrapped '|' line.
  const Run r = compile("# a comment\n"
                        ".topic Start 0 2\n"
                        "Go {next:Next}.\r\n"
                        "\n"
                        "|a b\n"
                        ".topic Next 1\n"
                        "Hi\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  // The offsets follow from the sizes. Topic "Start" takes 4 bytes of head, 3 + 10 and 3 + 4 for
  // its paragraphs and 7 for the reference, 31 in all, so "Next" begins at 12 + 31 = 43. That one
  // takes 4 + 6 + 2 = 12 bytes, which puts the index at 55. The index takes 4 + 3 * 4 = 16 bytes,
  // so the file ends at 71 and the length field holds 71 - 8 = 63. Contexts 0 and 2 both point to
  // 12, as "Start" has both numbers. Reference offsets count from 1: "next" follows the three
  // bytes of "Go ".
  const std::vector<uint8_t> expected = {
      'F',
      'B',
      'H',
      'F',
      0x3F,
      0x00,
      0x00,
      0x00, // magic, length - 8 = 63
      0x37,
      0x00,
      0x00,
      0x00, // index at 55
      // 12: topic "Start"
      0x10,
      0x27,
      0x02,
      0x00, // 10000, 2 paragraphs
      0x0A,
      0x00,
      0x01,
      'G',
      'o',
      ' ',
      'n',
      'e',
      'x',
      't',
      '.',
      '\r',
      '\r', // wrapped, empty line
      0x04,
      0x00,
      0x00,
      'a',
      ' ',
      'b',
      '\r', // not wrapped
      0x01,
      0x00,
      0x01,
      0x00,
      0x04,
      0x00,
      0x04, // one reference: context 1, offset 4, length 4
      // 43: topic "Next"
      0x10,
      0x27,
      0x01,
      0x00,
      0x03,
      0x00,
      0x01,
      'H',
      'i',
      '\r',
      0x00,
      0x00,
      // 55: index of contexts 0, 1, 2
      0x11,
      0x27,
      0x03,
      0x00,
      0x0C,
      0x00,
      0x00,
      0x00,
      0x2B,
      0x00,
      0x00,
      0x00,
      0x0C,
      0x00,
      0x00,
      0x00,
  };
  EXPECT_EQ(r.output, expected);
}

TEST_F(HelpcTest, KeepsReferencesWholeAndTextAsUtf8) {
  const Run r = compile(".topic A 5\n"
                        "x {two words:B} {{y}} é\n"
                        ".topic B 3\n"
                        "|中\tz\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // Topic A at 12: one paragraph "x two\u00A0words {y} é\r" in UTF-8, its reference to
  // context 3 at byte 3, 10 bytes long.
  const std::string text = "x two\xC2\xA0words {y} \xC3\xA9\r";
  // The first topic's text starts at 19: 12 bytes of header, 4 of type and paragraph count, 3 of
  // paragraph length and wrap flag.
  ASSERT_GE(r.output.size(), 19 + text.size());
  EXPECT_EQ(
      std::string(r.output.begin() + 19, r.output.begin() + 19 + static_cast<long>(text.size())),
      text);
  // The references follow the last paragraph directly: a two-byte count, then two bytes of
  // context, two of offset and one of length for each. The length counts bytes, not characters:
  // "two", U+00A0 and "words" give 3 + 2 + 5 = 10.
  const size_t refs = 19 + text.size();
  EXPECT_EQ(std::vector<uint8_t>(r.output.begin() + static_cast<long>(refs),
                                 r.output.begin() + static_cast<long>(refs) + 7),
            (std::vector<uint8_t>{0x01, 0x00, 0x03, 0x00, 0x03, 0x00, 0x0A}));
  // Topic B: a tab goes to column 8 in an unwrapped line; 中 takes two columns.
  const std::string b = "中" + std::string(6, ' ') + "z\r";
  // Searched for in the whole output, so the test need not work out where topic B starts.
  EXPECT_NE(std::string(r.output.begin(), r.output.end()).find(b), std::string::npos);
}

TEST_F(HelpcTest, ReferencesMayHoldAnyCharacter) {
  const Run r = compile(".topic A 5\n"
                        "{中 文 😀:B}\n"
                        ".topic B 3\n"
                        "z\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // "中", U+00A0, "文", U+00A0, "😀": 3 + 2 + 3 + 2 + 4 bytes from byte 1.
  const std::string text = "中\xC2\xA0文\xC2\xA0😀\r";
  // The 7 extra bytes are the count and the single reference, so both ranges read below stay
  // inside the output.
  ASSERT_GE(r.output.size(), 19 + text.size() + 7);
  EXPECT_EQ(
      std::string(r.output.begin() + 19, r.output.begin() + 19 + static_cast<long>(text.size())),
      text);
  const size_t refs = 19 + text.size();
  EXPECT_EQ(std::vector<uint8_t>(r.output.begin() + static_cast<long>(refs),
                                 r.output.begin() + static_cast<long>(refs) + 7),
            (std::vector<uint8_t>{0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 14}));
}

TEST_F(HelpcTest, ReportsEachSourceErrorWithItsLine) {
  struct Case {
    const char* name;
    std::string source;
    std::string message; // what stderr holds after "<source>:"
  };
  // The number that opens each message is the line to blame, which is not always where the error
  // shows: a topic without text is reported at its own .topic line, though only the next .topic
  // proves it empty. Limits are tried just past the edge, as with 79 columns against 78. The bytes
  // C0 AF spell '/' in two bytes where one is enough, which UTF-8 forbids.
  const std::vector<Case> cases = {
      {"text before a topic", "hello\n.topic A 1\nx\n", "1: text before the first .topic line"},
      {"topic without a name", ".topic\n", "1: .topic needs a name and a context number"},
      {"bad name", ".topic 9lives 1\nx\n", "1: bad topic name '9lives'"},
      {"missing context", ".topic A\nx\n", "1: topic 'A' needs a context number"},
      {"bad context", ".topic A 1\nx\n.topic B 65535\ny\n", "3: bad context number '65535'"},
      {"duplicate name", ".topic A 1\nx\n.topic A 2\ny\n",
       "3: topic 'A' is already defined at line 1"},
      {"duplicate context", ".topic A 1\nx\n\n.topic B 1\ny\n",
       "4: context 1 is already used by topic 'A' (line 1)"},
      {"unknown directive", ".topic A 1\n.para\nx\n", "2: unknown directive '.para'"},
      {"unknown reference", ".topic A 1\nsee\n{this:Nowhere}\n",
       "3: unknown topic 'Nowhere' in a cross reference"},
      {"reference without target", ".topic A 1\n{this}\n", "2: cross reference '{this}' needs"},
      {"reference without text", ".topic A 1\n{:A}\n", "2: cross reference to 'A' has no text"},
      {"unclosed brace", ".topic A 1\nx\ny {A\n", "3: '{' without '}' on the same line"},
      {"unopened brace", ".topic A 1\nx } y\n", "2: '}' without '{'"},
      {"topic without text", ".topic A 1\n# nothing\n.topic B 2\nx\n", "1: topic 'A' has no text"},
      {"long unwrapped line", ".topic A 1\n|" + std::string(79, 'w') + "\n",
       "2: a '|' line is longer than 78 columns"},
      {"not UTF-8", ".topic A 1\nx\nbad \xC3\n", "3: not UTF-8 text"},
      {"over-long UTF-8", ".topic A 1\nx\n\xC0\xAF\n", "3: not UTF-8 text"},
      {"control character", ".topic A 1\nx\n\x01\n", "3: control character U+0001 in the text"},
      {"wide characters past 78 columns",
       ".topic A 1\n|" +
           [] {
             // 40 characters of two columns each make 80 columns, so this line fails only if
             // columns are counted; a count of characters would let it pass.
             std::string wide;
             for (int i = 0; i < 40; ++i) {
               wide += "中";
             }
             return wide;
           }() +
           "\n",
       "2: a '|' line is longer than 78 columns"},
      {"no topics", "# only a comment\n", "1: no topics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run r = compile(c.source);
    EXPECT_EQ(r.exitCode, 1);
    // rfind with position 0 can match only at the start, so this is a prefix test. Some messages
    // in the table are given only in part, and whatever follows them on stderr is not compared.
    EXPECT_EQ(r.errors.rfind(sourcePath() + ":" + c.message, 0), 0u) << r.errors;
    EXPECT_FALSE(r.wroteOutput);
  }
}

TEST_F(HelpcTest, ReportsEveryErrorInLineOrder) {
  const Run r = compile(".topic A 1\n{x:Gone}\n.topic A 2\nx }\n");
  EXPECT_EQ(r.exitCode, 1);
  const std::string p = sourcePath() + ":";
  EXPECT_EQ(r.errors, p + "2: unknown topic 'Gone' in a cross reference\n" + p +
                          "3: topic 'A' is already defined at line 1\n" + p +
                          "4: '}' without '{' (write '}}' for a brace)\n");
}

TEST_F(HelpcTest, UnreadableSourceAndUnwritableOutputFail) {
  const std::string helpc = std::string(QV_BINARY_DIR) + "/tools/helpc/helpc";
  // Without arguments any failing status will do; the two runs below must exit with 1 exactly.
  EXPECT_NE(std::system((helpc + " 2>/dev/null").c_str()), 0);
  const int missing =
      std::system((helpc + " '" + folder_ + "/none.txt' '" + folder_ + "/x' 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(missing), 1);
  // The source is good, so the failure can come only from the output. No file can be created under
  // /proc, not even by root, so the test also holds when run as root.
  std::ofstream(sourcePath()) << ".topic A 1\nx\n";
  const int unwritable =
      std::system((helpc + " '" + sourcePath() + "' /proc/self/helpc.hlp 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(unwritable), 1);
}

TEST_F(HelpcTest, ASourceThatIsAFifoIsRefusedAtOnce) {
  const std::string fifo = folder_ + "/help.fifo";
  // Opening a FIFO for reading normally waits until somebody opens it for writing, so helpc has to
  // look at the file type before it waits. The watchdog tells at the end whether it had to end
  // such a wait.
  qv::test::FifoWatchdog watchdog(fifo);
  const std::string errors = folder_ + "/errors";
  const int status = std::system((std::string(QV_BINARY_DIR) + "/tools/helpc/helpc '" + fifo +
                                  "' '" + folder_ + "/x' 2> '" + errors + "'")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream e(errors);
  const std::string said(std::istreambuf_iterator<char>(e), {});
  // The whole of stderr is compared, so a second message would fail too. There is no line number,
  // because no line was read.
  EXPECT_EQ(said, "helpc: cannot read " + fifo + ": not a regular file\n");
  EXPECT_FALSE(watchdog.releasedAWait()) << "helpc waited for a writer";
}

// An output that cannot be written is left as it was: helpc once removed it,
// which as root deleted a device or a FIFO in its place.
TEST_F(HelpcTest, AnOutputThatCannotBeWrittenIsLeftAsItWas) {
  // A good source, so that helpc gets as far as its output.
  std::ofstream(sourcePath()) << ".topic A 1\nx\n";
  const std::string fifo = folder_ + "/out.fifo";
  // Here helpc would be the writing side: opening a FIFO for writing normally waits for a reader.
  qv::test::FifoWatchdog watchdog(fifo, std::chrono::milliseconds(2000),
                                  qv::test::FifoWatchdog::Waiting::Writer);
  const int status = std::system((std::string(QV_BINARY_DIR) + "/tools/helpc/helpc '" +
                                  sourcePath() + "' '" + fifo + "' 2>/dev/null")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // lstat looks at the path itself and does not follow a link. The type is checked as well as the
  // existence, because a FIFO removed and replaced by a regular file would still be found under
  // this name.
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0) << "the output was removed";
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_FALSE(watchdog.releasedAWait()) << "helpc waited for a reader";
}

} // namespace
} // namespace qv::test
