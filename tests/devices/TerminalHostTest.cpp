// The terminal host on a pseudo-terminal: the mode and the mouse from the
// environment, the size from the terminal, raw mode taken and given back exactly,
// input read and decoded, the resize signal, the break flag, and the restore on a
// fatal signal and on the fatal-error exit (in a child process).
#include "devices/host/TerminalHost.h"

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
#include <unistd.h>

#include "devices/Event.h"
#include "devices/RunError.h"
#include "devices/TextRule.h"
#include "devices/host/CodePage437.h"

namespace qv {
namespace {

// A pseudo-terminal pair: the host gets the terminal side, the test plays the user.
class Pty {
public:
  Pty(int columns = 80, int rows = 25) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal_, 0);
    setSize(columns, rows);
  }
  ~Pty() {
    ::close(terminal_);
    ::close(master_);
  }
  int terminal() const { return terminal_; }
  int master() const { return master_; }
  void setSize(int columns, int rows) {
    winsize w{};
    w.ws_col = static_cast<unsigned short>(columns);
    w.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &w);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{terminal_, POLLIN, 0};
    ::poll(&p, 1, 2000); // until the bytes have crossed over
  }
  // What the host wrote so far.
  std::string output() {
    std::string s;
    char buffer[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        return s;
      }
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        return s;
      }
      s.append(buffer, static_cast<size_t>(n));
    }
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(terminal_, &t);
    return t;
  }

private:
  int master_ = -1;
  int terminal_ = -1;
};

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Sets (or, with nullptr, unsets) environment variables for one test, then puts them back.
class Environment {
public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) {
        ::setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        ::unsetenv(it->name.c_str());
      }
    }
  }

private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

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
    for (const char* mode : {"\x1b[?1049l", "\x1b[?1002l", "\x1b[?1003l", "\x1b[?1006l",
                             "\x1b[?2004l", "\x1b[?25h", "\x1b[0 q"}) {
      EXPECT_NE(left.find(mode), std::string::npos) << mode + 1;
    }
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
constexpr bool sanitizerOwnsSegv = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizerOwnsSegv = true;
#else
constexpr bool sanitizerOwnsSegv = false;
#endif
#else
constexpr bool sanitizerOwnsSegv = false;
#endif

// In a child: take the terminal, then end by `how`. The parent sees the terminal as
// it was and the true end of the child.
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
      {"SIGSEGV", [] { ::raise(SIGSEGV); }, true, SIGSEGV},
      {"SIGABRT", [] { std::abort(); }, true, SIGABRT},
      {"SIGINT without a break flag", [] { ::raise(SIGINT); }, true, SIGINT},
      {"runError", [] { runError(216); }, false, 216},
      {"exit", [] { std::exit(3); }, false, 3},
  };
  for (const Case& c : cases) {
    Pty pty;
    const termios before = pty.settings();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      auto* host = new TerminalHost(pty.terminal(), pty.terminal());
      host->enterDisplay();
      c.end();
      ::_exit(99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (c.signalled && c.code == SIGSEGV && sanitizerOwnsSegv && WIFEXITED(status)) {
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
    const size_t left = out.find("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos) << c.name;
    EXPECT_EQ(out.find("\x1b[?1049l", left + 1), std::string::npos) << c.name << ": restored twice";
  }
}

// Stopped from outside (SIGTSTP) the program gives the terminal back; continued, it
// takes it again; ended by SIGTERM it gives it back once more.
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
      ::pause();
    }
  }
  auto waitFor = [&](std::string_view text) {
    std::string seen;
    for (int i = 0; i < 100 && seen.find(text) == std::string::npos; ++i) {
      seen += pty.output();
    }
    return seen.find(text) != std::string::npos;
  };
  ASSERT_TRUE(waitFor("\x1b[?1049h"));
  ::kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  EXPECT_TRUE(waitFor("\x1b[?1049l"));
  ::kill(child, SIGCONT);
  EXPECT_TRUE(waitFor("\x1b[?1049h"));
  EXPECT_EQ(pty.settings().c_lflag & ICANON, 0u) << "raw again";
  ::kill(child, SIGTERM);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

} // namespace
} // namespace qv
