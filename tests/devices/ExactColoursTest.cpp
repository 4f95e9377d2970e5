// The 16 colours drawn exactly: the SGR bytes of each way of showing them (the
// terminal's own ANSI colours, the 256-colour palette's nearest fixed entries,
// 24-bit RGB), and the way the terminal host picks one from the environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PseudoTerminal.h"
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/ScreenEncoder.h>
#include <quillview/devices/host/TerminalHost.h>

namespace qv::test {
namespace {

// With the threshold at SIZE_MAX the frames contain no synchronization sequences, so tests can
// compare their exact bytes.
ScreenEncoderOptions optionsFor(ExactColours exact, bool colour = true) {
  ScreenEncoderOptions o;
  o.synchronizeAbove = SIZE_MAX;
  o.colour = colour;
  o.exactColours = exact;
  return o;
}

// The bytes of a first one-cell frame showing 'A' in `attribute`, without the
// cursor's hiding and home that start every first frame.
std::string firstFrame(ExactColours exact, uint8_t attribute, bool colour = true) {
  // A new encoder has no earlier frame to build on, so its first pen starts with a reset (0) and
  // names both foreground and background.
  ScreenEncoder e(optionsFor(exact, colour));
  const std::vector<Cell> cells = {makeCell('A', attribute)};
  std::string out;
  e.encode(cells, 1, 1, CursorState{}, out);
  const std::string start = "\x1b[?25l\x1b[H";
  // The common start is checked before it is cut off, so a change there is reported by itself.
  EXPECT_EQ(out.substr(0, start.size()), start);
  return out.substr(start.size());
}

TEST(ExactColoursTest, SgrBytesInEachWay) {
  struct Case {
    ExactColours exact;
    uint8_t attribute;
    const char* bytes;
  };
  // The high four bits of an attribute are the background and the low four the foreground. PC
  // colour numbers swap red and blue compared with SGR: 0x1F is white (15) on blue (1), sent as 97
  // and 44, and 0x4E is yellow on red, sent as 93 and 41.
  const Case cases[] = {
      {ExactColours::None, 0x1F, "\x1b[0;97;44mA"},
      {ExactColours::None, 0x4E, "\x1b[0;93;41mA"},
      {ExactColours::Palette256, 0x1F, "\x1b[0;38;5;231;48;5;19mA"},
      {ExactColours::Palette256, 0x4E, "\x1b[0;38;5;227;48;5;124mA"},
      {ExactColours::Palette256, 0x78, "\x1b[0;38;5;240;48;5;248mA"},
      {ExactColours::Rgb, 0x1F, "\x1b[0;38;2;255;255;255;48;2;0;0;170mA"},
      {ExactColours::Rgb, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0mA"},    // brown, not dark yellow
      {ExactColours::Rgb, 0xF0, "\x1b[0;38;2;0;0;0;48;2;255;255;255mA"}, // bright background
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstFrame(c.exact, c.attribute), c.bytes)
        << "way " << int(c.exact) << ", attribute " << int(c.attribute);
  }
}

TEST(ExactColoursTest, EveryColourHasItsNearestFixedPaletteEntry) {
  // Entries 16-255 only: 0-15 are the theme's.
  const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  // The background stays black, entry 16, so only the foreground entry varies. Brown is 170,85,0
  // and the nearest colour cube levels are 175,95,0, which makes 16 + 36*3 + 6*1 + 0 = 130.
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(firstFrame(ExactColours::Palette256, static_cast<uint8_t>(colour)),
              "\x1b[0;38;5;" + std::to_string(expected[colour]) + ";48;5;16mA")
        << "colour " << colour;
  }
}

TEST(ExactColoursTest, OnlyTheChangedHalfIsSentAgain) {
  ScreenEncoder e(optionsFor(ExactColours::Rgb));
  std::vector<Cell> cells = {makeCell('A', 0x1F), makeCell('B', 0x1F), makeCell('C', 0x1C),
                             makeCell('D', 0x4C)};
  std::string out;
  e.encode(cells, 4, 1, CursorState{}, out);
  // A and B share a pen, so B needs no sequence. From 0x1F to 0x1C only the foreground changes and
  // from 0x1C to 0x4C only the background, so C sends just the 38 part and D just the 48 part,
  // both without a reset.
  EXPECT_EQ(out, "\x1b[?25l\x1b[H\x1b[0;38;2;255;255;255;48;2;0;0;170mAB"
                 "\x1b[38;2;255;85;85mC\x1b[48;2;170;0;0mD");
}

TEST(ExactColoursTest, WithoutColourTheSettingChangesNothing) {
  for (ExactColours exact : {ExactColours::Palette256, ExactColours::Rgb}) {
    EXPECT_EQ(firstFrame(exact, 0x1F, false), firstFrame(ExactColours::None, 0x1F, false));
  }
}

TEST(ExactColoursTest, TerminalHostChoosesFromTheEnvironment) {
  struct Case {
    const char* colours;
    const char* term;
    const char* colourTerm;
    const char* noColor;
    const char* pen; // what a white-on-blue cell is drawn with
  };
  // Without QV_COLORS, or with "ansi", the terminal's own colours are used. With "vga", a
  // COLORTERM of truecolor or 24bit gives RGB, otherwise a 256-colour TERM gives the palette, and
  // failing both it is ANSI again. NO_COLOR overrides them all, and bright white is then drawn as
  // bold.
  const Case cases[] = {
      {nullptr, "xterm-256color", "truecolor", nullptr, "\x1b[97;44m"},
      {"vga", "xterm-256color", "truecolor", nullptr, "\x1b[38;2;255;255;255;48;2;0;0;170m"},
      {"vga", "xterm", "24bit", nullptr, "\x1b[38;2;255;255;255;48;2;0;0;170m"},
      {"vga", "tmux-256color", nullptr, nullptr, "\x1b[38;5;231;48;5;19m"},
      {"vga", "xterm", nullptr, nullptr, "\x1b[97;44m"},
      {"ansi", "xterm-256color", "truecolor", nullptr, "\x1b[97;44m"},
      {"vga", "xterm-256color", "truecolor", "1", "\x1b[1m"},
  };
  for (const Case& c : cases) {
    // The variables have to be in place before the host is made and enters the display. Declaring
    // this inside the loop ends its scope before the next case sets its own.
    test::ScopedEnvironment env;
    env.set("QV_COLORS", c.colours);
    env.set("TERM", c.term);
    env.set("COLORTERM", c.colourTerm);
    env.set("NO_COLOR", c.noColor);
    test::PseudoTerminal pty(10, 3);
    TerminalHost host(pty.terminal(), pty.terminal());
    host.enterDisplay();
    host.setCursorShape(0x2000);
    // This flush sends the start of the display and pty.output() takes those bytes away, so what
    // is read after the second flush comes from the one changed cell. Index 12 on 10 columns is
    // column 2 of row 1.
    host.flush();
    pty.output();
    host.cells()[12] = makeCell(0x41, 0x1F);
    host.flush();
    const std::string bytes = pty.output();
    EXPECT_NE(bytes.find(std::string(c.pen) + "A"), std::string::npos)
        << (c.colours ? c.colours : "-") << " " << c.term << " "
        << (c.colourTerm ? c.colourTerm : "-") << ": " << bytes.substr(1);
  }
}

} // namespace
} // namespace qv::test
