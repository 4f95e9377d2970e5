// A FIFO for tests of code that must never wait on one. Should the code under
// test still sit in an open or a read of it after a while, the watchdog opens the
// writing end and closes it again: the wait ends with the end of the file, and the
// test fails on what it checks instead of hanging. Watching for writers, it opens
// the reading end instead and drains whatever comes until it is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace qv::test {

class FifoWatchdog {
public:
  // Makes the FIFO at `path` (failing the test when it cannot) and starts watching.
  enum class Waiting { Reader, Writer };
  explicit FifoWatchdog(std::string path,
                        std::chrono::milliseconds patience = std::chrono::milliseconds(2000),
                        Waiting waiting = Waiting::Reader);
  // Stops watching and removes the FIFO.
  ~FifoWatchdog();
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Whether somebody was found waiting on the FIFO and had to be let go.
  bool releasedAWait();

private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::atomic<int> reader_{-1}; // the reading end held open for a writer
  bool drain();
  std::thread watcher_;
};

} // namespace qv::test
