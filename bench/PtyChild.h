// A program started in a pseudo terminal of its own for the whole-program
// benchmarks: the benchmark holds the master side, reads what the program draws
// and types as a user would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv::bench {

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
};

// Runs `argv` (looked up on PATH) in `folder` on a new terminal of 80 x `rows`,
// after `environment` has set the child's environment. Ends the benchmark when no
// pseudo terminal can be had; the child ends with 126 when `folder` cannot be
// entered and 127 when the program cannot start.
template <class Environment>
PtyChild startInPty(const std::vector<std::string>& argv, const std::string& folder,
                    unsigned short rows, Environment environment) {
  PtyChild c;
  c.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (c.master < 0 || grantpt(c.master) != 0 || unlockpt(c.master) != 0) {
    std::perror("pty");
    std::exit(1);
  }
  const std::string slaveName = ptsname(c.master);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = rows;
  ioctl(c.master, TIOCSWINSZ, &size);
  c.pid = fork();
  if (c.pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) {
      close(slave);
    }
    close(c.master);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    environment();
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
      args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return c;
}

// Reads what the program writes for up to `ms` milliseconds, appending to
// `seen`; stops early once `done(seen)` holds and answers whether it did.
template <class Done> bool readUntil(int fd, std::string& seen, int ms, Done done) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) {
      continue;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      return false;
    }
    seen.append(buffer, static_cast<size_t>(n));
    if (done(seen)) {
      return true;
    }
  }
}

} // namespace qv::bench
