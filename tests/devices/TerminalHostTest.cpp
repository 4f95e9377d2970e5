// The terminal host on a pseudo-terminal: the mode and the mouse from the
// environment, the size from the terminal, raw mode taken and given back exactly,
// input read and decoded, keys typed ahead thrown away (also under the error
// prompt), the resize signal and the size after a stop, the break flag, and the
// restore on every fatal signal, on the fatal-error exit and around a stop (in a
// child process).
#include <quillview/devices/host/TerminalHost.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "support/DeviceSession.h"
#include "support/PseudoTerminal.h"
#include <quillview/devices/Event.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/SystemError.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/RunError.h>
#include <quillview/devices/host/TextRule.h>

namespace qv::test {
namespace {

using Pty = PseudoTerminal;
using Environment = ScopedEnvironment;

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(TerminalHostTest, ModeAndMouseFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* noColor;
    const char* noMouse;
    uint8_t mode;
    uint8_t buttons;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, 3, 3},
      {"screen", "", nullptr, 3, 3},
      {"xterm", "1", nullptr, 2, 3},
      {"vt100", nullptr, nullptr, 7, 3},
      {"vt220", nullptr, nullptr, 7, 3},
      {"xterm-mono", nullptr, nullptr, 7, 3},
      {"linux-m", nullptr, nullptr, 7, 3},
      {nullptr, nullptr, nullptr, 7, 0},
      {"dumb", nullptr, nullptr, 7, 0},
      {"xterm", nullptr, "1", 3, 0},
      {"xterm", nullptr, "0", 3, 3},
  };
  for (const Case& c : cases) {
    Environment env;
    env.set("TERM", c.term);
    env.set("NO_COLOR", c.noColor);
    env.set("QV_NO_MOUSE", c.noMouse);
    Pty pty;
    TerminalHost host(pty.terminal(), pty.terminal());
    EXPECT_EQ(host.videoState().mode, c.mode) << (c.term ? c.term : "(unset)");
    EXPECT_EQ(host.mouseReset(), c.buttons) << (c.term ? c.term : "(unset)");
  }
}

TEST(TerminalHostTest, SizeFromTheTerminalWithinTheLimits) {
  {
    Pty pty(100, 30);
    TerminalHost host(pty.terminal(), pty.terminal());
    EXPECT_EQ(host.videoState().columns, 100);
    EXPECT_EQ(host.videoState().rowsMinusOne, 29);
    EXPECT_EQ(host.cells().size(), 3000u);
    EXPECT_EQ(host.cells()[0], makeCell(' ', 0x07));
  }
  Pty huge(3000, 900);
  TerminalHost host(huge.terminal(), huge.terminal());
  EXPECT_EQ(host.videoState().columns, 1024);
  EXPECT_EQ(host.videoState().rowsMinusOne, 511);
}

TEST(TerminalHostTest, TakesTheTerminalAndGivesItBackExactly) {
  Environment env;
  env.set("TERM", "xterm");
  env.set("QV_NO_MOUSE", nullptr);
  Pty pty;
  const termios before = pty.settings();
  {
    TerminalHost host(pty.terminal(), pty.terminal());
    host.enterDisplay();
    const termios raw = pty.settings();
    EXPECT_EQ(raw.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    const std::string entered = pty.output();
    for (const char* mode :
         {"\x1b[?1049h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006h", "\x1b[?2004h"}) {
      EXPECT_NE(entered.find(mode), std::string::npos) << mode + 1;
    }
    host.leaveDisplay();
    EXPECT_TRUE(sameSettings(pty.settings(), before));
    const std::string left = pty.output();
    // First whatever a frame cut short left open: CAN ends a sequence cut in half,
    // then synchronized output and the scroll region end; the main screen comes last.
    EXPECT_EQ(left.rfind("\x18\x1b[?2026l\x1b[r", 0), 0u) << testing::PrintToString(left);
    for (const char* mode : {"\x1b[?1002l", "\x1b[?1003l", "\x1b[?1006l", "\x1b[?2004l",
                             "\x1b[?25h", "\x1b[0 q", "\x1b[0m"}) {
      EXPECT_NE(left.find(mode), std::string::npos) << mode + 1;
    }
    EXPECT_TRUE(left.ends_with("\x1b[?1049l")) << testing::PrintToString(left);
    host.enterDisplay(); // taken again, and given back by the destructor
  }
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

TEST(TerminalHostTest, ReadsAndDecodesInput) {
  Environment env;
  env.set("TERM", "xterm");
  env.set("QV_NO_MOUSE", nullptr);
  Pty pty;
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  static std::vector<std::array<int, 4>> reports;
  reports.clear();
  host.mouseReset();
  host.mouseSetRange(80 * 8 - 1, 25 * 8 - 1);
  host.mouseSetCallback(0xFFFF, [](uint16_t c, uint8_t b, int16_t x, int16_t y) {
    reports.push_back({c, b, x, y});
  });
  pty.type("\x1bOPA\x1b[<0;3;2M");
  host.pumpInput();
  ASSERT_TRUE(host.keyWaiting());
  EXPECT_EQ(host.readKey(), 0x3B00);
  EXPECT_EQ(host.readShiftState(), 0x00);
  EXPECT_EQ(host.readKey(), 0x1E41);
  EXPECT_EQ(host.readShiftState(), 0x02) << "the shift of the key handed out";
  EXPECT_FALSE(host.keyWaiting());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (std::array<int, 4>{0x03, 1, 16, 8}));
  uint8_t buttons = 0;
  int16_t x = 0;
  int16_t y = 0;
  host.mouseGetState(buttons, x, y);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(x, 16);
  host.mouseSetCallback(0, nullptr);
}

// Text back from the keys a paste gave: cp437 characters by their glyphs, the
// others by their code points, Enter as a line end.
void appendKeyText(std::string& out, uint16_t key, char32_t codePoint) {
  if (key == KbEnter) {
    out += '\n';
  } else if (key == KbCodePoint) {
    text::appendUtf8(out, codePoint);
  } else {
    EXPECT_EQ(cp437ToUnicode(static_cast<uint8_t>(key)), codePoint) << std::hex << key;
    text::appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(key)));
  }
}

