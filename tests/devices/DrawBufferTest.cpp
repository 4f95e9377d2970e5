#include "devices/DrawBuffer.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DrawBufferTest, PutBytesWithAndWithoutAttribute) {
  DrawBuffer b;
  b.putRepeated(0, 'z', 0x17, 5);
  b.putBytes(1, "abc", 0x4E, 3);
  EXPECT_EQ(b[0], makeCell('z', 0x17));
  EXPECT_EQ(b[1], makeCell('a', 0x4E));
  EXPECT_EQ(b[3], makeCell('c', 0x4E));
  EXPECT_EQ(b[4], makeCell('z', 0x17));

  b.putBytes(0, "XY", 0, 2);
  EXPECT_EQ(b[0], makeCell('X', 0x17));
  EXPECT_EQ(b[1], makeCell('Y', 0x4E));
  b.putBytes(0, "Q", 0x70, 0); // a count of 0 writes nothing
  EXPECT_EQ(b[0], makeCell('X', 0x17));
}

TEST(DrawBufferTest, PutRepeatedCharacterOnlyAttributeOnlyAndBoth) {
  DrawBuffer b;
  b.putString(0, "abcd", 0x07);
  b.putRepeated(1, 0, 0x1F, 2); // recolours without touching the characters
  b.putRepeated(3, '#', 0, 1);  // only the character
  EXPECT_EQ(b[0], makeCell('a', 0x07));
  EXPECT_EQ(b[1], makeCell('b', 0x1F));
  EXPECT_EQ(b[2], makeCell('c', 0x1F));
  EXPECT_EQ(b[3], makeCell('#', 0x07));
  b.putString(0, "", 0x70);
  EXPECT_EQ(b[0], makeCell('a', 0x07));
}

TEST(DrawBufferTest, TildeStringSwitchesAttributes) {
  DrawBuffer b;
  b.putRepeated(0, ' ', 0x07, 6);
  b.putTildeString(0, "~O~pen", 0x4E4F);
  EXPECT_EQ(b[0], makeCell('O', 0x4E));
  EXPECT_EQ(b[1], makeCell('p', 0x4F));
  EXPECT_EQ(b[3], makeCell('n', 0x4F));
  EXPECT_EQ(b[4], makeCell(' ', 0x07));
  EXPECT_EQ(tildeLength("~O~pen"), 4);

  // An unbalanced tilde leaves the highlight on to the end.
  b.putTildeString(0, "a~bc", 0x2010);
  EXPECT_EQ(b[0], makeCell('a', 0x10));
  EXPECT_EQ(b[2], makeCell('c', 0x20));
  EXPECT_EQ(tildeLength("a~bc"), 3);
}

TEST(DrawBufferTest, WritesStopAtTheDestinationsEnd) {
  DrawBuffer b;
  const int last = static_cast<int>(DrawBuffer::size()) - 1;
  b.putString(last, "xyz", 0x07);
  EXPECT_EQ(b[DrawBuffer::size() - 1], makeCell('x', 0x07));
  b.putRepeated(last - 1, '-', 0x07, 0xFFFF);
  EXPECT_EQ(b[DrawBuffer::size() - 2], makeCell('-', 0x07));
  b.putTildeString(last, "~ab~c", 0x0102);
  EXPECT_EQ(b[DrawBuffer::size() - 1], makeCell('a', 0x01));
  // Columns outside the row write nothing.
  b.putString(-1, "q", 0x07);
  b.putString(last + 1, "q", 0x07);
  EXPECT_EQ(b[0], 0);

  Cell small[2] = {0, 0};
  putString(small, "abc", 0x07);
  EXPECT_EQ(small[1], makeCell('b', 0x07));
}

} // namespace
} // namespace qv
