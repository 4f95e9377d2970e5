// A FIFO for tests of code that must never wait on one. Should the code under
// test still sit in an open or a read of it after a while, the watchdog opens the
// writing end and closes it again: the wait ends with the end of the file, and the
// test fails on what it checks instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace qv::test {

class FifoWatchdog {
public:
  // Makes the FIFO at `path` (failing the test when it cannot) and starts watching.
  explicit FifoWatchdog(std::string path,
                        std::chrono::milliseconds patience = std::chrono::milliseconds(2000));
  // Stops watching and removes the FIFO.
  ~FifoWatchdog();
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Whether somebody was found waiting on the FIFO and had to be let go.
  bool releasedAWait() const { return released_; }

private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::thread watcher_;
};

} // namespace qv::test
