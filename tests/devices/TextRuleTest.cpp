/*
 * Runs strings through the cluster rule and checks where each cluster ends, how many columns it
 * takes and which glyphs its cells show. One loop walks the case table forward with clusterAt,
 * compares the whole-string functions with the sums, then walks back over the same boundaries. The
 * remaining tests use fixed strings for column and offset conversion, encoding, cp437 lookup and
 * case folding. They share only the constant table, so their order does not matter.
 */
#include <quillview/devices/host/TextRule.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
using namespace qv::text;
namespace {

// Each string's clusters: byte lengths and widths, and what the string shows.
struct Case {
  const char* name;
  std::string bytes;
  // Runs parallel to widths, one entry per cluster; the entries must add up to bytes.size(), or
  // the walk back cannot end at 0.
  std::vector<size_t> lengths;
  std::vector<int> widths;
  std::string shown; // UTF-8 of the cells' glyphs
  // Judges the encoding of the whole string, not its look: control bytes are valid although they
  // show as cp437 glyphs, and C2 85 is valid although it splits into two clusters.
  bool valid;
};

// The strings are built from plain literals, so a row cannot hold a NUL byte: the text would end
// there.
const std::vector<Case> cases = {
    {"ASCII", "ab c", {1, 1, 1, 1}, {1, 1, 1, 1}, "ab c", true},
    {"Latin precomposed", "caf\xC3\xA9", {1, 1, 1, 2}, {1, 1, 1, 1}, "caf\xC3\xA9", true},
    {"combining acute joins its base", "e\xCC\x81x", {3, 1}, {1, 1}, "e\xCC\x81x", true},
    {"CJK is two columns",
     "\xE4\xB8\xAD\xE6\x96\x87",
     {3, 3},
     {2, 2},
     "\xE4\xB8\xAD\xE6\x96\x87",
     true},
    {"emoji", "\xF0\x9F\x98\x80!", {4, 1}, {2, 1}, "\xF0\x9F\x98\x80!", true},
    {"ZWJ family is one cluster",
     "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
     {18},
     {2},
     "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
     true},
    {"flag pairs regional indicators",
     "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9",
     {8, 4},
     {2, 1},
     "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9",
     true},
    {"a selector does not widen a narrow base",
     "\xE2\x9D\xA4\xEF\xB8\x8F",
     {6},
     {1},
     "\xE2\x9D\xA4\xEF\xB8\x8F",
     true},
    {"invalid byte is its cp437 glyph", "a\xFFz", {1, 1, 1}, {1, 1, 1}, "a\xC2\xA0z", false},
    {"truncated sequence: each byte alone",
     "\xE4\xB8",
     {1, 1},
     {1, 1},
     "\xCE\xA3\xE2\x95\x95",
     false},
    {"over-long slash", "\xC0\xAF", {1, 1}, {1, 1}, "\xE2\x94\x94\xC2\xBB", false},
    {"surrogate", "\xED\xA0\x80", {1, 1, 1}, {1, 1, 1}, "\xCF\x86\xC3\xA1\xC3\x87", false},
    {"controls are cp437 glyphs", "\x01\x1B", {1, 1}, {1, 1}, "\xE2\x98\xBA\xE2\x86\x90", true},
    {"C1 control as two cp437 bytes", "\xC2\x85", {1, 1}, {1, 1}, "\xE2\x94\xAC\xC3\xA0", true},
    {"the demo's menu title (byte 0xF0)", "\xF0", {1}, {1}, "\xE2\x89\xA1", false},
    {"cp437 double line and tee read as one character", "\xCD\xB5", {2}, {1}, "\xCD\xB5", true},
    {"lone combining mark over a space", "\xCC\x81", {2}, {1}, " \xCC\x81", true},
    {"zero-width joiner alone", "\xE2\x80\x8D", {3}, {1}, "\xEF\xBF\xBD", true},
};

TEST(TextRuleTest, ClustersWidthsAndGlyphs) {
  for (const Case& c : cases) {
    std::vector<size_t> lengths;
    std::vector<int> widths;
    std::string shown;
    for (size_t p = 0; p < c.bytes.size();) {
      const Cluster k = clusterAt(c.bytes, p);
      // Must stop the test, not just record a failure: with a zero length p would never advance
      // and the loop would not end.
      ASSERT_GT(k.bytes, 0u) << c.name;
      lengths.push_back(k.bytes);
      widths.push_back(k.width);
      // The glyph carries its own wide flag, which has to agree with the width the cluster
      // reports.
      EXPECT_EQ(cellIsWide(k.glyph), k.width == 2) << c.name;
      appendCellText(shown, k.glyph);
      p += k.bytes;
    }
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(widths, c.widths) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    int total = 0;
    for (int w : c.widths) {
      total += w;
    }
    EXPECT_EQ(displayWidth(c.bytes), total) << c.name;
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
    // Walking back gives the same boundaries.
    size_t at = c.bytes.size();
    // The index is tested before it is decremented, so the unsigned counter visits 0 and then
    // stops. The flag row shows why walking back is hard: from offset 12 the boundary is 8, then
    // 0, because regional indicators pair up from the front; pairing from the end would give 4.
    for (size_t i = c.lengths.size(); i-- > 0;) {
      const size_t before = previousBoundary(c.bytes, at);
      EXPECT_EQ(at - before, c.lengths[i]) << c.name << " cluster " << i;
      EXPECT_EQ(nextBoundary(c.bytes, before), at) << c.name;
      at = before;
    }
    EXPECT_EQ(at, 0u) << c.name;
  }
}

TEST(TextRuleTest, ColumnsAndOffsets) {
  // The literal is split because b is a hex digit and would extend the \xAD escape. Byte 0 is
  // column 0, bytes 1 to 3 are columns 1 and 2, byte 4 is column 3; the end is offset 5, column 4,
  // where larger offsets are clamped.
  const std::string s = "a\xE4\xB8\xAD"
                        "b"; // a, a wide CJK character, b
  EXPECT_EQ(columnOfOffset(s, 0), 0);
  EXPECT_EQ(columnOfOffset(s, 1), 1);
  EXPECT_EQ(columnOfOffset(s, 2), 1) << "inside the sequence: its cluster's column";
  EXPECT_EQ(columnOfOffset(s, 4), 3);
  EXPECT_EQ(columnOfOffset(s, 99), 4);
  EXPECT_EQ(offsetOfColumn(s, 0), 0u);
  EXPECT_EQ(offsetOfColumn(s, 1), 1u);
  EXPECT_EQ(offsetOfColumn(s, 2), 1u) << "the right half of the wide character";
  EXPECT_EQ(offsetOfColumn(s, 3), 4u);
  EXPECT_EQ(offsetOfColumn(s, 4), 5u);
  EXPECT_EQ(offsetOfColumn(s, -3), 0u);
  EXPECT_EQ(nextBoundary(s, 2), 4u) << "from inside a sequence to the next cluster";
  EXPECT_EQ(previousBoundary(s, 0), 0u);
}

TEST(TextRuleTest, EncodingAndCodePage) {
  EXPECT_EQ(encodeUtf8(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(encodeUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
  // A surrogate has no UTF-8 form, so U+FFFD is encoded in its place.
  EXPECT_EQ(encodeUtf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(cp437ByteOf(U'\u00E9'), 0x82);
  EXPECT_EQ(cp437ByteOf(U'\u2261'), 0xF0);
  EXPECT_EQ(cp437ByteOf(U'\u263A'), 0x01) << "the control glyphs map back too";
  EXPECT_EQ(cp437ByteOf(U' '), 0x20);
  EXPECT_EQ(cp437ByteOf(U'\u20AC'), -1);
  char32_t cp = 0;
  EXPECT_EQ(decodeUtf8("\xE2\x82\xAC", 0, cp), 3u);
  EXPECT_EQ(cp, U'\u20AC');
  // Zero reports a sequence cut short, here two bytes of three, so a caller must not advance by
  // the result unchecked.
  EXPECT_EQ(decodeUtf8("\xE2\x82", 0, cp), 0u);
}

TEST(TextRuleTest, CaseFolding) {
  // One ß folds to two letters, so folded text cannot be matched character by character with its
  // source.
  EXPECT_EQ(foldCase("Stra\xC3\x9F"
                     "E \xC3\x89T\xC3\x89"),
            "strasse \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(foldCase("\xCE\xA3\xCE\xB9"), "\xCF\x83\xCE\xB9");
  EXPECT_EQ(foldCase("A\xFF"
                     "B"),
            "a\xFF"
            "b")
      << "bytes that are not UTF-8 stay";
  EXPECT_EQ(compareFolded("CAF\xC3\x89", "caf\xC3\xA9"), 0);
  EXPECT_LT(compareFolded("abc", "ABD"), 0);
  const std::string hay = "Grüße aus STRASSE";
  // The result counts bytes of hay, not of the pattern or of characters. With ü and ß at two bytes
  // each, "Grüße" fills bytes 0 to 6 and STRASSE starts at 12.
  EXPECT_EQ(matchFoldedAt(hay, 12,
                          "stra\xC3\x9F"
                          "e"),
            7u);
  EXPECT_EQ(matchFoldedAt(hay, 0,
                          "GR\xC3\x9C\xC3\x9F"
                          "E"),
            7u);
  EXPECT_EQ(matchFoldedAt(hay, 1, "gr"), 0u);
  // An empty pattern gives the same 0 as a mismatch.
  EXPECT_EQ(matchFoldedAt(hay, 0, ""), 0u);
}

} // namespace
} // namespace qv::test
