/*
 * Pins chosen code page 437 glyphs, checks that the high half survives the trip to Unicode and
 * back, and feeds the UTF-8 converter well-formed and malformed bytes.
 */
#include <quillview/devices/host/CodePage437.h>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(CodePage437Test, GlyphsOfTheControlRangeAndTheHighHalf) {
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0x10), U'\u25BA');
  EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437ToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(cp437ToUnicode(0xC4), U'\u2500');
  EXPECT_EQ(cp437ToUnicode(0xF0), U'\u2261');
  EXPECT_EQ(cp437ToUnicode(0xFE), U'\u25A0');
  // Passes only if the 128 glyphs are distinct: two codes sharing one could not both come back.
  for (int c = 0x80; c < 0x100; ++c) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(c))), c) << c;
  }
  EXPECT_EQ(unicodeToCp437(U'\u263A'), -1); // control glyphs never come back as controls
}

TEST(CodePage437Test, Utf8DecodingRefusesWhatIsNotText) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // A well-formed character without a glyph becomes one question mark, a malformed sequence one
  // per byte: E2 82 AC gives one, ED A0 80 three. A hex digit right after an escape would extend
  // it, hence x and z.
  const Case cases[] = {
      {"plain and accented", "a\xC3\xA9z", "a\x82z"},
      {"no glyph", "\xE2\x82\xAC", "?"}, // euro sign
      {"stray continuation", "\x80x", "?x"},
      {"over-long two bytes", "\xC0\xAF", "??"},
      {"over-long three bytes", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past the end of Unicode", "\xF4\x90\x80\x80", "????"},
      {"lead bytes that never start a character", "\xF8\xFF", "??"},
      {"truncated at the end", "\xE2\x94", "??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToCp437(c.input), c.expected) << c.name;
  }
}

} // namespace
} // namespace qv::test
