#include <quillview/devices/host/RunError.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qv {
namespace {

std::array<ExitStep, 16> exitSteps{};
int exitStepCount = 0;
std::atomic<bool> exitStepsRan{false};

void runExitStepsAtExit() { runExitSteps(); }

} // namespace

void addExitStep(ExitStep step) {
  static const bool registered = [] {
    std::atexit(runExitStepsAtExit);
    return true;
  }();
  (void)registered;
  if (exitStepCount < static_cast<int>(exitSteps.size())) {
    exitSteps[static_cast<size_t>(exitStepCount++)] = step;
  }
}

void runExitSteps() {
  if (exitStepsRan.exchange(true)) {
    return;
  }
  for (int i = exitStepCount - 1; i >= 0; --i) {
    exitSteps[static_cast<size_t>(i)]();
  }
}

void runError(int code) {
  runExitSteps();
  std::fprintf(stderr, "Runtime error %d\n", code);
  std::fflush(stderr);
  std::_Exit(code);
}

void haltProgram(int code) {
  runExitSteps();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

} // namespace qv

// The C++ run time calls this when an operation a class must provide is reached
// while only its abstract base exists (from a constructor or destructor): that is
// run-time error 211, with the terminal given back, not a bare abort.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the run time's own hook name.
extern "C" [[noreturn]] void __cxa_pure_virtual() { qv::runError(qv::AbstractCallError); }
