// The terminal's answers to the start-up questions: decoded whole, split, late,
// mixed with keys, missing or garbled, never typed as keys; the features they choose;
// and on a pseudo-terminal, the keyboard mode they switch on, popped on every way out.
#include <quillview/devices/host/TerminalCapabilities.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/PseudoTerminal.h"
#include <quillview/devices/Event.h>
#include <quillview/devices/host/InputDecoder.h>
#include <quillview/devices/host/RunError.h>
#include <quillview/devices/host/TerminalHost.h>

namespace qv::test {
namespace {

// The span points at the caller's characters and copies nothing, so they must outlive the call it
// is passed to.
std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Flattens a decode into one string, so a case compares kind, value, state and order at once. Each
// entry ends in a space, and keys print as four hex digits: `a` is key1E61, scan code 1E over
// character 61. The version text is not in the event but is read from the decoder here, after all
// feeding, so this suits input with one version answer.
std::string describe(const std::vector<InputEvent>& events, const InputDecoder& decoder) {
  std::string s;
  char buffer[64];
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Reply) {
      std::snprintf(buffer, sizeof buffer, "reply%d:%u:%u ", static_cast<int>(e.reply),
                    e.replyValue, e.replyState);
      s += buffer;
      if (e.reply == TerminalReply::Version) {
        s += "\"" + std::string(decoder.versionText()) + "\" ";
      }
    } else {
      std::snprintf(buffer, sizeof buffer, "key%04X ", e.keyCode);
      s += buffer;
    }
  }
  return s;
}

// Fed in chunks of `chunk` bytes, one millisecond apart, while answers are awaited.
std::string decodeAnswers(std::string_view bytes, size_t chunk) {
  InputDecoder decoder;
  decoder.expectReplies(true);
  std::vector<InputEvent> out;
  uint64_t now = 0;
  // A chunk of 0 would never advance, so callers pass at least 1.
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    decoder.feed(bytesOf(bytes.substr(at, chunk)), now++, out);
  }
  // A second past the last chunk nothing is held back any more: an unfinished sequence has to show
  // up as keys here or be dropped for good.
  decoder.expire(now + 1000, out);
  return describe(out, decoder);
}

// In a mode report the number after the semicolon is the state: 0 not recognized, 1 set, 2 reset.
// The device attributes, ending in `c`, come last because they close the round.
constexpr std::string_view kittyAnswers =
    "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?1036;2$y\x1b[?1039;2$y\x1b[?0u\x1b[?62;c";
// Differs from kitty where it matters: mode 2026 is unknown (0), mode 1036 is already set (1), and
// there is no keyboard flags answer ending in `u`.
constexpr std::string_view xtermAnswers =
    "\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y\x1b[?1036;1$y\x1b[?1039;2$y"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

TEST(TerminalCapabilitiesTest, AnswersAreDecodedAndNeverTyped) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* expected;
  };
  // A version text opens with the same two bytes as a typed Alt-Shift-P, and only `>|` after them
  // tells the two apart: `ESC P > x` must come out as three keys. A broken text is dropped without
  // an event, yet the key behind it still arrives, as `z` does after the stray 01 byte.
  const Case cases[] = {
      {"kitty", kittyAnswers,
       "reply1:0:0 \"kitty(0.26.5)\" reply2:2026:2 reply2:1036:2 reply2:1039:2 reply3:0:0 "
       "reply4:62:0 "},
      {"xterm", xtermAnswers,
       "reply1:0:0 \"XTerm(379)\" reply2:2026:0 reply2:1036:1 reply2:1039:2 reply4:64:0 "},
      {"mixed with keys",
       "a\x1bP>|tmux 3.3a\x1b\\b\x1b[?1;2c"
       "c",
       "key1E61 reply1:0:0 \"tmux 3.3a\" key3062 reply4:1:0 key2E63 "},
      {"ended by BEL", "\x1bP>|foot(1.13)\x07x", "reply1:0:0 \"foot(1.13)\" key2D78 "},
      {"garbled text is dropped", "\x1bP>|ab\x01z", "key2C7A "},
      {"cut by a new sequence", "\x1bP>|ab\x1b[Az", "key4800 key2C7A "},
      {"never finished", "\x1bP>|XTerm(", ""},
      {"a long text is cut",
       "\x1bP>|0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789ABCDEF\x1b\\",
       "reply1:0:0 "
       "\"01234567890123456789012345678901234567890123456789012345678901234567890123456789\" "},
      {"unknown answers", "\x1b[?1;2;3$x\x1b[>1;2c\x1b[?5nq", "key1071 "},
      {"Alt-Shift-P is still a key", "\x1bPx", "key1900 key2D78 "},
      {"Alt-Shift-P then >", "\x1bP>x", "key1900 key343E key2D78 "},
  };
  for (const Case& c : cases) {
    // The result must not depend on where a read happens to end. In chunks of one byte every Esc
    // arrives alone and every introducer is split from its parameters.
    for (const size_t chunk : {c.bytes.size(), size_t{1}, size_t{2}, size_t{7}}) {
      EXPECT_EQ(decodeAnswers(c.bytes, chunk), c.expected) << c.name << ", chunks of " << chunk;
    }
  }
}

