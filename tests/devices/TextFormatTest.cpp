/*
 * Checks text formatting against a table of patterns, items and results, then the 255-character
 * limit, and last what printing puts on standard output. Items are taken in order unless a
 * directive such as `%0#` moves to a given index.
 */
#include <quillview/devices/TextFormat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

struct FormatCase {
  const char* pattern;
  std::vector<FormatArg> params;
  const char* expected;
};

// Items refer to strings by address, so this one outlives the table.
const std::string ab = "AB";

TEST(FormatTextTest, DirectivesTable) {
  // A width also cuts: 12345 in `%2d` keeps its right end, 45, and left-aligned its left end, 12.
  // An unknown directive prints nothing yet uses up an item, so `%q` swallows the 7.
  const std::vector<FormatCase> cases = {
      {"%d", {-42}, "-42"},
      {"%5d", {-42}, "  -42"},
      {"%-5d|", {-42}, "-42  |"},
      {"%05d", {-42}, "00-42"},
      {"%2d", {12345}, "45"},
      {"%-2d", {12345}, "12"},
      {"%d", {INT32_MIN}, "-2147483648"},
      {"%x", {255}, "FF"},
      {"%X", {255}, "FF"},
      {"%04x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%s", {nullptr}, ""},
      {"%-12s|", {&ab}, "AB          |"},
      {"%-05s|", {&ab}, "AB   |"},
      {"%5s", {&ab}, "   AB"},
      {"%c%0#%d", {65}, "A65"},
      {"%1#%d%0#%d", {1, 2}, "21"},
      {"%C", {'z'}, "z"},
      {"100%%", {}, "100%"},
      {"a%qb%d", {7, 8}, "ab8"},
      {"end%", {}, "end"},
      {"%5", {1}, ""},
      // Past the last item a directive reads the number 0 instead of stray memory.
      {"%d %d|%s|", {5}, "5 0||"},
      {"%9#%x", {1}, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatText(c.pattern, c.params), c.expected) << "pattern '" << c.pattern << "'";
  }
}

TEST(FormatTextTest, ResultIsCutAt255Characters) {
  // Two of these make 400 characters, so the cut falls inside the second.
  const std::string longText(200, 'a');
  std::string result = "old";
  const FormatArg params[] = {&longText, &longText};
  formatText(result, "%s%s", params);
  EXPECT_EQ(result.size(), 255u);
  EXPECT_EQ(result, std::string(255, 'a'));

  // Padding is bounded the same way.
  EXPECT_EQ(formatText("%255d%255d", {1, 2}).size(), 255u);
}

TEST(PrintTextTest, WritesCharactersAsTheirGlyphsWithNoLineEnd) {
  testing::internal::CaptureStdout();
  printText("Total\xC4\xC4 5\n");
  printText("");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Total── 5\n");
}

} // namespace
} // namespace qv::test
