// The keyboard and the terminal's answers, measured on the real programs in a
// pseudo terminal (80x25 for qvdemo, taller for qvkeys) that plays one of three terminals: one that
// answers the start-up questions as kitty does (the keyboard protocol), one that answers as xterm
// does (modifyOtherKeys), and one that stays silent. Prints, for each:
//  - qvdemo's start-up: exec to the first complete frame (the status line's last
//    command drawn); the answers are sent the moment the questions arrive;
//  - the lone-Esc delay in qvkeys: from writing the Esc key (CSI 27 u where the
//    keyboard protocol is on, a bare ESC elsewhere) to the frame that lists it.
// Give the programs of an older build to compare: it checks nothing.
//
//   bench_keyboard [path/to/qvdemo [path/to/qvkeys [runs]]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "PtyChild.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Profile {
  const char* name;
  const char* term;
  std::string_view answers; // sent when the device-attributes question arrives; empty: silent
  std::string_view esc;     // what the Esc key sends once the program has set the terminal up
};

const Profile profiles[] = {
    {"answers as kitty", "xterm-kitty",
     "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?1036;0$y\x1b[?1039;0$y\x1b[?0u\x1b[?62;c",
     "\x1b[27u"},
    {"answers as xterm", "xterm-256color",
     "\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y\x1b[?1036;2$y\x1b[?1039;2$y\x1b[?64;1;2;6;22c", "\x1b"},
    {"silent", "xterm-256color", "", "\x1b"},
};

struct Child {
  pid_t pid = -1;
  int master = -1;
  std::string seen;
  bool answered = false;
};

Child start(const std::string& program, const Profile& profile, const std::string& folder,
            unsigned short rows) {
  const qv::bench::PtyChild pty = qv::bench::startInPty({program}, folder, rows, [&profile] {
    setenv("TERM", profile.term, 1);
    unsetenv("NO_COLOR");
    unsetenv("TMUX");
    unsetenv("QV_LEGACY_KEYS");
  });
  Child c;
  c.pid = pty.pid;
  c.master = pty.master;
  return c;
}

// Reads for up to `ms` milliseconds, answering the questions as the profile does;
// stops early once `until` appears at or after `from` in what was read (after the
// status line's "F1" when `afterStatus`).
bool read(Child& c, const Profile& p, int ms, std::string_view until = {}, size_t from = 0,
          bool afterStatus = false) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  char buffer[65536];
  for (;;) {
    if (!until.empty()) {
      size_t at = from;
      if (afterStatus) {
        at = c.seen.find("F1", from);
      }
      if (at != std::string::npos && c.seen.find(until, at) != std::string::npos) {
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    pollfd fd{c.master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) {
      continue;
    }
    const ssize_t n = ::read(c.master, buffer, sizeof buffer);
    if (n <= 0) {
      return false;
    }
    c.seen.append(buffer, static_cast<size_t>(n));
    if (!c.answered && !p.answers.empty() && c.seen.find("\x1b[c") != std::string::npos) {
      c.answered = true;
      const ssize_t w = write(c.master, p.answers.data(), p.answers.size());
      (void)w;
    }
  }
}

// Reads until nothing has come for `quietMs` (at most `ms` in all).
void settle(Child& c, const Profile& p, int quietMs, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    const size_t before = c.seen.size();
    read(c, p, quietMs);
    if (c.seen.size() == before) {
      return;
    }
  }
}

void stop(Child& c) {
  kill(c.pid, SIGTERM);
  int status = 0;
  waitpid(c.pid, &status, 0);
  close(c.master);
}

struct Figures {
  double min, median, max;
};

Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

std::string sibling(const char* folder) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string me(self, n > 0 ? static_cast<size_t>(n) : 0);
  return me.substr(0, me.rfind("/bench/")) + folder;
}

} // namespace

int main(int argc, char** argv) {
  const std::string qvdemo = argc > 1 && argv[1][0] != 0 ? argv[1] : sibling("/demo/qvdemo");
  const std::string qvkeys =
      argc > 2 && argv[2][0] != 0 ? argv[2] : sibling("/tools/qvkeys/qvkeys");
  const int runs = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 100) : 20;
  char folderTemplate[] = "/tmp/qv-keyboard-bench-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  std::printf("pseudo terminal, %d runs each\n  %s\n  %s\n", runs, qvdemo.c_str(), qvkeys.c_str());
  for (const Profile& p : profiles) {
    std::vector<double> startMs;
    for (int i = -1; i < runs; ++i) { // the first start only warms the caches up
      const auto t0 = Clock::now();
      Child c = start(qvdemo, p, folder, 25);
      // The status line is the frame's last row; its last command ends the frame's one
      // write (whether or not it is wrapped in synchronized output: the answers may
      // have switched that off before the first flush).
      const bool framed = read(c, p, 5000, "Zoom", 0, true);
      const auto t1 = Clock::now();
      stop(c);
      if (!framed) {
        std::fprintf(stderr, "%s: no complete frame within 5 s\n", p.name);
        return 1;
      }
      if (i >= 0) {
        startMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
    }
    std::vector<double> escMs;
    // Rows enough that the list never scrolls: each Esc's line is drawn once, new.
    Child c = start(qvkeys, p, folder, static_cast<unsigned short>(8 + 4 * runs));
    read(c, p, 1500); // the answers taken, or the silent terminal given up on
    settle(c, p, 30, 1000);
    for (int i = 0; i < runs; ++i) {
      size_t from = c.seen.size();
      const auto t0 = Clock::now();
      // A program that asked nothing switched nothing on: its terminal sends a bare ESC.
      const std::string_view esc = c.answered ? p.esc : "\x1b";
      ssize_t w = write(c.master, esc.data(), esc.size());
      const bool shown = read(c, p, 2000, "011B", from);
      const auto t1 = Clock::now();
      if (!shown) {
        std::fprintf(stderr, "%s: Esc not shown within 2 s (run %d): %s\n", p.name, i,
                     c.seen.substr(from).c_str());
        stop(c);
        return 1;
      }
      escMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      from = c.seen.size();
      w = write(c.master, "x", 1); // so no two Esc keys come in a row (which ends qvkeys)
      (void)w;
      read(c, p, 2000, "2D78", from);
      settle(c, p, 30, 1000); // the rest of that frame, so the next Esc is timed alone
    }
    stop(c);
    const Figures s = figures(startMs);
    const Figures e = figures(escMs);
    std::printf("%s:\n  qvdemo exec to first complete frame: min %.2f ms, median %.2f ms, "
                "max %.2f ms\n  qvkeys lone Esc to its frame:        min %.2f ms, median %.2f "
                "ms, max %.2f ms\n",
                p.name, s.min, s.median, s.max, e.min, e.median, e.max);
  }
  rmdir(folder.c_str());
  return 0;
}
