// The help file reader: line wrapping and the line cache, cross reference
// locations, a small help file read from a hand-written byte fixture, the
// invalid topic, damaged files and the write-back of a modified help file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HelpFile.h"
#include "support/HelpFixture.h"
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/Stream.h>

namespace qv::test {
namespace {

// The tests work upwards from a topic built in memory, through topics and an index decoded from
// bytes, to whole help files opened on memory streams. Topic tests give the text a width and then
// ask for lines and references, both numbered from 1. The file tests share one byte array, and its
// offsets 12, 43 and 55 recur as plain numbers in the expectations and the damage table, so layout
// and numbers have to change together. A topic handed out by a file belongs to the test, which
// destroys it before the file.
TEST(HelpTopicTest, WrapsParagraphsToTheWidth) {
  struct Case {
    const char* name;
    std::vector<HelpParagraph> paragraphs;
    int width;
    std::vector<std::string> lines;
  };
  // Widths count screen columns, not bytes: "中文 " takes five columns although it is seven bytes
  // long. In these rows the blank at a break stays on the line it ends, and a return closing a
  // paragraph adds no further line, so "kl\r" gives just "kl".
  const std::vector<Case> cases = {
      {"blank stays at the line's end", {paragraph("aaa bbb ccc")}, 5, {"aaa ", "bbb ", "ccc"}},
      {"a word longer than the width is cut hard",
       {paragraph("abcdefghij kl\r")},
       4,
       {"abcd", "efgh", "ij ", "kl"}},
      {"text that fits the width exactly is one line", {paragraph("abcde")}, 5, {"abcde"}},
      {"carriage returns end lines, an empty one included",
       {paragraph("one\r\rtwo three\r")},
       20,
       {"one", "", "two three"}},
      {"an unwrapped paragraph keeps its long lines",
       {paragraph("a long unwrapped line\rshort\r", false)},
       5,
       {"a long unwrapped line", "short"}},
      {"paragraphs follow each other; an empty one shows nothing",
       {paragraph("first\r"), paragraph(""), paragraph("x\r", false)},
       10,
       {"first", "x"}},
      {"a line end in the last column keeps the empty line after it",
       {paragraph("abcd\r\rnext\r")},
       5,
       {"abcd", "", "next"}},
      {"width 0 is taken as 1", {paragraph("ab")}, 0, {"a", "b"}},
      {"wide characters wrap by columns",
       {paragraph("中文 字符 很好")},
       5,
       {"中文 ", "字符 ", "很好"}},
      {"a wide character is never cut", {paragraph("中文字")}, 3, {"中", "文", "字"}},
      {"a character wider than the line still shows", {paragraph("中x")}, 1, {"中", "x"}},
      {"combining marks stay with their letter",
       {paragraph("e\xCC\x81"
                  "e\xCC\x81"
                  "e\xCC\x81")},
       2,
       {"e\xCC\x81"
        "e\xCC\x81",
        "e\xCC\x81"}},
      {"a reference's non-breaking blank holds its words together",
       {paragraph("see two\xC2\xA0words")},
       10,
       {"see ", "two\xC2\xA0words"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpTopic t;
    for (const HelpParagraph& p : c.paragraphs) {
      t.appendParagraph(p);
    }
    EXPECT_EQ(topicLines(t, c.width), c.lines);
    // One line past the end reads as an empty string, not as an error. Some topics hold empty
    // lines of their own, so an empty result alone doesn't mark the end; the full list is compared
    // first for that reason.
    EXPECT_EQ(t.line(static_cast<int>(c.lines.size()) + 1), "");
  }
}

// The lines are first collected in order, then requested one by one out of order, so a position
// remembered from an earlier request must not leak into a later answer.
TEST(HelpTopicTest, LineCacheGivesTheSameLinesInAnyOrder) {
  HelpTopic t;
  t.appendParagraph(paragraph("one two three four five six seven eight nine ten\r"));
  t.appendParagraph(paragraph("eleven twelve\r", false));
  t.appendParagraph(paragraph("thirteen fourteen fifteen\r"));
  const std::vector<std::string> fresh = topicLines(t, 10);
  // The wrapped paragraphs give 6 and 3 lines at width 10, and the unwrapped one stays a single
  // line of 13 columns. The assertion stops the test here on a mismatch because the loop below
  // indexes up to the tenth entry.
  ASSERT_EQ(fresh.size(), 10u);
  // The sequence mixes a step forward (5, 6), a jump ahead (10), jumps back (2, 1, 3) and a repeat
  // (2, 2).
  for (int n : {5, 6, 10, 2, 2, 7, 1, 9, 3}) {
    EXPECT_EQ(t.line(n), fresh[static_cast<size_t>(n - 1)]) << "line " << n;
  }
  // A new width drops the cache.
  t.setWidth(12);
  // "one two three" needs 13 columns, one more than the new width, so the break falls after "two".
  // Lines kept from width 10 would be out of place here.
  EXPECT_EQ(t.line(1), "one two ");
  EXPECT_EQ(t.line(2), "three four ");
}

TEST(HelpTopicTest, CrossReferenceLocationsCountThroughAllParagraphs) {
  HelpTopic t;
  t.appendParagraph(paragraph("Go to the first or the second.\r\r"));
  t.appendParagraph(paragraph("|third\r", false));
  // "first" at offset 11, "second" at 24, "third" at 32 + 2 = 34.
  t.crossRefs = {{7, 11, 5}, {8, 24, 6}, {9, 34, 5}};
  t.setWidth(20);
  // Lines: "Go to the first or " / "the second." / "" / "|third".
  struct Expect {
    Point at;
    uint8_t length;
    uint16_t target;
  };
  // The entries in crossRefs are ordered target, offset, length, while these are ordered position,
  // length, target.
  const std::vector<Expect> expected = {{{10, 1}, 5, 7}, {{4, 2}, 6, 8}, {{1, 4}, 5, 9}};
  for (int i = 1; i <= 3; ++i) {
    Point at;
    uint8_t length = 0;
    uint16_t target = 0;
    ASSERT_TRUE(t.crossRefLocation(i, at, length, target));
    EXPECT_EQ(at, expected[static_cast<size_t>(i - 1)].at) << "reference " << i;
    EXPECT_EQ(length, expected[static_cast<size_t>(i - 1)].length);
    EXPECT_EQ(target, expected[static_cast<size_t>(i - 1)].target);
  }
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  // References are numbered 1 to 3 here, so both 0 and 4 are refused by the return value. Pushing
  // a fourth entry below makes 4 a valid number.
  EXPECT_FALSE(t.crossRefLocation(0, at, length, target));
  EXPECT_FALSE(t.crossRefLocation(4, at, length, target));
  // An offset beyond the text shows on no line past the last, and does not hang.
  t.crossRefs.push_back({1, 60000, 3});
  ASSERT_TRUE(t.crossRefLocation(4, at, length, target));
  EXPECT_LE(at.y, t.numLines());
}

// Stored offset and length are in bytes, but the location comes back in columns. The text before
// the reference is 11 bytes yet 9 columns wide, and the 6 bytes of "字符" cover 4 columns.
TEST(HelpTopicTest, ReferencesInWideTextAreLocatedInColumns) {
  HelpTopic t;
  t.appendParagraph(paragraph("中文 see 字符 ok\r"));
  // "字符" starts at byte 12 (1-based) and is 6 bytes long.
  t.crossRefs = {{7, 12, 6}};
  t.setWidth(40);
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  ASSERT_TRUE(t.crossRefLocation(1, at, length, target));
  EXPECT_EQ(at, Point(9, 1));
  EXPECT_EQ(length, 4);
}

TEST(HelpTopicTest, InvalidTopicShowsAnEmptyLineThenTheMessage) {
  HelpTopic* t = HelpTopic::makeInvalidTopic();
  ASSERT_EQ(t->paragraphs.size(), 1u);
  // The visible message has 35 characters; the remaining one is the return in front of it, which
  // produces the empty first line. With wrapping off, the message stays on one line at any width.
  EXPECT_EQ(t->paragraphs[0].text.size(), 36u);
  EXPECT_EQ(t->paragraphs[0].wrap, 0);
  EXPECT_EQ(t->crossRefCount(), 0);
  EXPECT_EQ(topicLines(*t, 46),
            (std::vector<std::string>{"", " No help available in this context."}));
  t->destroy();
}

// Two topics: "Start" for contexts 0 and 2 (a wrapped paragraph with a reference
// and an empty line, then an unwrapped one) and "Next" for context 1.
std::vector<uint8_t> fixtureBytes() {
  // Numbers are stored low byte first, and each size or count precedes what it describes. Adding
  // or removing a byte moves everything behind it, so the length field, the index position, the
  // index entries and the offsets used by the tests all need adjusting. Contexts 0 and 2 share a
  // topic simply by having the same position, 12, in the index.
  return {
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
      0x00, // type 10000, 2 paragraphs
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
      '\r', // 10, wrapped
      0x04,
      0x00,
      0x00,
      'a',
      ' ',
      'b',
      '\r', // 4, not wrapped
      0x01,
      0x00,
      0x01,
      0x00,
      0x04,
      0x00,
      0x04, // 1 ref: context 1, offset 4, length 4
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
      // 55: index, 3 entries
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
}

class HelpFileTest : public ::testing::Test {
protected:
  HelpFileTest() { registerHelpFile(); }
  static HelpFile* fileOn(const std::vector<uint8_t>& bytes) {
    // The help file takes over the stream and destroys it along with itself, so a test only
    // destroys the file.
    return new HelpFile(new MemoryStream(bytes));
  }
  // The lines are copied out as strings before the topic is destroyed, so they remain usable after
  // both topic and file are gone.
  static std::vector<std::string> linesOf(HelpFile* f, uint16_t context, int width = 40) {
    HelpTopic* t = f->topic(context);
    std::vector<std::string> lines = topicLines(*t, width);
    t->destroy();
    return lines;
  }
  static const std::vector<std::string>& invalid() {
    static const std::vector<std::string> lines = {"", std::string(NoHelpText)};
    return lines;
  }
};

TEST_F(HelpFileTest, ReadsTopicsOfTheFixture) {
  HelpFile* f = fileOn(fixtureBytes());
  ASSERT_TRUE(f->stream->ok());
  EXPECT_FALSE(f->modified);
  EXPECT_EQ(f->indexPosition, 55);
  ASSERT_EQ(f->index->positions, (std::vector<int32_t>{12, 43, 12}));
  // Context 3 lies just past the last entry and has position -1, which leads to the invalid topic
  // below, as does the largest possible context, 65535.
  EXPECT_EQ(f->index->position(3), -1);

  HelpTopic* start = f->topic(2);
  EXPECT_EQ(topicLines(*start, 40), (std::vector<std::string>{"Go next.", "", "a b"}));
  ASSERT_EQ(start->crossRefCount(), 1);
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  ASSERT_TRUE(start->crossRefLocation(1, at, length, target));
  EXPECT_EQ(at, Point(3, 1));
  EXPECT_EQ(length, 4);
  EXPECT_EQ(target, 1);
  start->destroy();
  EXPECT_EQ(linesOf(f, 1), (std::vector<std::string>{"Hi"}));
  EXPECT_EQ(linesOf(f, 3), invalid());
  EXPECT_EQ(linesOf(f, 65535), invalid());
  f->destroy();
}

TEST_F(HelpFileTest, TopicStoresTheLayoutItReads) {
  MemoryStream in(fixtureBytes());
  // Offset 12 is where the first topic's type id begins; readObject uses that id to choose what to
  // build, so the seek has to land exactly there.
  in.seek(12);
  BaseObject* object = in.readObject();
  auto* t = dynamic_cast<HelpTopic*>(object);
  ASSERT_NE(t, nullptr);
  MemoryStream out;
  out.writeObject(t);
  const std::vector<uint8_t> all = fixtureBytes();
  // Bytes 12 up to, but not including, 43 are the whole topic with its type id, 31 bytes. Writing
  // it back must reproduce them exactly.
  EXPECT_EQ(out.bytes(), std::vector<uint8_t>(all.begin() + 12, all.begin() + 43));

  // A cross reference writer replaces each 16-bit target.
  crossRefWriter = [](Stream& s, uint16_t target) { s.writeU32(target + 0x100u); };
  MemoryStream hooked;
  t->store(hooked);
  crossRefWriter = nullptr;
  const std::vector<uint8_t>& h = hooked.bytes();
  ASSERT_EQ(h.size(), 31u - 2 + 2); // no type id; 4-byte target in place of 2
  EXPECT_EQ(std::vector<uint8_t>(h.end() - 7, h.end()),
            (std::vector<uint8_t>{0x01, 0x01, 0x00, 0x00, 0x04, 0x00, 0x04}));
  t->destroy();
}

// An empty stream, a magic with no header behind it and a full header with a wrong first letter
// are all taken as new files. The index is then placed at 12, right after the header, and the
// stream stays free of errors.
TEST_F(HelpFileTest, FileWithoutMagicIsANewEmptyHelpFile) {
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'F', 'B', 'H', 'F'},
        std::vector<uint8_t>{'x', 'B', 'H', 'F', 0, 0, 0, 0, 0, 0, 0, 0}}) {
    HelpFile* f = fileOn(bytes);
    EXPECT_TRUE(f->stream->ok());
    EXPECT_TRUE(f->modified);
    EXPECT_EQ(f->indexPosition, 12);
    EXPECT_EQ(linesOf(f, 0), invalid());
    f->destroy();
  }
}

// Nothing is written until the file is destroyed, and the stream goes with it. The derived stream
// therefore copies its bytes into a vector owned by the test, which must outlive the file.
TEST_F(HelpFileTest, ModifiedFileWritesIndexAndHeaderWhenDestroyed) {
  class KeptStream : public MemoryStream {
  public:
    explicit KeptStream(std::vector<uint8_t>& out) : out_(out) {}
    void destroy() override {
      // The copy has to come before the base class call, which ends the stream and its buffer.
      out_ = bytes();
      MemoryStream::destroy();
    }

  private:
    std::vector<uint8_t>& out_;
  };
  std::vector<uint8_t> written;
  auto* f = new HelpFile(new KeptStream(written));
  ASSERT_TRUE(f->modified);
  // Setting entry 1 in an empty index also creates entry 0, filled with 0. The index then takes 2
  // + 2 + 2 * 4 = 12 bytes, the file 24, and the length field holds 24 - 8 = 16.
  f->index->setPosition(1, 12);
  f->destroy();
  EXPECT_EQ(written, (std::vector<uint8_t>{'F',  'B',  'H',  'F',  0x10, 0x00, 0x00, 0x00,
                                           0x0C, 0x00, 0x00, 0x00, 0x11, 0x27, 0x02, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00}));
}

TEST_F(HelpFileTest, DamagedFilesNeverGiveMoreThanTheInvalidTopic) {
  struct Case {
    const char* name;
    size_t at;                      // byte changed (or the length the file is cut to)
    uint8_t value;                  // its new value
    bool cut;                       // cut the file at `at` instead
    // True for damage to the index or its position, which shows on opening; damage inside a topic,
    // or to a single index entry, surfaces only when that topic is requested.
    bool headerError;               // the stream reports the damage at once
    std::vector<std::string> start; // lines of context 0 afterwards
  };
  const std::vector<std::string> good = {"Go next.", "", "a b"};
  // Each row patches one byte of the fixture, often the high byte of a number: 0x7F at 58 turns
  // the count 3 into 0x7F03. At 15, 0x80 makes the paragraph count negative, so the topic is
  // accepted with no lines instead of being replaced by the message. Position 55 fails because an
  // index, not a topic, is stored there.
  const std::vector<Case> cases = {
      {"index position beyond the file", 9, 0x7F, false, true, invalid()},
      {"index position inside the header", 8, 0x04, false, true, invalid()},
      {"index position at a topic", 8, 0x0C, false, true, invalid()},
      {"index count beyond the file", 58, 0x7F, false, true, invalid()},
      {"topic position beyond the file", 62, 0x7F, false, false, invalid()},
      {"topic position at the index", 59, 0x37, false, false, invalid()},
      {"paragraph count beyond the file", 14, 0x7F, false, false, invalid()},
      {"paragraph size beyond the file", 17, 0x7F, false, false, invalid()},
      {"reference count beyond the file", 37, 0x7F, false, false, invalid()},
      {"unknown type id at the topic", 13, 0x99, false, false, invalid()},
      {"negative paragraph count means none", 15, 0x80, false, false, {}},
      {"cut inside the index", 60, 0, true, true, invalid()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = fixtureBytes();
    if (c.cut) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = c.value;
    }
    HelpFile* f = fileOn(bytes);
    EXPECT_EQ(!f->stream->ok(), c.headerError);
    // Every row leaves the magic intact, so a damaged file is not mistaken for a new one and is
    // not marked for writing back.
    EXPECT_FALSE(f->modified);
    EXPECT_EQ(linesOf(f, 0), c.start);
    // Context 1 is read after the failed read of context 0 on the same stream, so an error from
    // one topic must not block the next.
    if (!c.headerError) {
      // One bad topic leaves the others readable.
      EXPECT_EQ(linesOf(f, 1), (std::vector<std::string>{"Hi"}));
    }
    f->destroy();
  }
}

} // namespace
} // namespace qv::test