TEST(TerminalCapabilitiesTest, AnAnswerSplitInTransitWaitsLongerThanALoneEsc) {
  InputDecoder decoder;
  decoder.expectReplies(true);
  std::vector<InputEvent> out;
  decoder.feed(bytesOf("\x1b"), 0, out);
  decoder.expire(100, out); // past the Esc wait, within the answers' wait
  EXPECT_TRUE(out.empty());
  // These bytes join the Esc held since time 0; had it been given up at 100, they would have been
  // typed as keys.
  decoder.feed(bytesOf("[?62c"), 120, out);
  EXPECT_EQ(describe(out, decoder), "reply4:62:0 ");
  EXPECT_FALSE(decoder.awaitingReplies()) << "the device attributes close the round";
  out.clear();
  decoder.feed(bytesOf("\x1b"), 200, out);
  decoder.expire(200 + InputDecoder::DefaultEscTimeoutMs, out);
  EXPECT_EQ(describe(out, decoder), "key011B ") << "after the round, Esc waits as before";
  out.clear();
  decoder.feed(bytesOf("\x1bP"), 300, out);
  decoder.expire(300 + InputDecoder::DefaultEscTimeoutMs, out);
  EXPECT_EQ(describe(out, decoder), "key1900 ") << "a typed Alt-Shift-P";
}

// Fields not set here keep their defaults, among them keyboardProtocols, which one case below
// turns off.
TerminalCapabilities::Environment environment(const char* term, bool vga = false) {
  TerminalCapabilities::Environment e;
  e.term = term;
  e.vgaColours = vga;
  return e;
}

// Runs one whole round: all bytes are decoded at time 0, then each event is handed over together
// with the version text the decoder holds. Nothing is expired, so the answers passed in must be
// complete sequences.
TerminalCapabilities answered(const TerminalCapabilities::Environment& e, std::string_view bytes) {
  TerminalCapabilities caps(e);
  InputDecoder decoder;
  decoder.expectReplies(true);
  std::vector<InputEvent> out;
  decoder.feed(bytesOf(bytes), 0, out);
  for (const InputEvent& r : out) {
    caps.take(r, decoder.versionText());
  }
  return caps;
}

TEST(TerminalCapabilitiesTest, TheAnswersChooseTheFeatures) {
  struct Case {
    const char* name;
    TerminalCapabilities::Environment environment;
    std::string_view answers;
    TerminalFeatures expected;
    bool metaWasSet;
  };
  using KP = KeyboardProtocol;
  // The first expected flag is REP, the second synchronized output. The latter is lost only where
  // mode 2026 is answered with 0; with no answer it stays on, as for tmux. Exact colours need the
  // environment's vgaColours, and then tmux gets the 256-colour palette where kitty and xterm get
  // RGB. Only xterm's `1036;1` counts as Meta having been set.
  const Case cases[] = {
      {"kitty",
       environment("xterm-kitty", true),
       kittyAnswers,
       {true, true, ExactColours::Rgb, KP::Kitty},
       false},
      {"xterm",
       environment("xterm-256color", true),
       xtermAnswers,
       {true, false, ExactColours::Rgb, KP::ModifyOtherKeys},
       true},
      {"tmux",
       environment("tmux-256color", true),
       "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c",
       {true, true, ExactColours::Palette256, KP::ModifyOtherKeys},
       false},
      {"claims xterm, knows none of it",
       environment("xterm-256color"),
       "\x1b[?2026;0$y\x1b[?65;1;9c",
       {true, false, ExactColours::None, KP::Legacy},
       false},
      {"names itself, no REP known",
       environment("xterm"),
       "\x1bP>|Other 1.0\x1b\\\x1b[?62c",
       {false, true, ExactColours::None, KP::Legacy},
       false},
      {"garbage before the close",
       environment("xterm"),
       "\x1b[?99;x$y\x1b[?1;0c",
       {true, true, ExactColours::None, KP::Legacy},
       false},
  };
  for (const Case& c : cases) {
    const TerminalCapabilities caps = answered(c.environment, c.answers);
    EXPECT_TRUE(caps.roundClosed()) << c.name;
    EXPECT_EQ(caps.features().repeat, c.expected.repeat) << c.name;
    EXPECT_EQ(caps.features().synchronizedOutput, c.expected.synchronizedOutput) << c.name;
    EXPECT_EQ(caps.features().exactColours, c.expected.exactColours) << c.name;
    EXPECT_EQ(caps.features().keyboard, c.expected.keyboard) << c.name;
    EXPECT_EQ(caps.metaSendsEscapeWasSet(), c.metaWasSet) << c.name;
  }
  // Before any answer: no REP; with none at all, what TERM alone gives.
  TerminalCapabilities silent(environment("xterm-256color", true));
  EXPECT_FALSE(silent.features().repeat);
  EXPECT_EQ(silent.features().exactColours, ExactColours::Palette256);
  // Giving up ends the wait for answers: REP, held back until now, is allowed on the strength of
  // TERM, while the keyboard stays legacy because nothing reported a protocol.
  EXPECT_TRUE(silent.giveUp());
  EXPECT_TRUE(silent.features().repeat);
  EXPECT_EQ(silent.features().keyboard, KeyboardProtocol::Legacy);
  // ... and a late answer still counts.
  InputEvent close;
  close.kind = InputEvent::Kind::Reply;
  close.reply = TerminalReply::KeyboardFlags;
  // The keyboard flags arrive first and the closing attributes after them, as in a real round; the
  // check follows the close.
  silent.take(close, {});
  close.reply = TerminalReply::DeviceAttributes;
  EXPECT_TRUE(silent.take(close, {}));
  EXPECT_EQ(silent.features().keyboard, KeyboardProtocol::Kitty);
  // A switch keeps the keys as they always were.
  TerminalCapabilities::Environment legacy = environment("xterm-kitty");
  legacy.keyboardProtocols = false;
  EXPECT_EQ(answered(legacy, kittyAnswers).features().keyboard, KeyboardProtocol::Legacy);
}

