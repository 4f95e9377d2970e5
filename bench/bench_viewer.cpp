// The file viewer on a 100 MB file of 2,000,000 lines, against `less` on the
// same file in the same kind of pseudo terminal (80x25): the time from exec to
// the first screen of text, and from the key that goes to the end (Ctrl-PgDn;
// less: G) to the last line on the screen, both right after the first screen
// and once the program had a second to settle. Prints the medians and the
// ratios; it checks nothing.
//
//   bench_viewer [path/to/qvdemo] [runs]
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
#include <thread>
#include <vector>

#include "PtyChild.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Lines = 2000000;
constexpr int LineBytes = 50;
// Texts a program writes whole: both programs send only what changed, and a
// run of one character may go out as a repeat, so the lines hold no runs and
// the last line shares no column's character with the line above it.
constexpr const char* FirstScreenText = "line 21 of the log";
constexpr const char* LastLineText = "THE-LAST-LINE-OF-THE-LOG";

// Line `n` (1-based) of the file, LineBytes long with its line feed.
std::string lineOf(int n) {
  std::string line = n == Lines ? LastLineText : "line " + std::to_string(n) + " of the log";
  while (line.size() < LineBytes - 1) {
    line += line.size() % 2 == 0 ? '.' : ':';
  }
  line += '\n';
  return line;
}

using Child = qv::bench::PtyChild;

Child startInPty(const std::vector<std::string>& argv) {
  return qv::bench::startInPty(argv, "", 25, [] {
    setenv("TERM", "xterm-256color", 1);
    setenv("LESSHISTFILE", "-", 1);
    unsetenv("LESS");
    unsetenv("NO_COLOR");
  });
}

// Reads what the program writes until `until` appears (true) or `ms` pass.
bool waitFor(int fd, const char* until, int ms) {
  std::string seen;
  return qv::bench::readUntil(fd, seen, ms, [until](const std::string& s) {
    return until != nullptr && s.find(until) != std::string::npos;
  });
}

void finish(Child& c, const char* quit) {
  ssize_t ignored = write(c.master, quit, std::strlen(quit));
  (void)ignored;
  waitFor(c.master, nullptr, 300);
  int status = 0;
  if (waitpid(c.pid, &status, WNOHANG) == 0) {
    kill(c.pid, SIGTERM);
    waitpid(c.pid, &status, 0);
  }
  close(c.master);
}

double since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Figures {
  std::vector<double> first, endAtOnce, endSettled;
};

// One program: `runs` starts to the first screen and the end key at once, then as
// many with a second's pause before the key.
bool measure(const std::vector<std::string>& argv, const char* endKey, const char* quit, int runs,
             Figures& f) {
  const char* firstScreen = FirstScreenText;
  const char* last = LastLineText;
  for (int settled = 0; settled < 2; ++settled) {
    for (int i = 0; i < runs; ++i) {
      const auto t0 = Clock::now();
      Child c = startInPty(argv);
      if (!waitFor(c.master, firstScreen, 10000)) {
        std::fprintf(stderr, "%s: no first screen within 10 s\n", argv[0].c_str());
        finish(c, quit);
        return false;
      }
      if (settled == 0) {
        f.first.push_back(since(t0));
      } else {
        waitFor(c.master, nullptr, 1000);
      }
      const auto t1 = Clock::now();
      ssize_t ignored = write(c.master, endKey, std::strlen(endKey));
      (void)ignored;
      if (!waitFor(c.master, last, 10000)) {
        std::fprintf(stderr, "%s: no last line within 10 s\n", argv[0].c_str());
        finish(c, quit);
        return false;
      }
      (settled == 0 ? f.endAtOnce : f.endSettled).push_back(since(t1));
      finish(c, quit);
    }
  }
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  std::string program;
  if (argc > 1 && argv[1][0] != '\0') {
    program = argv[1];
  } else {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string me(self, n > 0 ? static_cast<size_t>(n) : 0);
    program = me.substr(0, me.rfind("/bench/")) + "/demo/qvdemo";
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  char folderTemplate[] = "/tmp/qvviewer-bench-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  const std::string file = folder + "/big.log";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
      std::perror(file.c_str());
      return 1;
    }
    for (int i = 1; i <= Lines; ++i) {
      const std::string line = lineOf(i);
      std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
  }

  Figures viewer;
  Figures less;
  // Ctrl-PgDn as xterm sends it; Alt-X quits.
  const bool ok = measure({program, file}, "\x1b[6;5~", "\x1bx", runs, viewer) &&
                  measure({"less", file}, "G", "q", runs, less);
  std::remove(file.c_str());
  rmdir(folder.c_str());
  if (!ok) {
    return 1;
  }
  std::printf("A %d MB file of %d lines in an 80x25 pseudo terminal, median of %d runs:\n",
              Lines * LineBytes / 1000000, Lines, runs);
  std::printf("  %-34s %10s %10s %8s\n", "", "qvdemo", "less", "ratio");
  const auto row = [](const char* what, const std::vector<double>& a,
                      const std::vector<double>& b) {
    const double x = median(a);
    const double y = median(b);
    std::printf("  %-34s %7.1f ms %7.1f ms %7.2fx\n", what, x, y, y > 0 ? x / y : 0);
  };
  row("exec to the first screen", viewer.first, less.first);
  row("to the last line, at once", viewer.endAtOnce, less.endAtOnce);
  row("to the last line, after 1 s", viewer.endSettled, less.endSettled);
  std::printf("  (ratio: qvdemo's time over less's; below 1 is faster)\n");
  return 0;
}
