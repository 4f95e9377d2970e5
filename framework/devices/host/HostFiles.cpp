// POSIX file services. Each call goes through `attempt`, which retries EINTR
// and gives critical errors to the hook before they fail.
#include <quillview/devices/host/HostFiles.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

CriticalErrorHook theCriticalErrorHook = nullptr;

// Runs `call` (answering -1 with errno set on failure) until it succeeds, fails with
// an ordinary error, or the hook declines a retry. Answers 0 or errno.
template <class Call> int attempt(Call call) {
  for (;;) {
    errno = 0;
    if (call() != -1) {
      return 0;
    }
    const int failure = errno != 0 ? errno : EIO;
    if (failure == EINTR) {
      continue;
    }
    if (!isCriticalError(failure) || theCriticalErrorHook == nullptr ||
        theCriticalErrorHook(failure) != 0) {
      return failure;
    }
  }
}

FileFaultHook theFileFaultHook = nullptr;

// `attempt` for a call of the writing side: the fault hook may fail it first.
template <class Call> int attemptWriting(FileCall kind, Call call) {
  return attempt([&]() -> long {
    if (theFileFaultHook != nullptr) {
      const int injected = theFileFaultHook(kind);
      if (injected != 0) {
        errno = injected;
        return -1;
      }
    }
    return static_cast<long>(call());
  });
}

// 0 when `fd` is a regular file; EISDIR for a directory, EINVAL for anything else.
int checkRegular(int fd) {
  struct stat info {};
  const int failure = attempt([&] { return ::fstat(fd, &info); });
  if (failure != 0) {
    return failure;
  }
  if (S_ISREG(info.st_mode)) {
    return 0;
  }
  return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

// Takes O_NONBLOCK off `fd` again: reads wait for the disk as they always do.
int restoreBlocking(int fd) {
  int status = -1;
  const int failure = attempt([&] { return status = ::fcntl(fd, F_GETFL); });
  if (failure != 0) {
    return failure;
  }
  return attempt([&] { return ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK); });
}

} // namespace

FileFaultHook setFileFaultHook(FileFaultHook hook) {
  const FileFaultHook before = theFileFaultHook;
  theFileFaultHook = hook;
  return before;
}

CriticalErrorHook setCriticalErrorHook(CriticalErrorHook hook) {
  const CriticalErrorHook before = theCriticalErrorHook;
  theCriticalErrorHook = hook;
  return before;
}

CriticalErrorHook criticalErrorHook() { return theCriticalErrorHook; }

bool isCriticalError(int errnoValue) {
  return errnoValue == EIO || errnoValue == EROFS || errnoValue == ENOMEDIUM || errnoValue == ENXIO;
}

HostFile::~HostFile() { close(); }

HostFile::HostFile(HostFile&& other) noexcept : descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    close();
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

int HostFile::open(const std::string& path, OpenMode mode) {
  close();
  int flags = O_CLOEXEC;
  switch (mode) {
  case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  case OpenMode::ReadOnly: flags |= O_RDONLY; break;
  case OpenMode::WriteOnly: flags |= O_WRONLY; break;
  case OpenMode::ReadWrite: flags |= O_RDWR; break;
  default: return EINVAL;
  }
  // A file opened for reading must be a regular file: a FIFO would wait in open
  // (and later in read) for a writer, a terminal device would hand over the
  // keyboard, and a directory reads nothing. Opened without blocking, so that
  // looking costs nothing, and checked on the descriptor itself, so that the
  // name cannot change in between.
  const bool reading = mode == OpenMode::ReadOnly;
  if (reading) {
    flags |= O_NONBLOCK;
  }
  int fd = -1;
  int failure = attempt([&] { return fd = ::open(path.c_str(), flags, 0666); });
  if (failure != 0) {
    return failure;
  }
  if (reading) {
    failure = checkRegular(fd);
    if (failure == 0) {
      failure = restoreBlocking(fd);
    }
    if (failure != 0) {
      ::close(fd);
      return failure;
    }
  }
  descriptor_ = fd;
  return 0;
}

int HostFile::close() {
  if (descriptor_ < 0) {
    return 0;
  }
  const int fd = descriptor_;
  descriptor_ = -1;
  const int injected = theFileFaultHook != nullptr ? theFileFaultHook(FileCall::Close) : 0;
  // close is not retried: after EINTR the descriptor is already gone on Linux.
  const int failure = ::close(fd) == 0 ? 0 : errno;
  return injected != 0 ? injected : failure;
}

