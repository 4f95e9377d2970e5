/*
 * Pins down how text and attributes are written into rows of screen cells, through DrawBuffer's
 * own writers and through the free putString that takes a plain row of cells. The byte writers
 * store one cp437 glyph per byte, while the string writers split UTF-8 into display columns, so a
 * wide character fills two cells. A zero attribute or a zero character leaves that half of a cell
 * as it was, which is why rows are often filled first and then partly overwritten. The last tests
 * cover clipping at the row's end and the repair of wide characters that were cut in half.
 */
#include <quillview/devices/DrawBuffer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <quillview/devices/host/TextRule.h>

namespace qv::test {
namespace {

TEST(DrawBufferTest, PutBytesWithAndWithoutAttribute) {
  DrawBuffer b;
  b.putRepeated(0, 'z', 0x17, 5);
  b.putBytes(1, "abc", 0x4E, 3);
  EXPECT_EQ(b[0], makeCell('z', 0x17));
  EXPECT_EQ(b[1], makeCell('a', 0x4E));
  EXPECT_EQ(b[3], makeCell('c', 0x4E));
  EXPECT_EQ(b[4], makeCell('z', 0x17));

  // Attribute 0 keeps the colour already in each cell: X takes 0x17 from the fill and Y takes 0x4E
  // from the write above.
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
  // The high byte colours the text between tildes and the low byte the rest, so O gets 0x4E and
  // "pen" gets 0x4F. Tildes take no cell: four cells are written and cell 4 keeps its fill.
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
  // Only two cells are left from this column, so the count of 0xFFFF has to be cut to 2.
  b.putRepeated(last - 1, '-', 0x07, 0xFFFF);
  EXPECT_EQ(b[DrawBuffer::size() - 2], makeCell('-', 0x07));
  b.putTildeString(last, "~ab~c", 0x0102);
  EXPECT_EQ(b[DrawBuffer::size() - 1], makeCell('a', 0x01));
  // Columns outside the row write nothing.
  b.putString(-1, "q", 0x07);
  b.putString(last + 1, "q", 0x07);
  // Cell 0 still holds the zero of a new buffer, so neither column was wrapped or clamped into the
  // row.
  EXPECT_EQ(b[0], 0);

  Cell small[2] = {0, 0};
  putString(small, "abc", 0x07);
  EXPECT_EQ(small[1], makeCell('b', 0x07));
}

// A row of cells as text: each cell's glyph, "|" for the right half of a wide one.
std::string cellsText(std::span<const Cell> cells) {
  std::string s;
  for (const Cell c : cells) {
    if (cellIsContinuation(c)) {
      s += '|';
    } else {
      text::appendCellText(s, c);
    }
  }
  return s;
}

TEST(DrawBufferTest, StringsToCellsByTheTextRule) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string cells; // in a row of 6 cells that started as dots
  };
  // A wide character needs two free cells. After "abcde" only one of the six is left, so it gets a
  // space instead of half a glyph. The two code points of the flag share one glyph of two cells.
  const std::vector<Case> cases = {
      {"ASCII", "abc", "abc..."},
      {"UTF-8 Latin", "caf\xC3\xA9", "caf\xC3\xA9.."},
      {"CJK takes two cells each", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD|\xE6\x96\x87|.."},
      {"a wide character cut by the end is a blank", "abcde\xE4\xB8\xAD", "abcde "},
      {"combining mark in its base's cell", "e\xCC\x81!", "e\xCC\x81!...."},
      {"cp437 bytes that are not UTF-8", "\xB0\xB1\xF0", "\xE2\x96\x91\xE2\x96\x92\xE2\x89\xA1..."},
      {"emoji and flag", "\xF0\x9F\x98\x80\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
       "\xF0\x9F\x98\x80|\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7|.."},
  };
  for (const Case& c : cases) {
    Cell row[6];
    std::fill(std::begin(row), std::end(row), makeCell('.', 0x07));
    putString(row, c.bytes, 0x1E);
    EXPECT_EQ(cellsText(row), c.cells) << c.name;
    EXPECT_EQ(cellAttribute(row[0]), 0x1E) << c.name;
  }
  EXPECT_EQ(tildeLength("~\xE4\xB8\xAD~x"), 3) << "columns, not bytes";
  DrawBuffer b;
  b.putTildeString(0, "~\xE4\xB8\xAD~x", 0x4E4F);
  // Cell 1 is the right half of the wide character and carries the highlight too, so x lands in
  // column 2.
  EXPECT_EQ(cellAttribute(b[1]), 0x4E);
  EXPECT_EQ(b[2], makeCell('x', 0x4F));
  // The byte writers mean the cp437 glyph, even where a pair is valid UTF-8.
  b.putBytes(0, "\xCD\xB5", 0x07, 2);
  EXPECT_EQ(b[0], makeCell(0xCD, 0x07));
  EXPECT_EQ(cellCharacter(b[1]), 0xB5);
  EXPECT_EQ(cellCharacter(makeCell(0x01, 0x07)), 0x01);
  b.putTildeBytes(0, "\xDE~\x19~", 0x2010);
  EXPECT_EQ(b[1], makeCell(0x19, 0x20));
}

TEST(DrawBufferTest, MendingLeavesNoHalfGlyph) {
  Cell row[6];
  putString(row,
            "\xE4\xB8\xAD\xE6\x96\x87"
            "ab",
            0x07);
  row[1] = makeCell('x', 0x07);         // the first one loses its right half
  row[3] = withAttribute(row[3], 0x70); // the second one's halves differ
  mendWideCells(row);
  // Cell 0 lost its partner, and cells 2 and 3 no longer share a colour, so all three become
  // spaces. Only the glyphs go: cell 3 keeps its 0x70.
  EXPECT_EQ(cellsText(row), " x  ab");
  EXPECT_EQ(cellAttribute(row[3]), 0x70);
}

} // namespace
} // namespace qv::test