// The terminal side of a test: what the host wrote so far, waited for.
struct Screen {
  // Output gathers in `seen` and a match removes nothing, so a text split over two reads is still
  // found, but an old one also matches at once. Clear `seen` before waiting for something that
  // must be new.
  test::PseudoTerminal& pty;
  std::string seen;
  bool waitFor(std::string_view text) {
    for (int i = 0; i < 60 && seen.find(text) == std::string::npos; ++i) {
      seen += pty.output();
    }
    return seen.find(text) != std::string::npos;
  }
};

// Fixes the variables before a host is constructed, so the settings of whoever runs the tests
// cannot change the outcome. Declare it ahead of the host; a forked child inherits the same
// values.
class HostEnvironment {
public:
  HostEnvironment() {
    env_.set("TERM", "xterm-256color");
    env_.set("QV_NO_MOUSE", "1");
    env_.set("TMUX", nullptr);
    env_.set("QV_LEGACY_KEYS", nullptr);
    env_.set("QV_COLORS", nullptr);
    env_.set("NO_COLOR", nullptr);
  }

private:
  test::ScopedEnvironment env_;
};

TEST(TerminalCapabilitiesTest, TheHostAsksOnceAndPushesAndPopsTheKeyboardMode) {
  HostEnvironment env;
  test::PseudoTerminal pty;
  Screen screen{pty, {}};
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  ASSERT_TRUE(screen.waitFor(TerminalCapabilities::Queries));
  // The Alt modes are asked before they are set, so the way out can leave them as found.
  EXPECT_LT(screen.seen.find("\x1b[?1036$p"), screen.seen.find("\x1b[?1036h"));
  EXPECT_EQ(host.keyboardProtocol(), KeyboardProtocol::Legacy);
  pty.type(std::string("a") + std::string(xtermAnswers));
  host.pumpInput();
  EXPECT_EQ(host.readKey(), 0x1E61) << "a key typed before the answers";
  EXPECT_FALSE(host.keyWaiting()) << "no answer leaked as a key";
  EXPECT_EQ(host.keyboardProtocol(), KeyboardProtocol::ModifyOtherKeys);
  EXPECT_TRUE(screen.waitFor("\x1b[>4;2m"));
  // Parameter 5 is 1 plus 4 for Ctrl, and 105 is `i`. Ctrl-I and Tab both carry character 09, so
  // only this longer form lets the host give 0x1709 for one and KbTab for the other.
  pty.type("\x1b[27;5;105~\t");
  host.pumpInput();
  EXPECT_EQ(host.readKey(), 0x1709) << "Ctrl-I";
  EXPECT_EQ(host.readKey(), KbTab);
  screen.seen.clear();
  host.leaveDisplay();
  ASSERT_TRUE(screen.waitFor("\x1b[?1049l"));
  const std::string& left = screen.seen;
  // A sequence that was not found gives npos, the largest value, so a missing reset on the left
  // fails this comparison too.
  EXPECT_LT(left.find("\x1b[>4m"), left.find("\x1b[?1049l")) << testing::PrintToString(left);
  EXPECT_EQ(left.find("\x1b[?1036l"), std::string::npos) << "xterm had it set already";
  // Mode 1039 was reported as reset (2), so it has to be switched off again, unlike 1036.
  EXPECT_NE(left.find("\x1b[?1039l"), std::string::npos);
  // Taken again (after a child program): the mode again, no second round of questions.
  screen.seen.clear();
  host.enterDisplay();
  ASSERT_TRUE(screen.waitFor("\x1b[>4;2m"));
  EXPECT_EQ(screen.seen.find("\x1b[c"), std::string::npos);
  EXPECT_NE(screen.seen.find("\x1b[?1036h\x1b[?1039h"), std::string::npos);
}