TEST(TerminalHostTest, AMegabytePasteArrivesWholeWithEveryCharacter) {
  Environment env;
  env.set("TERM", "xterm");
  Pty pty;
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  std::string pasted;
  while (pasted.size() < (size_t{1} << 20)) {
    pasted += "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80 line " +
              std::to_string(pasted.size()) + "\n";
  }
  const std::string bytes = "\x1b[200~" + pasted + "\x1b[201~";
  ASSERT_EQ(::fcntl(pty.master(), F_SETFL, ::fcntl(pty.master(), F_GETFL) | O_NONBLOCK), 0);
  size_t written = 0;
  std::string got;
  // The terminal takes a few kilobytes at a time: write, let the host read, take its keys.
  for (int round = 0; round < 100000 && got.size() < pasted.size(); ++round) {
    if (written < bytes.size()) {
      const ssize_t n = ::write(pty.master(), bytes.data() + written, bytes.size() - written);
      if (n > 0) {
        written += static_cast<size_t>(n);
      }
    }
    pollfd p{pty.terminal(), POLLIN, 0};
    ::poll(&p, 1, 10);
    host.pumpInput();
    while (host.keyWaiting()) {
      const uint16_t key = host.readKey();
      appendKeyText(got, key, host.lastKeyCodePoint());
    }
  }
  EXPECT_EQ(written, bytes.size());
  ASSERT_EQ(got.size(), pasted.size());
  EXPECT_TRUE(got == pasted) << "the paste arrived changed";
}

TEST(TerminalHostTest, FlushSendsWhatChanged) {
  Environment env;
  env.set("TERM", "xterm");
  Pty pty(10, 3);
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  host.setCursorShape(0x2000);
  host.flush();
  pty.output();
  host.cells()[12] = makeCell('A', 0x1F);
  host.flush();
  EXPECT_EQ(pty.output(), "\x1b[A  \x1b[97;44mA"); // up from the last row, over two blanks
  host.flush();
  EXPECT_EQ(pty.output(), "") << "nothing changed";
}

TEST(TerminalHostTest, ResizeSignalGivesTheNewSizeOnce) {
  Pty pty(80, 25);
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  EXPECT_FALSE(host.pollResize());
  pty.setSize(120, 40);
  ::raise(SIGWINCH);
  EXPECT_TRUE(host.pollResize());
  EXPECT_FALSE(host.pollResize());
  EXPECT_EQ(host.videoState().columns, 120);
  EXPECT_EQ(host.cells().size(), 120u * 40u);
}

// Stopped by a signal that cannot be caught and resized meanwhile: continued, the
// host measures again.
TEST(TerminalHostTest, ContinueAfterAStopMeasuresAgain) {
  Pty pty(80, 25);
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  EXPECT_FALSE(host.pollResize());
  pty.setSize(100, 30); // no resize signal reaches us: the terminal is not ours
  ::raise(SIGCONT);
  EXPECT_TRUE(host.pollResize());
  EXPECT_EQ(host.videoState().columns, 100);
  EXPECT_EQ(host.cells().size(), 100u * 30u);
  ::raise(SIGCONT);
  EXPECT_FALSE(host.pollResize()) << "the same size is no resize";
}