int HostFile::read(void* buffer, size_t count, size_t& got) {
  got = 0;
  if (descriptor_ < 0) {
    return EBADF;
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (got < count) {
    ssize_t n = 0;
    const int failure =
        attempt([&] { return (n = ::read(descriptor_, bytes + got, count - got)) < 0 ? -1 : 0; });
    if (failure != 0) {
      return failure;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<size_t>(n);
  }
  return 0;
}

int HostFile::write(const void* buffer, size_t count, size_t& written) {
  written = 0;
  if (descriptor_ < 0) {
    return EBADF;
  }
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (written < count) {
    ssize_t n = 0;
    const int failure = attemptWriting(FileCall::Write, [&] {
      return (n = ::write(descriptor_, bytes + written, count - written)) < 0 ? -1 : 0;
    });
    if (failure != 0) {
      return failure;
    }
    if (n == 0) {
      break;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

int HostFile::seek(int64_t offset, int64_t& result) {
  result = -1;
  if (descriptor_ < 0) {
    return EBADF;
  }
  if (offset < 0) {
    return EINVAL;
  }
  off_t at = -1;
  const int failure =
      attempt([&] { return (at = ::lseek(descriptor_, offset, SEEK_SET)) < 0 ? -1 : 0; });
  if (failure == 0) {
    result = at;
  }
  return failure;
}

int HostFile::seekBy(int64_t delta, int64_t& result) {
  result = -1;
  if (descriptor_ < 0) {
    return EBADF;
  }
  off_t at = -1;
  const int failure =
      attempt([&] { return (at = ::lseek(descriptor_, delta, SEEK_CUR)) < 0 ? -1 : 0; });
  if (failure == 0) {
    result = at;
  }
  return failure;
}

int HostFile::position(int64_t& result) { return seekBy(0, result); }

int HostFile::size(int64_t& result) {
  result = -1;
  if (descriptor_ < 0) {
    return EBADF;
  }
  struct stat info {};
  const int failure = attempt([&] { return ::fstat(descriptor_, &info); });
  if (failure == 0) {
    result = info.st_size;
  }
  return failure;
}

int HostFile::truncate() {
  int64_t here = 0;
  const int failure = position(here);
  if (failure != 0) {
    return failure;
  }
  return attempt([&] { return ::ftruncate(descriptor_, here); });
}

int HostFile::createNew(const std::string& path, std::optional<unsigned> permissions) {
  close();
  const int flags = O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  const auto mode = static_cast<mode_t>(permissions.value_or(0666) & 07777);
  int fd = -1;
  const int failure =
      attemptWriting(FileCall::Create, [&] { return fd = ::open(path.c_str(), flags, mode); });
  if (failure != 0) {
    return failure;
  }
  descriptor_ = fd;
  // The umask may have taken bits away; giving them back cannot widen the file
  // beyond what it is meant to have.
  if (permissions.has_value() && ::fchmod(fd, mode) != 0) {
    const int chmodFailure = errno;
    close();
    ::unlink(path.c_str());
    return chmodFailure;
  }
  return 0;
}

int HostFile::openForOverwrite(const std::string& path) {
  close();
  // Opened without blocking: a FIFO nobody reads would wait in open for a reader
  // forever. It fails as a write to a pipe without a reader does, not as a device
  // that is missing (ENXIO, which asks the user to retry a disk).
  int fd = -1;
  int failure = attemptWriting(FileCall::Create, [&] {
    fd = ::open(path.c_str(), O_CLOEXEC | O_WRONLY | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 && errno == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
      errno = EPIPE;
    }
    return fd;
  });
  if (failure == 0) {
    failure = restoreBlocking(fd);
    if (failure != 0) {
      ::close(fd);
    }
  }
  if (failure != 0) {
    return failure;
  }
  descriptor_ = fd;
  return 0;
}

int HostFile::changeOwner(unsigned owner, unsigned group) {
  if (descriptor_ < 0) {
    return EBADF;
  }
  return ::fchown(descriptor_, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0
                                                                                          : errno;
}

int HostFile::sync() {
  if (descriptor_ < 0) {
    return EBADF;
  }
  return attemptWriting(FileCall::Sync, [&] { return ::fsync(descriptor_); });
}

int removeFile(const std::string& path) {
  return attemptWriting(FileCall::Remove, [&] { return ::unlink(path.c_str()); });
}

int renameFile(const std::string& from, const std::string& to) {
  return attemptWriting(FileCall::Rename, [&] { return std::rename(from.c_str(), to.c_str()); });
}

int syncDirectory(const std::string& path) {
  const std::string folder = path.empty() ? std::string(".") : path;
  int fd = -1;
  int failure =
      attempt([&] { return fd = ::open(folder.c_str(), O_CLOEXEC | O_RDONLY | O_DIRECTORY); });
  if (failure != 0) {
    return failure;
  }
  failure = attemptWriting(FileCall::Sync, [&] { return ::fsync(fd); });
  // Some file systems cannot sync a folder; that loses nothing the rename did.
  if (failure == EINVAL) {
    failure = 0;
  }
  ::close(fd);
  return failure;
}

bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

int statFile(const std::string& path, FileInfo& info) {
  struct stat raw {};
  const int failure = attempt([&] { return ::stat(path.c_str(), &raw); });
  if (failure != 0) {
    return failure;
  }
  info.size = raw.st_size;
  info.modifiedTime = raw.st_mtime;
  info.isDirectory = S_ISDIR(raw.st_mode);
  info.isRegular = S_ISREG(raw.st_mode);
  info.writable = (raw.st_mode & S_IWUSR) != 0;
  info.permissions = raw.st_mode & 07777;
  info.owner = raw.st_uid;
  info.group = raw.st_gid;
  return 0;
}

} // namespace qv
