// Faults in the host's file services for one scope: the N-th call of the writing
// side (create, write, sync, close, rename, remove) fails with an errno, or ends
// the process there (for a test that runs the save in a forked child), or only
// lets a watcher look at the disk as each call is about to be made.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include <quillview/devices/host/HostFiles.h>

namespace qv::test {

class FileFaults {
public:
  enum class Action { Fail, Exit };
  // The status a child ended by `Action::Exit` exits with.
  static constexpr int ExitedAtFault = 77;

  // `at` 0 never acts: the calls are only counted (and watched).
  explicit FileFaults(int at, Action action = Action::Fail, int errnoValue = 28 /* ENOSPC */) {
    at_ = at;
    action_ = action;
    errno_ = errnoValue;
    calls_.clear();
    hit_ = false;
    previous_ = setFileFaultHook(&FileFaults::hook);
  }
  ~FileFaults() {
    setFileFaultHook(previous_);
    watcher = nullptr;
  }
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  // Every call made so far, in order.
  const std::vector<FileCall>& calls() const { return calls_; }
  // Whether the N-th call was reached (and failed, for Action::Fail).
  bool hit() const { return hit_; }
  // The call that was failed (or ended the process), once hit.
  FileCall failedCall() const { return failed_; }
  // Fails every call from now on with `errnoValue`.
  static void failEverything(int errnoValue) {
    at_ = -1;
    errno_ = errnoValue;
  }

  // Told of each call before it is made.
  static inline std::function<void(FileCall)> watcher;

private:
  static int hook(FileCall call) {
    calls_.push_back(call);
    if (watcher) {
      watcher(call);
    }
    const int n = static_cast<int>(calls_.size());
    if (at_ < 0 || (at_ > 0 && n == at_)) {
      if (!hit_) {
        failed_ = call;
      }
      hit_ = true;
      if (action_ == Action::Exit) {
        ::_exit(ExitedAtFault);
      }
      return errno_;
    }
    return 0;
  }

  static inline int at_ = 0;
  static inline Action action_ = Action::Fail;
  static inline int errno_ = 0;
  static inline std::vector<FileCall> calls_;
  static inline bool hit_ = false;
  static inline FileCall failed_ = FileCall::Create;
  FileFaultHook previous_ = nullptr;
};

// Runs `body` in a forked child and answers its exit status (-1 when a signal
// ended it); a body that returns exits with 0.
template <class Body> int inChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qv::test
