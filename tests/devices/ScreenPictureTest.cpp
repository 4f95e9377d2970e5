/*
 * Tests the picture helpers themselves: a picture made of text rows or legend letters is compared
 * with the cells of a headless host, and a mismatch gives a false result whose message shows where
 * and how the two differ.
 */
#include "support/ScreenPicture.h"

#include <gtest/gtest.h>

#include <quillview/devices/DrawBuffer.h>

namespace qv::test {
namespace {

TEST(ScreenPictureTest, DifferenceNamesTheCellAndShowsBothPictures) {
  HeadlessHost host(4, 2);
  host.cells()[0] = makeCell('A', 0x1F);
  // With four cells to a row, index 5 is row 1, column 1; 0xC4 is the code page 437 byte for ─.
  host.cells()[5] = makeCell(0xC4, 0x4E);
  EXPECT_TRUE(test::screenMatches(host, {"A   ", " ─  "}));
  const auto result = test::screenMatches(host, {"A   ", " x  "});
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("row 1, column 1: expected 'x', actual '─'"), std::string::npos)
      << message;
  EXPECT_NE(message.find(">  1 \" ─  \"\n       ^"), std::string::npos) << message;
  EXPECT_NE(message.find("  0 \"A   \""), std::string::npos) << message;

  EXPECT_FALSE(test::screenMatches(host, {"A   "})) << "a missing row is a difference";
  EXPECT_TRUE(test::screenMatches(host, {"─"}, Rect(1, 1, 2, 2)));
}

TEST(ScreenPictureTest, AttributesByLegend) {
  HeadlessHost host(3, 1);
  host.cells()[1] = makeCell(' ', 0x4E);
  const test::AttributeLegend legend = {{'.', 0x07}, {'h', 0x4E}};
  EXPECT_TRUE(test::attributesMatch(host, {".h."}, legend));
  // A question mark needs no legend entry and accepts either attribute here.
  EXPECT_TRUE(test::attributesMatch(host, {"??."}, legend));
  const auto result = test::attributesMatch(host, {"..."}, legend);
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("074E07"), std::string::npos);
}

} // namespace
} // namespace qv::test
