#include "support/FifoWatchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

FifoWatchdog::FifoWatchdog(std::string path, std::chrono::milliseconds patience, Waiting waiting)
    : path_(std::move(path)) {
  ::unlink(path_.c_str());
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    ADD_FAILURE() << "cannot make the FIFO " << path_;
    return;
  }
  watcher_ = std::thread([this, patience, waiting] {
    const auto due = std::chrono::steady_clock::now() + patience;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::chrono::steady_clock::now() < due) {
        continue;
      }
      if (waiting == Waiting::Writer) {
        // Held open to the end, so that a writer let go never meets a FIFO
        // without a reader; its bytes show that it had waited.
        if (reader_ < 0) {
          reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        drain();
        continue;
      }
      // Opening the writing end without blocking succeeds only while a reader has
      // the FIFO open.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        ::close(fd);
      }
    }
  });
}

bool FifoWatchdog::drain() {
  char chunk[4096];
  while (reader_ >= 0 && ::read(reader_, chunk, sizeof chunk) > 0) {
    released_ = true;
  }
  return released_;
}

bool FifoWatchdog::releasedAWait() { return drain(); }

FifoWatchdog::~FifoWatchdog() {
  stop_ = true;
  if (watcher_.joinable()) {
    watcher_.join();
  }
  if (reader_ >= 0) {
    ::close(reader_);
  }
  ::unlink(path_.c_str());
}

} // namespace qv::test
