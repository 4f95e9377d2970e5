// Process services on POSIX: readlink, getenv, fork/exec/waitpid.
#include <quillview/devices/host/HostProcess.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <limits.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {

namespace {

// Ignores a signal for as long as it lives, then puts back what was there.
class IgnoredSignal {
public:
  explicit IgnoredSignal(int signo) : signo_(signo) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Records whether previous_ was really filled in; after a failed call the destructor leaves
    // the signal alone.
    saved_ = sigaction(signo_, &ignore, &previous_) == 0;
  }
  ~IgnoredSignal() {
    if (saved_) {
      sigaction(signo_, &previous_, nullptr);
    }
  }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
  int signo_;
  struct sigaction previous_ = {};
  bool saved_ = false;
};

} // namespace

std::string executablePath() {
  char buffer[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) {
    return {};
  }
  // readlink adds no terminating NUL, so the length comes from its result.
  return std::string(buffer, static_cast<size_t>(n));
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

int runChildProgram(const std::string& program) {
  if (program.empty()) {
    return -1;
  }
  // Ignored before the fork, so no interrupt can end this process while the child starts; every
  // return below restores both signals.
  IgnoredSignal interrupt(SIGINT);
  IgnoredSignal quit(SIGQUIT);
  // Everything the child needs is prepared before the fork: after it only
  // async-signal-safe calls are made.
  const char* argv[] = {program.c_str(), nullptr};
  // A close-on-exec pipe tells an exec failure from a child that ran and failed.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return -1;
  }
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (child == 0) {
    // Ignored signals stay ignored across exec, so the child takes the defaults back itself, and
    // unblocks all signals too.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGINT, &standard, nullptr);
    sigaction(SIGQUIT, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(report[0]);
    execvp(argv[0], const_cast<char* const*>(argv));
    int failure = errno;
    ssize_t ignored = write(report[1], &failure, sizeof failure);
    (void)ignored;
    // Unlike exit, this runs no atexit handlers and flushes no stdio buffers copied from the
    // parent.
    _exit(127);
  }
  // The read below sees end of file once no write end is open, so this copy must go first. A
  // successful exec closes the child's and gives got == 0; a failed one delivers its errno and
  // gives got > 0.
  close(report[1]);
  int failure = 0;
  ssize_t got;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  // Reaps the child even when exec failed, so no zombie is left behind.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  if (got > 0) {
    return -1;
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    // A child ended by SIGKILL (9) answers 137.
    return 128 + WTERMSIG(status);
  }
  return -1;
}

int processId() { return static_cast<int>(getpid()); }

void writeStandardOutput(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    // A write may take part of the text: 3 of 10 bytes leaves 7 for the next round.
    text.remove_prefix(static_cast<size_t>(n));
  }
}

} // namespace qv