TEST(TerminalCapabilitiesTest, ASilentTerminalGetsWhatTermGives) {
  HostEnvironment env;
  test::PseudoTerminal pty;
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  pty.output();
  EXPECT_FALSE(host.capabilities().features().repeat) << "no REP before an answer";
  // The wait is measured in real time, so the test sleeps past it; the next pump then closes the
  // round although no byte has arrived.
  std::this_thread::sleep_for(std::chrono::milliseconds(TerminalHost::AnswerWaitMs + 50));
  host.pumpInput();
  EXPECT_TRUE(host.capabilities().features().repeat);
  EXPECT_EQ(host.keyboardProtocol(), KeyboardProtocol::Legacy);
  pty.type("\x1bP");
  // Two pumps are needed: this one reads the bytes and holds them as a possible sequence, the one
  // after the sleep finds them timed out and gives the key.
  host.pumpInput();
  std::this_thread::sleep_for(std::chrono::milliseconds(InputDecoder::DefaultEscTimeoutMs + 10));
  host.pumpInput();
  EXPECT_EQ(host.readKey(), 0x1900) << "Alt-Shift-P after the round";
}

// In a child: the keyboard protocol switched on by the answers is popped when a stop
// gives the terminal back, pushed again on continuing, and popped by SIGTERM and by
// the fatal-error exit.
TEST(TerminalCapabilitiesTest, TheKeyboardModeIsPoppedOnEveryWayOut) {
  for (const bool viaRunError : {false, true}) {
    HostEnvironment env;
    test::PseudoTerminal pty;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setpgid(0, 0);
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      // Never deleted, so no destructor helps: the terminal has to be given back by the signal
      // handling or the fatal-error exit itself.
      auto* host = new TerminalHost(pty.terminal(), pty.terminal());
      host->enterDisplay();
      for (;;) {
        host->idleWait();
        host->pumpInput();
        // 0x2D00 is Alt-X. The key is read in both runs, but only the runError run ends on it.
        if (host->keyWaiting() && host->readKey() == 0x2D00 && viaRunError) {
          runError(216);
        }
      }
    }
    Screen screen{pty, {}};
    // Typing the answers only after the questions were seen makes sure that the child is already
    // waiting for them.
    ASSERT_TRUE(screen.waitFor(TerminalCapabilities::Queries));
    pty.type(kittyAnswers);
    ASSERT_TRUE(screen.waitFor("\x1b[>1u"));
    int status = 0;
    if (!viaRunError) {
      screen.seen.clear();
      ::kill(child, SIGTSTP);
      // WUNTRACED makes waitpid return when the child stops; without it the parent would wait for
      // an exit that does not come.
      ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
      ASSERT_TRUE(screen.waitFor("\x1b[?1049l"));
      EXPECT_LT(screen.seen.find("\x1b[<u"), screen.seen.find("\x1b[?1049l"));
      screen.seen.clear();
      ::kill(child, SIGCONT);
      EXPECT_TRUE(screen.waitFor("\x1b[?1049h"));
      EXPECT_TRUE(screen.waitFor("\x1b[>1u"));
    }
    // Forgets the pop and push of the stop, so that only the final way out can satisfy the checks
    // below.
    screen.seen.clear();
    if (viaRunError) {
      pty.type("\x1b[120;3u"); // Alt-X, as the keyboard protocol sends it
    } else {
      ::kill(child, SIGTERM);
    }
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(screen.waitFor("\x1b[?1049l"));
    const size_t pop = screen.seen.find("\x1b[<u");
    EXPECT_NE(pop, std::string::npos) << (viaRunError ? "runError" : "SIGTERM");
    EXPECT_LT(pop, screen.seen.find("\x1b[?1049l"));
    // Kitty reported both Alt modes as reset, so both are switched off, where xterm keeps 1036.
    EXPECT_NE(screen.seen.find("\x1b[?1036l\x1b[?1039l"), std::string::npos);
  }
}

} // namespace
} // namespace qv::test