// Keys typed ahead are thrown away wherever they are: queued, half decoded, or not
// yet read from the terminal.
TEST(TerminalHostTest, DiscardThrowsAwayEveryKeyTypedAhead) {
  Pty pty;
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  pty.type("q");
  host.pumpInput();
  pty.type("\x1b[1");
  host.pumpInput();
  ASSERT_TRUE(host.keyWaiting());
  pty.type("\r");
  host.discardKeys();
  host.pumpInput();
  EXPECT_FALSE(host.keyWaiting());
  pty.type("a");
  host.pumpInput();
  EXPECT_EQ(host.readKey(), 0x1E61);
  EXPECT_FALSE(host.keyWaiting());
}

TEST(TerminalHostTest, DiscardThrowsAwayInputWaitingInAPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int nowhere = ::open("/dev/null", O_WRONLY);
  {
    TerminalHost host(ends[0], nowhere);
    ASSERT_EQ(::write(ends[1], "\r\x1b[1", 4), 4);
    host.discardKeys();
    host.pumpInput();
    EXPECT_FALSE(host.keyWaiting());
    ASSERT_EQ(::write(ends[1], "a", 1), 1);
    host.pumpInput();
    EXPECT_EQ(host.readKey(), 0x1E61);
  }
  ::close(nowhere);
  ::close(ends[0]);
  ::close(ends[1]);
}

// The error prompt on a real terminal: an Enter typed before it appeared (still
// unread on the terminal) does not answer it; the Esc typed at the prompt does.
TEST(TerminalHostTest, ErrorPromptWaitsForAKeyTypedAfterItAppeared) {
  test::DeviceSession session(80, 25, test::DeviceSession::Start::LayerOnly);
  Pty pty;
  TerminalHost terminal(pty.terminal(), pty.terminal());
  installHost(&terminal);
  openScreen();
  pty.type("\r");
  std::thread user([&] {
    std::string seen;
    for (int i = 0; i < 100 && seen.find(" Retry ") == std::string::npos; ++i) {
      seen += pty.output();
    }
    pty.send("\x1b");
  });
  const uint16_t answer = systemErrorPrompt(2, NoDrive);
  user.join();
  EXPECT_EQ(answer, 1) << "answered by the Enter typed ahead";
  closeScreen();
  installHost(&session.host());
}

