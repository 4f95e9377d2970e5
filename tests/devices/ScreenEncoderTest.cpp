// The flush: exact bytes for small frames, and a small terminal model that plays
// the bytes back, so that long runs of changing frames are checked to end up on
// the screen cell for cell (character and attribute).
#include <quillview/devices/host/ScreenEncoder.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/TextRule.h>

namespace qv::test {
namespace {

// As the `synchronizeAbove` threshold no frame size can exceed it, so the encoder leaves out the
// CSI ?2026 h/l pair that would otherwise surround larger frames.
constexpr size_t Never = SIZE_MAX;

// Options for the exact-byte tests: the other settings stay at their defaults, and a test that
// needs one changes it on the returned copy before it builds its encoder.
ScreenEncoderOptions plainOptions() {
  ScreenEncoderOptions o;
  o.synchronizeAbove = Never;
  return o;
}

// The cast keeps a char above 0x7F from being sign-extended. cell('X', 0x1F) gives the same cell
// as c16(0x1F58).
Cell cell(char c, uint8_t attribute) { return makeCell(static_cast<uint8_t>(c), attribute); }
// A cell written the 16-bit way: cp437 character low, attribute high.
Cell c16(unsigned v) { return makeCell(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)); }

// Joins the rows end to end with no padding, so each string must be exactly as wide as the frame
// or later rows shift.
std::vector<Cell> rowsOf(std::initializer_list<std::string_view> rows, uint8_t attribute) {
  std::vector<Cell> cells;
  for (std::string_view r : rows) {
    for (char c : r) {
      cells.push_back(cell(c, attribute));
    }
  }
  return cells;
}

// Applied to both sides of a comparison so that a failure prints readable text: ESC becomes \e,
// other bytes below 0x20 become \xNN, and UTF-8 bytes pass unchanged. The loop variable is
// unsigned because a signed char would put the UTF-8 bytes below 0x20 too.
std::string printable(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "\\e";
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      s += buffer;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// Returns only what this one call appended. The encoder keeps the previous frame and the
// terminal's cursor and attribute between calls, so the result depends on the frames it was given
// before.
std::string encode(ScreenEncoder& e, const std::vector<Cell>& cells, uint16_t w, uint16_t h,
                   CursorState cursor = {}) {
  std::string out;
  e.encode(cells, w, h, cursor, out);
  return out;
}

// Erasing leaves the cursor where it is, in column 0, so a bare line feed reaches the next row
// without a CR. Attribute 0x07 goes out as 37;40.
TEST(ScreenEncoderTest, FirstFrameErasesBlankRows) {
  ScreenEncoder e(plainOptions());
  const std::vector<Cell> blank(8, c16(0x0720));
  EXPECT_EQ(printable(encode(e, blank, 4, 2)),
            printable("\x1b[?25l\x1b[H\x1b[0;37;40m\x1b[K\n\x1b[K"));
  EXPECT_EQ(encode(e, blank, 4, 2), "") << "nothing changed, nothing sent";
}

// In the second step the cursor stands at column 3 of row 1, just after the X. The line feed keeps
// the column, and 27 to the right gives 3 + 27 = 30, where Y belongs. No SGR is sent because 0x1F
// is still in force.
TEST(ScreenEncoderTest, OneChangedCell) {
  ScreenEncoder e(plainOptions());
  std::vector<Cell> frame(40 * 3, c16(0x0720));
  encode(e, frame, 40, 3);
  // Near the cursor (left at the start of the last row): up, then the two blanks again.
  frame[40 + 2] = cell('X', 0x1F);
  EXPECT_EQ(printable(encode(e, frame, 40, 3)), printable("\x1b[A  \x1b[97;44mX"));
  frame[2 * 40 + 30] = cell('Y', 0x1F); // far away: a cursor move
  EXPECT_EQ(printable(encode(e, frame, 40, 3)), printable("\n\x1b[27CY"));
}

// The PC's colour bits have red and blue the other way round from SGR: background 1 is 44 and
// background 4 is 41. From 0x1E to 0x1F only the foreground is sent, and from 0x1F to 0x4F only
// the background.
TEST(ScreenEncoderTest, AttributeChangesOnlyWhereTheAttributeChanges) {
  ScreenEncoder e(plainOptions());
  std::vector<Cell> frame = {cell('a', 0x1E), cell('b', 0x1E), cell('c', 0x1F), cell('d', 0x1F),
                             cell('e', 0x4F)};
  EXPECT_EQ(printable(encode(e, frame, 5, 1)),
            printable("\x1b[?25l\x1b[H\x1b[0;93;44mab\x1b[97mcd\x1b[41me"));
}

// A raw 0x1B, 0x07 or 0x0D would act on the terminal instead of showing, and 0x9B is the one-byte
// CSI of the C1 set. Each must become the UTF-8 of its code page 437 picture, while character 0
// becomes a blank.
TEST(ScreenEncoderTest, ControlCharacterCellsGoOutAsGlyphs) {
  ScreenEncoder e(plainOptions());
  const std::vector<Cell> frame = {c16(0x071B), c16(0x0707), c16(0x070D),
                                   c16(0x077F), c16(0x0700), c16(0x079B)};
  const std::string bytes = encode(e, frame, 6, 1);
  EXPECT_EQ(printable(bytes),
            printable("\x1b[?25l\x1b[H\x1b[0;37;40m"
                      "\xe2\x86\x90\xe2\x80\xa2\xe2\x99\xaa\xe2\x8c\x82 \xc2\xa2"));
}

TEST(ScreenEncoderTest, NoRawControlByteFromAnyCell) {
  ScreenEncoder e(plainOptions());
  std::vector<Cell> frame(256);
  for (int c = 0; c < 256; ++c) {
    frame[c] = c16(0x0700 | c);
  }
  const std::string bytes = encode(e, frame, 256, 1);
  // The only control bytes are the encoder's own: ESC starting its sequences.
  const std::string prefix = "\x1b[?25l\x1b[H\x1b[0;37;40m";
  ASSERT_EQ(bytes.substr(0, prefix.size()), prefix);
  // The loop rejects ESC as well. That works because the whole row has one attribute and is sent
  // in order, so nothing after the prefix needs a sequence.
  for (size_t i = prefix.size(); i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    EXPECT_FALSE(b < 0x20 || b == 0x7F) << "control byte " << int{b} << " at " << i;
  }
}

// `expected` holds only the bytes that turn `before` into `after`. All rows of a case have the
// same width, since the first one sets the frame's width.
struct ScrollCase {
  const char* name;
  std::vector<std::string_view> before;
  std::vector<std::string_view> after;
  bool scrollCommands;
  const char* expected;
};

// Which move follows a scroll depends on where the scroll leaves the cursor. SU leaves it in the
// last row, so a CR is enough. Setting or resetting the margins homes it, so the region case needs
// CSI 5 H. Without SU, a line feed in the bottom row does the scrolling. In the two-column case
// one digit per row differs, and redrawing is shorter than a scroll.
TEST(ScreenEncoderTest, MovedRowsGoAsAScroll) {
  const std::vector<ScrollCase> cases = {
      {"whole screen up",
       {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
       {"BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF", "GGGGGGGGGG"},
       true,
       "\x1b[S\rGGGGGGGGGG"},
      {"whole screen down",
       {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
       {"XXXXXXXXXX", "AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE"},
       true,
       "\x1b[T\x1b[HXXXXXXXXXX"},
      {"region above a fixed status row",
       {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "ZZZZZZZZZZ"},
       {"BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "YYYYYYYYYY", "ZZZZZZZZZZ"},
       true,
       "\x1b[1;5r\x1b[S\x1b[r\x1b[5HYYYYYYYYYY"},
      {"by line feed where SU is unknown",
       {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF"},
       {"BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF", "GGGGGGGGGG"},
       false,
       "\r\nGGGGGGGGGG"},
      {"rows that differ little are redrawn instead",
       {"A1", "A2", "A3", "A4"},
       {"A2", "A3", "A4", "A5"},
       true,
       // after the last column only CR or an absolute move is safe (the wrap is pending)
       "\x1b[1;2H2\r\nA3\r\nA4\r\nA5"},
  };
  for (const ScrollCase& c : cases) {
    ScreenEncoderOptions o = plainOptions();
    o.scrollCommands = c.scrollCommands;
    ScreenEncoder e(o);
    const auto w = static_cast<uint16_t>(c.before[0].size());
    const auto h = static_cast<uint16_t>(c.before.size());
    std::vector<Cell> before;
    std::vector<Cell> after;
    for (auto r : c.before) {
      for (char ch : r)
        before.push_back(cell(ch, 0x07));
    }
    for (auto r : c.after) {
      for (char ch : r)
        after.push_back(cell(ch, 0x07));
    }
    // The bytes of the first frame are dropped: this call only makes the encoder believe that
    // `before` is on the screen.
    encode(e, before, w, h);
    EXPECT_EQ(printable(encode(e, after, w, h)), printable(c.expected)) << c.name;
  }
}

// The cursor is moved by rewriting cells where that is shorter: the "a" takes it from column 0 to
// 1, the "b" from 1 to 2. The last flag picks the shape, 2 q when true and 4 q when false. The
// show sequence is sent only when the cursor was hidden, and hiding it sends no move.
TEST(ScreenEncoderTest, CursorShapeAndVisibility) {
  ScreenEncoder e(plainOptions());
  const std::vector<Cell> frame = rowsOf({"abc", "def"}, 0x07);
  encode(e, frame, 3, 2);
  EXPECT_EQ(printable(encode(e, frame, 3, 2, {1, 0, true, true})),
            printable("\r\x1b[Aa\x1b[2 q\x1b[?25h"));
  EXPECT_EQ(printable(encode(e, frame, 3, 2, {2, 0, true, false})), printable("b\x1b[4 q"));
  EXPECT_EQ(printable(encode(e, frame, 3, 2, {2, 0, false, false})), printable("\x1b[?25l"));
}

// The first frame's 20 cells pass the limit of 16 and are bracketed; each bracket is 8 bytes long,
// hence the substr sizes. The single changed cell stays below the limit and goes out bare.
TEST(ScreenEncoderTest, LargeFramesAreSynchronized) {
  ScreenEncoderOptions o;
  o.synchronizeAbove = 16;
  ScreenEncoder e(o);
  const std::vector<Cell> frame = rowsOf({"0123456789", "abcdefghij"}, 0x1F);
  const std::string bytes = encode(e, frame, 10, 2);
  EXPECT_EQ(bytes.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[?2026l");
  std::vector<Cell> small = frame;
  small[0] = cell('X', 0x1F);
  EXPECT_EQ(printable(encode(e, small, 10, 2)), printable("\x1b[HX"));
}

// Without colour the attributes become renditions: 0x0F bold, 0x70 reverse, 0x01 underline, and
// 0x07 and 0x17 plain. Each step switches off only what the next cell lacks, such as 22 for bold
// before 7 for reverse.
TEST(ScreenEncoderTest, MonochromeRendition) {
  ScreenEncoderOptions o = plainOptions();
  o.colour = false;
  o.underline = true;
  ScreenEncoder e(o);
  const std::vector<Cell> frame = {cell('a', 0x07), cell('b', 0x0F), cell('c', 0x70),
                                   cell('d', 0x01), cell('e', 0x17)};
  EXPECT_EQ(printable(encode(e, frame, 5, 1)),
            printable("\x1b[?25l\x1b[H\x1b[0ma\x1b[1mb\x1b[22;7mc\x1b[4;27md\x1b[24me"));
}

// REP repeats the character already sent, so eight cells of "a" are one "a" and a count of 7. The
// three shade cells take three bytes each and are written out.
TEST(ScreenEncoderTest, RepeatsARunOfAsciiWhereTheTerminalCan) {
  ScreenEncoderOptions o = plainOptions();
  o.repeat = true;
  ScreenEncoder e(o);
  std::vector<Cell> frame(12, c16(0x7161));
  frame[8] = frame[9] = frame[10] = c16(0x71B0); // not ASCII: sent as it is, never repeated
  frame[11] = cell('x', 0x71);
  EXPECT_EQ(printable(encode(e, frame, 12, 1)),
            printable("\x1b[?25l\x1b[H\x1b[0;34;47ma\x1b[7b\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91x"));
}

// A row of cells from UTF-8 text by the text rule, padded with blanks.
std::vector<Cell> textRow(std::string_view utf8, size_t width, uint8_t attribute = 0x07) {
  std::vector<Cell> row(width, makeCell(' ', attribute));
  putString(row, utf8, attribute);
  return row;
}

// The first row fills columns a 0, 中 1-2, é 3, family 4-5, flag 6-7, b 8 and one blank 9. That
// single blank is sent as a space, being shorter than CSI K; the longer blank tail in the last
// step is erased.
TEST(ScreenEncoderTest, ClustersGoOutAsTheirUtf8AndWideOnesMoveTwoColumns) {
  ScreenEncoder e(plainOptions());
  // a, 中 (two columns), e with a combining acute, a ZWJ family, a flag, b.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
  const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
  std::vector<Cell> frame = textRow("a\xE4\xB8\xAD"
                                    "e\xCC\x81" +
                                        family + flag + "b",
                                    10);
  EXPECT_EQ(printable(encode(e, frame, 10, 1)),
            printable("\x1b[?25l\x1b[H\x1b[0;37;40ma\xE4\xB8\xAD"
                      "e\xCC\x81" +
                      family + flag + "b "));
  // Nine columns for six clusters: the b is in column 8, reached from the pending wrap.
  frame[8] = makeCell('c', 0x07);
  EXPECT_EQ(printable(encode(e, frame, 10, 1)), printable("\r\x1b[8Cc"));
  // A changed right half sends the whole glyph from its left half.
  frame = textRow("a\xE6\x96\x87"
                  "c",
                  10);
  frame[0] = makeCell('a', 0x07);
  EXPECT_EQ(printable(encode(e, frame, 10, 1)), printable("\ra\xE6\x96\x87"
                                                          "c\x1b[K"));
}

// In the first frame 中 at column 0 has lost its right half to the x, and column 4 holds a right
// half with no left one. Both become one blank each, so the columns after them stay in place.
TEST(ScreenEncoderTest, HalfGlyphsOnAnInconsistentScreenGoOutAsBlanks) {
  ScreenEncoder e(plainOptions());
  std::vector<Cell> frame = textRow("\xE4\xB8\xAD\xE6\x96\x87"
                                    "ab",
                                    6);
  frame[1] = makeCell('x', 0x07); // 中 lost its right half
  frame[4] = frame[3];            // a lone right half of 文 after its pair
  EXPECT_EQ(printable(encode(e, frame, 6, 1)),
            printable("\x1b[?25l\x1b[H\x1b[0;37;40m x\xE6\x96\x87 b"));
  // A lead in the last column has no room for its right half.
  std::vector<Cell> edge = textRow("abc", 4);
  // The cell is put together by hand, glyph in the low bits and attribute shifted above it, to
  // place a left half in column 3 of 4.
  edge[3] = text::glyphOfCodePoint(U'\u4E2D') | (Cell{0x07} << CellAttributeShift);
  ScreenEncoder e2(plainOptions());
  EXPECT_EQ(printable(encode(e2, edge, 4, 1)), printable("\x1b[?25l\x1b[H\x1b[0;37;40mabc "));
}

TEST(ScreenEncoderTest, RepeatsOnlyOneByteCharacters) {
  ScreenEncoderOptions o = plainOptions();
  o.repeat = true;
  ScreenEncoder e(o);
  const std::vector<Cell> frame =
      textRow("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", 12);
  const std::string out = encode(e, frame, 12, 1);
  // The row has no letter b, so one in the output could only be the final byte of a REP sequence.
  EXPECT_EQ(out.find("b"), std::string::npos) << printable(out);
  EXPECT_EQ(printable(out), printable("\x1b[?25l\x1b[H\x1b[0;37;40m" +
                                      std::string(6 * 3, ' ')
                                          .replace(0, 18,
                                                   "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
                                                   "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD")));
}

// A terminal as far as the flush uses one: cursor moves, line feed and reverse index
// inside the scroll margins, erase in line, SGR colours, margins, SU/SD, REP, the
// pending wrap at the last column, and UTF-8 text.
class TerminalModel {
public:
  TerminalModel(int w, int h)
      : w_(w), h_(h), glyphs_(size_t(w) * h, U' '), attrs_(size_t(w) * h, 7) {}

  // Cursor, pen, margins and pending wrap carry over from one call to the next, so frames must be
  // played in the order they were encoded. A fatal failure only leaves this method; the test has
  // to ask HasFatalFailure() itself.
  void play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        x_ = 0, wrap_ = false, ++i;
      } else if (b == '\n') {
        // A line feed keeps both the column and the pending wrap. After the last column, a glyph
        // sent straight after it would therefore wrap and drop one more row.
        lineFeed(), ++i;
      } else if (b == '\b') {
        x_ = std::max(0, x_ - 1), wrap_ = false, ++i;
      } else {
        ASSERT_GE(b, 0x20) << "raw control byte";
        char32_t cp = b;
        // The lead byte gives the number of bytes that follow and the bits it contributes itself.
        // For E4 B8 AD that is 2 more bytes and the value 4; then 4 << 6 | 0x38 = 0x138, and 0x138
        // << 6 | 0x2D = 0x4E2D.
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        cp = more == 3 ? b & 7 : more == 2 ? b & 15 : more == 1 ? b & 31 : b;
        ++i;
        for (; more > 0; --more, ++i) {
          cp = cp << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
        }
        put(cp);
      }
    }
  }

  // What the model holds in the right half of a wide glyph.
  static constexpr char32_t WideRight = 0xFFFFFFFF;
  char32_t glyph(int x, int y) const { return glyphs_[size_t(y) * w_ + x]; }
  uint8_t attr(int x, int y) const { return attrs_[size_t(y) * w_ + x]; }
  int cursorX() const { return x_; }
  int cursorY() const { return y_; }

private:
  // Writing over either half of a wide glyph blanks its other half, as terminals do.
  void breakWideAt(int x) {
    // Must run before the cell at x is overwritten, because the old content tells whether x was
    // the right half (blank the cell before it) or the left half (blank the cell after it).
    char32_t* row = &glyphs_[size_t(y_) * w_];
    if (row[x] == WideRight && x > 0) {
      row[x - 1] = U' ';
    }
    if (x + 1 < w_ && row[x + 1] == WideRight) {
      row[x + 1] = U' ';
    }
  }
  void put(char32_t cp) {
    // A glyph in the last column leaves the cursor there with the wrap pending; only the next
    // printed glyph moves to the following row, scrolling if that was the bottom margin.
    if (wrap_) {
      x_ = 0;
      wrap_ = false;
      lineFeed();
    }
    // Every code point takes at least one cell here, so a combining mark would be counted as a
    // glyph of its own. Frames played through the model must therefore hold single code points,
    // not clusters.
    const int width = text::codePointWidth(cp) == 2 ? 2 : 1;
    if (width == 2 && x_ == w_ - 1) {
      ADD_FAILURE() << "a wide glyph sent in the last column";
      return;
    }
    breakWideAt(x_);
    glyphs_[size_t(y_) * w_ + x_] = cp;
    attrs_[size_t(y_) * w_ + x_] = pen_;
    if (width == 2) {
      // The first breakWideAt() already blanked a right half at this column, so this call cannot
      // mistake it for the new glyph's and blank the left half just written. It only mends a pair
      // that starts in this column.
      breakWideAt(x_ + 1);
      glyphs_[size_t(y_) * w_ + x_ + 1] = WideRight;
      attrs_[size_t(y_) * w_ + x_ + 1] = pen_;
    }
    last_ = cp;
    // With w_ = 37, a wide glyph at column 35 gives 35 + 2 = 37: the cursor stays at 36 and the
    // wrap becomes pending.
    if (x_ + width >= w_) {
      x_ = w_ - 1;
      wrap_ = true;
    } else {
      x_ += width;
    }
  }
  void scrollUp(int n) {
    for (int k = 0; k < n; ++k) {
      // Copies from the top downwards, so each source row is read before it is overwritten.
      // scrollDown() goes the other way for the same reason.
      for (int y = top_; y < bottom_; ++y)
        copyRow(y + 1, y);
      blankRow(bottom_);
    }
  }
  void scrollDown(int n) {
    for (int k = 0; k < n; ++k) {
      for (int y = bottom_; y > top_; --y)
        copyRow(y - 1, y);
      blankRow(top_);
    }
  }
  void copyRow(int from, int to) {
    std::copy_n(glyphs_.begin() + from * w_, w_, glyphs_.begin() + to * w_);
    std::copy_n(attrs_.begin() + from * w_, w_, attrs_.begin() + to * w_);
  }
  void blankRow(int y) {
    std::fill_n(glyphs_.begin() + y * w_, w_, U' ');
    // A scrolled-in row keeps only the pen's background: pen 0x1E leaves 0x10. Attributes are
    // compared exactly, so the encoder cannot take such a row for blanks of 0x1E without sending
    // them.
    std::fill_n(attrs_.begin() + y * w_, w_, static_cast<uint8_t>(pen_ & 0xF0));
  }
  void lineFeed() {
    // Only the bottom margin scrolls. Below the scroll region the cursor moves down and stops at
    // the last row.
    if (y_ == bottom_) {
      scrollUp(1);
    } else if (y_ < h_ - 1) {
      ++y_;
    }
  }
  size_t escape(const std::string& s, size_t i) {
    // Any sequence cancels the pending wrap, even a colour change. A glyph sent next would
    // overwrite the last column, so the encoder has to move to the next row explicitly.
    wrap_ = false;
    if (s[i] == 'M') {
      if (y_ == top_)
        scrollDown(1);
      else if (y_ > 0)
        --y_;
      return i + 1;
    }
    EXPECT_EQ(s[i], '[');
    ++i;
    bool priv = s[i] == '?';
    if (priv)
      ++i;
    std::vector<int> p;
    // -1 means no digit seen yet, which tells an empty parameter from a written one: "1;5" gives
    // {1, 5}, ";5" gives {0, 5}, and no parameter at all gives an empty list.
    int n = -1;
    while (isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';') {
      if (s[i] == ';') {
        p.push_back(n < 0 ? 0 : n);
        n = -1;
      } else {
        n = (n < 0 ? 0 : n * 10) + (s[i] - '0');
      }
      ++i;
    }
    if (n >= 0)
      p.push_back(n);
    if (s[i] == ' ')
      ++i; // DECSCUSR
    const char f = s[i];
    // A missing or zero parameter takes the default, so CSI S scrolls by one row just as CSI 1 S
    // does.
    auto arg = [&](size_t k, int d) { return k < p.size() && p[k] != 0 ? p[k] : d; };
    // Private modes such as cursor visibility and synchronized output change no cell, so they are
    // skipped whatever their number.
    if (priv)
      return i + 1;
    switch (f) {
    case 'H': y_ = arg(0, 1) - 1, x_ = arg(1, 1) - 1; break;
    case 'A': y_ = std::max(0, y_ - arg(0, 1)); break;
    case 'B': y_ = std::min(h_ - 1, y_ + arg(0, 1)); break;
    case 'C': x_ = std::min(w_ - 1, x_ + arg(0, 1)); break;
    case 'D': x_ = std::max(0, x_ - arg(0, 1)); break;
    // Unlike a scrolled-in row, erased cells take the whole pen, foreground included. An erase
    // thus stands for blanks only if their attribute is the current one.
    case 'K':
      for (int x = x_; x < w_; ++x) {
        glyphs_[size_t(y_) * w_ + x] = U' ';
        attrs_[size_t(y_) * w_ + x] = pen_;
      }
      break;
    case 'S': scrollUp(arg(0, 1)); break;
    case 'T': scrollDown(arg(0, 1)); break;
    // Without parameters the margins span the whole screen again. Either form homes the cursor, so
    // the encoder must position it afresh afterwards.
    case 'r': top_ = arg(0, 1) - 1, bottom_ = arg(1, h_) - 1, x_ = 0, y_ = 0; break;
    case 'b':
      for (int k = arg(0, 1); k > 0; --k)
        put(last_);
      break;
    case 'm': sgr(p); break;
    case 'q': break;
    default: ADD_FAILURE() << "unexpected final " << f;
    }
    return i + 1;
  }
  void sgr(const std::vector<int>& p) {
    // Turns SGR colour numbers into PC ones. For 97;44 the foreground is 7 + 8 = 15 and the
    // background pc[4] = 1, which gives 0x1F. Bold, reverse and underline are ignored, so the
    // model suits only encoders with colour on.
    static constexpr uint8_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int v : p) {
      if (v == 0)
        pen_ = 7;
      else if (v >= 30 && v <= 37)
        pen_ = static_cast<uint8_t>((pen_ & 0xF0) | pc[v - 30]);
      else if (v >= 90 && v <= 97)
        pen_ = static_cast<uint8_t>((pen_ & 0xF0) | (pc[v - 90] + 8));
      else if (v >= 40 && v <= 47)
        pen_ = static_cast<uint8_t>((pen_ & 0x0F) | pc[v - 40] << 4);
      else if (v >= 100 && v <= 107)
        pen_ = static_cast<uint8_t>((pen_ & 0x0F) | (pc[v - 100] + 8) << 4);
    }
  }

  int w_, h_;
  std::vector<char32_t> glyphs_;
  std::vector<uint8_t> attrs_;
  int x_ = 0, y_ = 0, top_ = 0, bottom_;
  bool wrap_ = false;
  uint8_t pen_ = 7;
  char32_t last_ = U' ';

public:
  // Call once before play(): the constructor leaves bottom_ unset, and line feeds and scrolls
  // depend on it.
  void init() { bottom_ = h_ - 1; }
};

// Changes to a frame like the desktop's: windows with frames and text moving
// about, lines scrolling in a band, blank tails, wide text and stray cells.
class FrameChanges {
public:
  // The text formula moves by 3 letters from row to row, so two rows are equal only when 26 apart.
  // In a frame of 13 rows they all differ, and a moved row can be recognised as such.
  FrameChanges(int w, int h) : w_(w), h_(h), frame_(size_t(w) * h, c16(0x71B0)) {
    // Rows of text unlike each other, on the patterned background.
    for (int y = 0; y < h; ++y)
      for (int x = 2; x < w - 2; ++x)
        at(x, y) = c16(0x1E00 | ('A' + (x * 7 + y * 3) % 26));
  }

  const std::vector<Cell>& frame() const { return frame_; }
  // The fixed seed gives each combination of options the same run of frames. The test draws its
  // cursor positions from the same engine, so an added call here changes all frames after it.
  uint32_t random() { return static_cast<uint32_t>(engine_()); }

  void step() {
    switch (random() % 6) {
    case 0: window(); break;
    case 1:
      for (int k = random() % 5; k >= 0; --k)
        strayCell();
      break;
    case 2: scrollBand(); break;
    case 3: blankTail(); break;
    case 4: wideText(); break;
    default: break; // nothing changed
    }
  }

private:
  Cell& at(int x, int y) { return frame_[size_t(y) * w_ + x]; }

  void window() {
    // The window is 1 to 15 columns by 1 to 8 rows before it is cut at the frame's edges. Only its
    // top row has a line character; the rest is blanks of a random attribute.
    const int x0 = random() % w_, y0 = random() % h_;
    const int x1 = std::min(w_, x0 + 1 + int(random() % 15));
    const int y1 = std::min(h_, y0 + 1 + int(random() % 8));
    const uint8_t a = static_cast<uint8_t>(random());
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        at(x, y) = c16(a << 8 | (y == y0 ? 0xCD : ' '));
  }
  // May land on one half of a wide pair and leave the other alone, which the encoder must then
  // send as a blank.
  void strayCell() { frame_[random() % frame_.size()] = c16(random() & 0xFFFF); }
  // Rows move up or down by a few within a band; new rows come in below or above.
  void scrollBand() {
    const int top = random() % h_, bottom = std::min(h_ - 1, top + 2 + int(random() % h_));
    const int by = 1 + random() % 3;
    const bool up = random() % 2;
    // Rows are read from a copy because the band is rewritten in place. With by = 2 and up, row y
    // takes row y + 2, and the last two rows of the band get fresh lower-case text.
    const std::vector<Cell> copy = frame_;
    for (int y = top; y <= bottom; ++y) {
      const int from = up ? y + by : y - by;
      for (int x = 0; x < w_; ++x)
        at(x, y) = (from >= top && from <= bottom) ? copy[size_t(from) * w_ + x]
                                                   : c16(0x1E00 | ('a' + (x + y) % 26));
    }
  }
  void blankTail() {
    const int y = random() % h_, x0 = random() % w_;
    const Cell blank = c16((random() & 0xFF00) | ' ');
    for (int x = x0; x < w_; ++x)
      at(x, y) = blank;
  }
  // Sometimes with a stray cell that may split a pair.
  void wideText() {
    static const char* pieces[] = {"\xE4\xB8\xAD\xE6\x96\x87",
                                   "a\xF0\x9F\x98\x80"
                                   "b", // split so that the escape ends before the b
                                   "\xE3\x81\x82\xE3\x81\x84x"};
    const int y = random() % h_, x0 = random() % w_;
    // The span ends with the row, so a text that starts near the right edge cannot run into the
    // next one.
    putString(std::span<Cell>(frame_).subspan(size_t(y) * w_ + x0, size_t(w_ - x0)),
              pieces[random() % 3], static_cast<uint8_t>(random() | 1));
    if (random() % 3 == 0) {
      strayCell();
    }
  }

  int w_;
  int h_;
  std::vector<Cell> frame_;
  std::mt19937 engine_{1234};
};

// What the terminal must show for `frame`: half glyphs go out as blanks.
void expectShown(const TerminalModel& t, std::vector<Cell> shown, int w, int h, int step) {
  for (int y = 0; y < h; ++y) {
    // Mended one row at a time, so a left half in the last column is never paired with the first
    // cell of the row below. `shown` is a copy, and the caller's frame keeps its half glyphs.
    mendWideCells(std::span<Cell>(shown).subspan(size_t(y) * w, size_t(w)));
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Cell c = shown[size_t(y) * w + x];
      // The mask keeps the bits below the cluster flag, which are the code point for a cell that
      // is no cluster.
      char32_t expected =
          cellIsContinuation(c) ? TerminalModel::WideRight : c & (CellClusterFlag - 1);
      ASSERT_EQ(t.glyph(x, y), expected) << "step " << step << " at " << x << "," << y;
      ASSERT_EQ(t.attr(x, y), cellAttribute(c)) << "step " << step << " at " << x << "," << y;
    }
  }
}

// Encoder and model both live through all 400 steps of a combination. Wherever the encoder's idea
// of the screen, cursor or pen parts from the model's, the error stays and shows up in this or a
// later frame.
TEST(ScreenEncoderTest, ManyFramesPlayBackExactly) {
  for (bool repeat : {false, true}) {
    for (bool scrollCommands : {true, false}) {
      const int w = 37;
      const int h = 13;
      ScreenEncoderOptions o;
      o.repeat = repeat;
      o.scrollCommands = scrollCommands;
      ScreenEncoder e(o);
      TerminalModel t(w, h);
      t.init();
      FrameChanges changes(w, h);
      for (int step = 0; step < 400; ++step) {
        changes.step();
        CursorState cursor{int16_t(changes.random() % w), int16_t(changes.random() % h),
                           changes.random() % 2 == 0, false};
        std::string bytes;
        e.encode(changes.frame(), w, h, cursor, bytes);
        t.play(bytes);
        expectShown(t, changes.frame(), w, h, step);
        if (HasFatalFailure()) {
          return;
        }
        // The position is compared only for a visible cursor, since the encoder may leave a hidden
        // one wherever drawing ended.
        if (cursor.visible) {
          ASSERT_EQ(t.cursorX(), cursor.x) << "step " << step;
          ASSERT_EQ(t.cursorY(), cursor.y) << "step " << step;
        }
      }
    }
  }
}

} // namespace
} // namespace qv::test
