// A pseudo-terminal pair for terminal-host tests (the host gets the terminal side,
// the test plays the user and reads what the host wrote), and environment settings
// that last for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace qv::test {

class PseudoTerminal {
public:
  explicit PseudoTerminal(int columns = 80, int rows = 25) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal_, 0);
    setSize(columns, rows);
  }
  ~PseudoTerminal() {
    ::close(terminal_);
    ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int terminal() const { return terminal_; }
  int master() const { return master_; }
  void setSize(int columns, int rows) {
    winsize w{};
    w.ws_col = static_cast<unsigned short>(columns);
    w.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &w);
  }
  // Bytes as the user's terminal sends them; `type` also waits until they have crossed over.
  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void type(std::string_view bytes) {
    send(bytes);
    pollfd p{terminal_, POLLIN, 0};
    ::poll(&p, 1, 2000);
  }
  // What the host wrote since the last call.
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

// Sets (or, with nullptr, unsets) environment variables; the destructor puts them back.
class ScopedEnvironment {
public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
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

} // namespace qv::test