TEST(TerminalHostTest, InterruptFromOutsideSetsTheBreakFlag) {
  Pty pty;
  TerminalHost host(pty.terminal(), pty.terminal());
  host.enterDisplay();
  volatile uint8_t flag = 0;
  host.setBreakFlag(&flag);
  ::raise(SIGINT);
  EXPECT_EQ(flag, 1);
  host.setBreakFlag(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerOwnsCrashes = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizerOwnsCrashes = true;
#else
constexpr bool sanitizerOwnsCrashes = false;
#endif
#else
constexpr bool sanitizerOwnsCrashes = false;
#endif

bool ignoredHere(int sig) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

void brokenPipe() {
  int ends[2];
  if (::pipe(ends) == 0) {
    ::close(ends[0]);
    [[maybe_unused]] const ssize_t n = ::write(ends[1], "x", 1);
  }
}

// In a child: take the terminal, start a frame and end by `how` in the middle of one
// of its sequences. The parent sees the terminal as it was, the frame closed and the
// true end of the child.
TEST(TerminalHostTest, RestoredOnFatalSignalsAndTheFatalErrorExit) {
  struct Case {
    const char* name;
    void (*end)();
    bool signalled;
    int code;
  };
  const Case cases[] = {
      {"SIGTERM", [] { ::raise(SIGTERM); }, true, SIGTERM},
      {"SIGHUP", [] { ::raise(SIGHUP); }, true, SIGHUP},
      {"SIGQUIT", [] { ::raise(SIGQUIT); }, true, SIGQUIT},
      {"SIGSEGV", [] { ::raise(SIGSEGV); }, true, SIGSEGV},
      {"SIGBUS", [] { ::raise(SIGBUS); }, true, SIGBUS},
      {"SIGABRT", [] { std::abort(); }, true, SIGABRT},
      {"SIGFPE", [] { ::raise(SIGFPE); }, true, SIGFPE},
      {"SIGILL", [] { ::raise(SIGILL); }, true, SIGILL},
      {"SIGTRAP", [] { ::raise(SIGTRAP); }, true, SIGTRAP},
      {"SIGUSR1", [] { ::raise(SIGUSR1); }, true, SIGUSR1},
      {"SIGUSR2", [] { ::raise(SIGUSR2); }, true, SIGUSR2},
      {"SIGALRM", [] { ::raise(SIGALRM); }, true, SIGALRM},
      {"SIGXCPU", [] { ::raise(SIGXCPU); }, true, SIGXCPU},
      {"SIGXFSZ", [] { ::raise(SIGXFSZ); }, true, SIGXFSZ},
      {"SIGPIPE from a write to a closed pipe", brokenPipe, true, SIGPIPE},
      {"SIGINT without a break flag", [] { ::raise(SIGINT); }, true, SIGINT},
      {"runError", [] { runError(216); }, false, 216},
      {"exit", [] { std::exit(3); }, false, 3},
  };
  constexpr std::string_view cutFrame = "\x1b[?2026h\x1b[3";
  for (const Case& c : cases) {
    if (c.signalled && ignoredHere(c.code)) {
      continue; // ignored from the start, it ends nothing (the test runner's choice)
    }
    Pty pty;
    const termios before = pty.settings();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      auto* host = new TerminalHost(pty.terminal(), pty.terminal());
      host->enterDisplay();
      [[maybe_unused]] const ssize_t n = ::write(pty.terminal(), cutFrame.data(), cutFrame.size());
      c.end();
      ::_exit(99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool crash = c.code == SIGSEGV || c.code == SIGBUS || c.code == SIGFPE;
    if (c.signalled && crash && sanitizerOwnsCrashes && WIFEXITED(status)) {
      // The previous handler runs: here the sanitizer's, which reports and exits.
      EXPECT_NE(WEXITSTATUS(status), 0) << c.name;
    } else if (c.signalled) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
      EXPECT_EQ(WTERMSIG(status), c.code) << c.name;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << c.name << " status " << status;
      EXPECT_EQ(WEXITSTATUS(status), c.code) << c.name;
    }
    EXPECT_TRUE(sameSettings(pty.settings(), before)) << c.name;
    const std::string out = pty.output();
    const size_t cut = out.find(cutFrame);
    ASSERT_NE(cut, std::string::npos) << c.name;
    EXPECT_EQ(out.find("\x18\x1b[?2026l", cut), cut + cutFrame.size())
        << c.name << ": the cut frame is not closed first";
    const size_t left = out.find("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos) << c.name;
    EXPECT_EQ(out.find("\x1b[?1049l", left + 1), std::string::npos) << c.name << ": restored twice";
  }
}

// Stopped from outside (SIGTSTP) the program gives the terminal back; continued, it
// takes it again and sees the size the terminal was given meanwhile (the resize
// signal went to whoever had the terminal then); ended by SIGTERM it gives it back
// once more.
TEST(TerminalHostTest, SuspendGivesTheTerminalBackAndContinueTakesIt) {
  Pty pty;
  const termios before = pty.settings();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0); // a group of its own with a parent outside: stop signals do stop it
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    auto* host = new TerminalHost(pty.terminal(), pty.terminal());
    host->enterDisplay();
    for (;;) {
      host->idleWait();
      host->pumpInput();
      if (host->pollResize()) {
        const std::string size = "[size " + std::to_string(host->videoState().columns) + "x" +
                                 std::to_string(host->videoState().rowsMinusOne + 1) + "]";
        [[maybe_unused]] const ssize_t n = ::write(pty.terminal(), size.data(), size.size());
      }
    }
  }
  std::string seen; // what came after the text waited for last
  auto waitFor = [&](std::string_view text) {
    for (int i = 0; i < 100 && seen.find(text) == std::string::npos; ++i) {
      seen += pty.output();
    }
    const size_t at = seen.find(text);
    seen.erase(0, at == std::string::npos ? seen.size() : at + text.size());
    return at != std::string::npos;
  };
  ASSERT_TRUE(waitFor("\x1b[?1049h"));
  ::kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  EXPECT_TRUE(waitFor("\x1b[?1049l"));
  pty.setSize(100, 30);
  ::kill(child, SIGCONT);
  EXPECT_TRUE(waitFor("\x1b[?1049h"));
  EXPECT_EQ(pty.settings().c_lflag & ICANON, 0u) << "raw again";
  EXPECT_TRUE(waitFor("[size 100x30]"));
  ::kill(child, SIGTERM);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

} // namespace
} // namespace qv::test
