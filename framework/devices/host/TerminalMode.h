// The process' one terminal, taken and given back: raw mode (no signals from the
// keyboard, no echo, no output processing), the set-up bytes the caller prepared,
// and the restore that runs on every way out — the normal end, the end-of-program
// steps, exit(), and every signal that ends the process: SIGTERM, SIGHUP, SIGQUIT,
// SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGINT (when no break
// flag is set), and SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGPIPE, SIGVTALRM,
// SIGPROF and the like while they have their default action (a signal ignored at
// start stays ignored). The restore bytes are prepared in advance and written with
// async-signal-safe calls, exactly once per take; then the signal goes on to its
// previous action, so a crash still dumps core and the exit status is the signal's.
// SIGTSTP gives the terminal back and stops; SIGCONT takes it again and asks for a
// full redraw and a size check. SIGWINCH is noted for the next size check. Never more
// than one take is in force in a process.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

class TerminalMode {
public:
  // `inputFd` is the terminal whose line settings are saved (when it is a terminal),
  // `outputFd` where the set-up and restore bytes go.
  TerminalMode(int inputFd, int outputFd);
  // Gives the terminal back when it is still taken.
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Whether the input is a terminal (otherwise no line settings are touched).
  bool isTerminal() const { return isTerminal_; }
  // Raw mode, then `enterBytes`; arms the restore with `leaveBytes` (at most 255 bytes
  // each). Does nothing while taken.
  void take(std::string_view enterBytes, std::string_view leaveBytes);
  // Writes the leave bytes and puts the saved line settings back. Does nothing when
  // not taken (a signal or an exit step may have done it already).
  void giveBack();
  // While taken: the bytes a resume writes and every way out writes from now on (a
  // mode switched on after the take). Nothing is written now.
  void update(std::string_view enterBytes, std::string_view leaveBytes);
  bool taken() const;

  // True once after the terminal changed size (SIGWINCH) or may have (taken back
  // after a stop).
  static bool resized();
  // True once after the terminal was taken back after a stop (SIGCONT): everything
  // must be drawn again.
  static bool redrawNeeded();
  // A descriptor that becomes readable when a signal above arrives, so an idle wait
  // wakes up; `drainWake` empties it. -1 before the first take.
  static int wakeDescriptor();
  static void drainWake();
  // While set, SIGINT from outside sets *flag to 1 instead of ending the program.
  static void setBreakFlag(volatile uint8_t* flag);

private:
  int inputFd_;
  int outputFd_;
  bool isTerminal_ = false;
};

} // namespace qv
