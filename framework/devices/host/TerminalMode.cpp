#include <quillview/devices/host/TerminalMode.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <quillview/devices/host/RunError.h>

namespace qv {

namespace {

// Everything a signal handler reads is prepared here before the terminal is taken.
struct Prepared {
  int inputFd = -1;
  int outputFd = -1;
  bool haveSettings = false;
  termios saved{};
  termios raw{};
};
Prepared prepared;

// The set-up and restore bytes, twice: `update` fills the copy no signal reads, then
// makes it the one in force, so a signal sees the old bytes or the new ones whole.
struct ModeBytes {
  char enter[256] = {};
  size_t enterLength = 0;
  char leave[256] = {};
  size_t leaveLength = 0;
};
ModeBytes modeBytes[2];
std::atomic<int> activeBytes{0};

std::atomic<int> takenFlag{0};
std::atomic<int> suspended{0};
std::atomic<int> resizePending{0};
std::atomic<int> redrawPending{0};
std::atomic<volatile uint8_t*> breakFlag{nullptr};
int wakePipe[2] = {-1, -1};
bool handlersInstalled = false;

// Every signal whose default action ends the process. These are taken whatever
// handler was there, which then runs behind ours (a sanitizer's reports a crash) ...
constexpr int takenSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT,  SIGSEGV, SIGBUS,
                                SIGABRT, SIGFPE, SIGILL,  SIGTRAP, SIGSYS};
// ... these only while they have their default action: a handler of the program's
// own means it deals with that signal itself.
constexpr int defaultOnlySignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGPIPE, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
struct sigaction previous[65];

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void wake() {
  if (wakePipe[1] >= 0) {
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &b, 1);
    errno = saved;
  }
}

// Async-signal-safe: write(), tcsetattr() and atomics only.
void restoreNow() {
  if (takenFlag.exchange(0) != 1) {
    return;
  }
  const int saved = errno;
  const ModeBytes& bytes = modeBytes[activeBytes.load()];
  writeAll(prepared.outputFd, bytes.leave, bytes.leaveLength);
  if (prepared.haveSettings) {
    ::tcsetattr(prepared.inputFd, TCSADRAIN, &prepared.saved);
  }
  errno = saved;
}

void retakeNow() {
  if (takenFlag.exchange(1) != 0) {
    return;
  }
  const int saved = errno;
  if (prepared.haveSettings) {
    ::tcsetattr(prepared.inputFd, TCSADRAIN, &prepared.raw);
  }
  const ModeBytes& bytes = modeBytes[activeBytes.load()];
  writeAll(prepared.outputFd, bytes.enter, bytes.enterLength);
  redrawPending.store(1);
  // A resize while stopped was signalled to whoever had the terminal, not to us.
  resizePending.store(1);
  wake();
  errno = saved;
}

void restoreStep() { restoreNow(); }

void onFatal(int sig) {
  if (sig == SIGINT) {
    if (volatile uint8_t* flag = breakFlag.load(); flag != nullptr) {
      *flag = 1;
      wake();
      return;
    }
  }
  restoreNow();
  // The previous action takes over: the signal, blocked while this handler runs,
  // is delivered again as soon as it returns.
  ::sigaction(sig, &previous[sig], nullptr);
  ::raise(sig);
}

void onStop(int) {
  const bool wasTaken = takenFlag.load() == 1;
  if (wasTaken) {
    restoreNow();
    suspended.store(1);
  }
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP); // stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  if (suspended.exchange(0) == 1) {
    retakeNow();
  }
}

void onContinue(int) {
  // Stopped by a signal that cannot be caught: whoever ran meanwhile may have changed
  // the terminal, so the modes go out again and everything is redrawn.
  if (takenFlag.load() == 1 && suspended.load() == 0) {
    const int saved = errno;
    if (prepared.haveSettings) {
      ::tcsetattr(prepared.inputFd, TCSADRAIN, &prepared.raw);
    }
    const ModeBytes& bytes = modeBytes[activeBytes.load()];
    writeAll(prepared.outputFd, bytes.enter, bytes.enterLength);
    redrawPending.store(1);
    resizePending.store(1);
    wake();
    errno = saved;
  }
}

