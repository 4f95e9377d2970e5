// qvdemo's start-up and idle cost, measured on the real program in a pseudo
// terminal of 80x25: the time from exec to the first complete frame (the end of
// the first synchronized update that shows the status line), the peak resident
// memory, and the processor time used while idle for 10 seconds. Prints the
// figures; it checks nothing.
//
//   bench_startup [path/to/qvdemo] [runs]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PtyChild.h"

namespace {

using Clock = std::chrono::steady_clock;

using Child = qv::bench::PtyChild;

Child startInPty(const std::string& program, const std::string& folder) {
  return qv::bench::startInPty({program}, folder, 25, [] {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
  });
}

// Reads what the program writes for up to `ms` milliseconds, appending to `seen`;
// stops early when `until` appears after the status line's "F1". Answers whether it appeared.
bool drain(int fd, std::string& seen, int ms, const char* until = nullptr) {
  return qv::bench::readUntil(fd, seen, ms, [until](const std::string& s) {
    if (until == nullptr) {
      return false;
    }
    const size_t status = s.find("F1");
    return status != std::string::npos && s.find(until, status) != std::string::npos;
  });
}

long statusKilobytes(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
  }
  return -1;
}

double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  if (close == std::string::npos) {
    return -1;
  }
  // Fields after the command: state is field 3; utime and stime are 14 and 15.
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < all.size()) {
    size_t space = all.find(' ', at);
    fields.push_back(all.substr(at, space - at));
    if (space == std::string::npos) {
      break;
    }
    at = space + 1;
  }
  if (fields.size() < 13) {
    return -1;
  }
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

int stop(Child& c) {
  const char altX[] = "\x1bx";
  ssize_t ignored = write(c.master, altX, 2);
  (void)ignored;
  std::string rest;
  drain(c.master, rest, 500);
  int status = 0;
  if (waitpid(c.pid, &status, WNOHANG) == 0) {
    kill(c.pid, SIGTERM);
    waitpid(c.pid, &status, 0);
  }
  close(c.master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
  std::string program;
  if (argc > 1 && argv[1][0] != '\0') {
    program = argv[1];
  } else {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string me(self, n > 0 ? static_cast<size_t>(n) : 0);
    program = me.substr(0, me.rfind("/bench/")) + "/demo/qvdemo";
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  char folderTemplate[] = "/tmp/qvdemo-bench-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);

  std::vector<double> startMs;
  long peakKb = 0;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    Child c = startInPty(program, folder);
    std::string seen;
    const bool framed = drain(c.master, seen, 5000, "\x1b[?2026l");
    const auto t1 = Clock::now();
    if (!framed) {
      std::fprintf(stderr, "run %d: no complete frame within 5 s\n", i);
      stop(c);
      return 1;
    }
    startMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    drain(c.master, seen, 100);
    peakKb = std::max(peakKb, statusKilobytes(c.pid, "VmHWM:"));
    int code = stop(c);
    if (code != 0) {
      std::fprintf(stderr, "run %d: exit status %d\n", i, code);
    }
  }
  std::sort(startMs.begin(), startMs.end());

  // One more run left idle for 10 s (the clock ticks every second meanwhile).
  Child c = startInPty(program, folder);
  std::string seen;
  drain(c.master, seen, 5000, "\x1b[?2026l");
  drain(c.master, seen, 500);
  const double before = cpuSeconds(c.pid);
  seen.clear();
  drain(c.master, seen, 10000);
  const double after = cpuSeconds(c.pid);
  const size_t idleBytes = seen.size();
  stop(c);
  rmdir(folder.c_str());

  std::printf("qvdemo start-up in an 80x25 pseudo terminal, %d runs: %s\n", runs, program.c_str());
  std::printf("  exec to first complete frame: min %.2f ms, median %.2f ms, max %.2f ms\n",
              startMs.front(), startMs[startMs.size() / 2], startMs.back());
  std::printf("  peak resident memory (VmHWM): %ld KiB\n", peakKb);
  std::printf("  idle 10 s: %.3f s of processor time, %zu bytes written (the clock)\n",
              after - before, idleBytes);
  return 0;
}
