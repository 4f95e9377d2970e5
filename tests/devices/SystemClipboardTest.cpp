// Copies handed to the terminal's clipboard: the exact OSC 52 bytes (UTF-8 text,
// code page 437 bytes and line ends made what other programs expect), the size
// bound (a longer copy empties the clipboard), and the terminal host queueing the
// control string after the next frame, unless the environment or the terminal says no.
#include <quillview/devices/host/Osc52.h>

#include <gtest/gtest.h>

#include <string>

#include "support/PseudoTerminal.h"
#include <quillview/devices/host/TerminalHost.h>

namespace qv::test {
namespace {

std::string osc52(std::string_view text) {
  std::string out;
  EXPECT_TRUE(appendOsc52(text, out));
  return out;
}

TEST(SystemClipboardTest, ExactControlStrings) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"plain", "hello", "\x1b]52;c;aGVsbG8=\a"},
      {"empty: clears the clipboard", "", "\x1b]52;c;\a"},
      {"UTF-8 stays as it is", "h\xC3\xA9llo \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
       "\x1b]52;c;aMOpbGxvIOKckyDml6XmnKw=\a"},
      {"a code page 437 byte is its glyph", "caf\x82", "\x1b]52;c;Y2Fmw6k=\a"},
      {"line ends become line feeds", "a\r\nb\rc\nd", "\x1b]52;c;YQpiCmMKZA==\a"},
      {"controls and broken UTF-8 are glyphs", "\x01\t\xE2\x9C", "\x1b]52;c;4pi6Cc6TwqM=\a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(osc52(c.text), c.bytes) << c.name;
  }
}

TEST(SystemClipboardTest, ACopyWhoseControlStringIsTooLongEmptiesTheClipboard) {
  // The bound is on the bytes the terminal receives (tmux drops a longer control
  // string whole): the prefix of 7 bytes, the base64 and the BEL.
  const size_t longest = (MaxOsc52Length - 8) / 4 * 3;
  std::string out = "before";
  EXPECT_TRUE(appendOsc52(std::string(longest, 'a'), out));
  EXPECT_EQ(out.size(), 6 + MaxOsc52Length);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"one byte more", std::string(longest + 1, 'a')},
      {"code page 437 bytes grow into UTF-8", std::string(longest / 2 + 1, '\x82')},
  };
  for (const Case& c : cases) {
    out = "before";
    EXPECT_FALSE(appendOsc52(c.text, out)) << c.name;
    // Compared as a truth: a failure would print a megabyte.
    EXPECT_TRUE(out == "before\x1b]52;c;\a")
        << c.name << ": no older copy is left to paste; " << out.size() << " bytes appended";
  }
}

TEST(SystemClipboardTest, TerminalHostSendsTheCopyAfterTheNextFrame) {
  test::ScopedEnvironment env;
  env.set("TERM", "xterm");
  env.set("QV_NO_OSC52", nullptr);
  test::PseudoTerminal pty(10, 3);
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  host.setCursorShape(0x2000);
  host.flush();
  pty.output();

  host.setSystemClipboard("first");
  host.setSystemClipboard("hello");
  EXPECT_EQ(pty.output(), "") << "queued, not written at once";
  host.cells()[12] = makeCell(0x41, 0x1F);
  host.flush();
  EXPECT_EQ(pty.output(), "\x1b[A  \x1b[97;44mA\x1b]52;c;aGVsbG8=\a")
      << "the frame, then only the last copy";
  host.flush();
  EXPECT_EQ(pty.output(), "") << "sent once";
  host.setSystemClipboard("hello");
  host.flush();
  EXPECT_EQ(pty.output(), "\x1b]52;c;aGVsbG8=\a") << "with nothing else to draw";
  host.setSystemClipboard(std::string(MaxOsc52Length + 1, 'a'));
  host.flush();
  const std::string tooLarge = pty.output();
  EXPECT_TRUE(tooLarge == "\x1b]52;c;\a")
      << "too large: kept local, the older copy gone; " << tooLarge.size() << " bytes sent";
}

TEST(SystemClipboardTest, SwitchedOffByTheEnvironmentAndOnTerminalsWithoutIt) {
  struct Case {
    const char* term;
    const char* noOsc52;
    bool sent;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, true}, {"tmux-256color", "0", true}, {"xterm", "1", false},
      {"linux", nullptr, false},         {"dumb", nullptr, false},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment env;
    env.set("TERM", c.term);
    env.set("QV_NO_OSC52", c.noOsc52);
    test::PseudoTerminal pty(10, 3);
    TerminalHost host(pty.terminal(), pty.terminal());
    host.enterDisplay();
    host.flush();
    pty.output();
    host.setSystemClipboard("x");
    host.flush();
    EXPECT_EQ(pty.output().find("\x1b]52;") != std::string::npos, c.sent)
        << c.term << " QV_NO_OSC52=" << (c.noOsc52 ? c.noOsc52 : "(unset)");
  }
}

} // namespace
} // namespace qv::test
