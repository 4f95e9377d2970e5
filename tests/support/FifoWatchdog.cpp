#include "support/FifoWatchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

FifoWatchdog::FifoWatchdog(std::string path, std::chrono::milliseconds patience)
    : path_(std::move(path)) {
  ::unlink(path_.c_str());
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    ADD_FAILURE() << "cannot make the FIFO " << path_;
    return;
  }
  watcher_ = std::thread([this, patience] {
    const auto due = std::chrono::steady_clock::now() + patience;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::chrono::steady_clock::now() < due) {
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

FifoWatchdog::~FifoWatchdog() {
  stop_ = true;
  if (watcher_.joinable()) {
    watcher_.join();
  }
  ::unlink(path_.c_str());
}

} // namespace qv::test