void onResize(int) {
  resizePending.store(1);
  wake();
}

alignas(16) char alternateStack[64 * 1024];

enum class Found : uint8_t {
  Replace,     // take the signal whatever was there
  KeepIgnored, // a signal ignored at start stays ignored (SIGHUP under nohup)
  KeepHandled, // ... and one with a handler of the program's own keeps it
};

void install(int sig, void (*handler)(int), Found keep) {
  struct sigaction old {};
  ::sigaction(sig, nullptr, &old);
  const bool ignored = (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN;
  const bool handled =
      (old.sa_flags & SA_SIGINFO) != 0 || (old.sa_handler != SIG_IGN && old.sa_handler != SIG_DFL);
  if ((keep != Found::Replace && ignored) || (keep == Found::KeepHandled && handled)) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  ::sigaction(sig, &action, &previous[sig]);
}

void installHandlers() {
  if (handlersInstalled) {
    return;
  }
  handlersInstalled = true;
  if (::pipe(wakePipe) == 0) {
    for (const int fd : wakePipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  for (const int sig : takenSignals) {
    install(sig, onFatal, Found::KeepIgnored);
  }
  for (const int sig : defaultOnlySignals) {
    install(sig, onFatal, Found::KeepHandled);
  }
  install(SIGTSTP, onStop, Found::KeepIgnored);
  install(SIGCONT, onContinue, Found::Replace);
  install(SIGWINCH, onResize, Found::Replace);
  addExitStep(restoreStep);
  std::atexit(restoreStep);
}

void copyBytes(char* dest, size_t& length, std::string_view bytes) {
  length = std::min(bytes.size(), size_t{255});
  std::memcpy(dest, bytes.data(), length);
}

} // namespace

TerminalMode::TerminalMode(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
  termios settings{};
  isTerminal_ = ::isatty(inputFd) == 1 && ::tcgetattr(inputFd, &settings) == 0;
}

TerminalMode::~TerminalMode() { giveBack(); }

bool TerminalMode::taken() const { return qv::takenFlag.load() == 1; }

void TerminalMode::take(std::string_view enterBytes, std::string_view leaveBytes) {
  if (qv::takenFlag.load() == 1) {
    return;
  }
  installHandlers();
  // Signals see either the old preparation or the new one whole: none of them acts
  // while the terminal is not taken.
  prepared.inputFd = inputFd_;
  prepared.outputFd = outputFd_;
  prepared.haveSettings = isTerminal_ && ::tcgetattr(inputFd_, &prepared.saved) == 0;
  if (prepared.haveSettings) {
    termios raw = prepared.saved;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    prepared.raw = raw;
  }
  ModeBytes& bytes = modeBytes[activeBytes.load()];
  copyBytes(bytes.enter, bytes.enterLength, enterBytes);
  copyBytes(bytes.leave, bytes.leaveLength, leaveBytes);
  if (prepared.haveSettings) {
    ::tcsetattr(inputFd_, TCSADRAIN, &prepared.raw);
  }
  writeAll(outputFd_, bytes.enter, bytes.enterLength);
  takenFlag.store(1);
}

void TerminalMode::update(std::string_view enterBytes, std::string_view leaveBytes) {
  if (qv::takenFlag.load() != 1 || prepared.outputFd != outputFd_) {
    return;
  }
  const int next = 1 - activeBytes.load();
  copyBytes(modeBytes[next].enter, modeBytes[next].enterLength, enterBytes);
  copyBytes(modeBytes[next].leave, modeBytes[next].leaveLength, leaveBytes);
  activeBytes.store(next);
}

void TerminalMode::giveBack() {
  if (prepared.outputFd == outputFd_) {
    restoreNow();
  }
}

bool TerminalMode::resized() { return resizePending.exchange(0) == 1; }

bool TerminalMode::redrawNeeded() { return redrawPending.exchange(0) == 1; }

int TerminalMode::wakeDescriptor() { return wakePipe[0]; }

void TerminalMode::drainWake() {
  if (wakePipe[0] < 0) {
    return;
  }
  char buffer[64];
  while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

void TerminalMode::setBreakFlag(volatile uint8_t* flag) { breakFlag.store(flag); }

} // namespace qv
