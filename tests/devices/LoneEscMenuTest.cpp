// A real program on a pseudo terminal that answers the start-up questions as a
// terminal with the keyboard protocol: the protocol is switched on, and the Esc key
// it then sends (CSI 27 u) closes an open menu by itself, with no byte after it and
// no wait; Alt-X, sent the same way, ends the program, which pops the protocol.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {
namespace {

constexpr std::string_view kittyAnswers =
    "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?1036;0$y\x1b[?1039;0$y\x1b[?0u\x1b[?62;c";

struct Program {
  pid_t pid = -1;
  int master = -1;
  std::string seen;

  // Reads until `text` has appeared in what was read (bounded); false at the end of
  // the output or after the bound.
  bool waitFor(std::string_view text, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[4096];
    while (seen.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) {
        return false;
      }
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        continue;
      }
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) {
        return false;
      }
      seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Reads what comes until the program has been quiet for a while.
  void settle() {
    char buffer[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 150) <= 0) {
        return;
      }
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) {
        return;
      }
      seen.append(buffer, static_cast<size_t>(n));
    }
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST(LoneEscMenuTest, EscFromTheKeyboardProtocolClosesAMenuAtOnce) {
  const std::string program = QV_BINARY_DIR "/tools/qvhello/qvhello";
  if (::access(program.c_str(), X_OK) != 0) {
    GTEST_SKIP() << program << " was not built";
  }
  Program p;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  p.pid = ::forkpty(&p.master, nullptr, nullptr, &size);
  ASSERT_GE(p.pid, 0);
  if (p.pid == 0) {
    ::setenv("TERM", "xterm-kitty", 1);
    for (const char* name : {"QV_NO_MOUSE", "TMUX", "QV_LEGACY_KEYS", "NO_COLOR"}) {
      ::unsetenv(name);
    }
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(p.waitFor("\x1b[?u\x1b[c")) << "the questions";
  p.type(kittyAnswers);
  ASSERT_TRUE(p.waitFor("\x1b[>1u")) << "the keyboard protocol switched on";
  ASSERT_TRUE(p.waitFor("Exit")) << "the status line";
  p.settle();
  p.seen.clear();
  p.type("\x1b[<0;3;1M\x1b[<0;3;1m"); // a click on "File"
  ASSERT_TRUE(p.waitFor("Alt-X")) << "the menu opened";
  p.settle();
  p.seen.clear();
  p.type("\x1b[27u");
  // Closed: the desktop's pattern is drawn again where the menu box was.
  EXPECT_TRUE(p.waitFor("\xe2\x96\x91")) << testing::PrintToString(p.seen);
  p.settle();
  p.seen.clear();
  p.type("\x1b[120;3u");
  EXPECT_TRUE(p.waitFor("\x1b[?1049l"));
  EXPECT_NE(p.seen.find("\x1b[<u"), std::string::npos) << "the protocol popped";
  int status = 0;
  for (int i = 0; i < 100 && ::waitpid(p.pid, &status, WNOHANG) == 0; ++i) {
    ::usleep(20000);
  }
  if (::waitpid(p.pid, &status, WNOHANG) == 0) {
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, &status, 0);
    ADD_FAILURE() << "Alt-X did not end the program";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(p.master);
}

} // namespace
} // namespace qv::test
