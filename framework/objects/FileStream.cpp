// File streams. The buffered stream keeps its buffer in one of three states
// (empty, read-ahead, pending output) and settles it before every change of
// direction, so the OS file position and the caller's position never drift.
#include <quillview/objects/FileStream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// Unbuffered operations go straight to the host file, and a derived stream puts one reusable
// buffer in front of them. Once the stream is in error, reads fill the caller's buffer with zeros,
// writes and seeks do nothing, and positions come back as -1. Two indexes tell the buffer's state:
// `bufferEnd_` above 0 means read-ahead, `bufferEnd_` 0 with `bufferPos_` above 0 means pending
// output. Buffered reads and writes call `settle` first, which writes pending output or seeks back
// over unread bytes.
int16_t errnoInfo(int failure) { return static_cast<int16_t>(failure); }

// Knows nothing of `ReplaceFile`, which `open` must handle before calling here. On false, `result`
// is left untouched.
bool modeFor(uint16_t mode, OpenMode& result) {
  switch (mode) {
  case CreateFile: result = OpenMode::Create; return true;
  case OpenForReading: result = OpenMode::ReadOnly; return true;
  case OpenForWriting: result = OpenMode::WriteOnly; return true;
  case OpenReadWrite: result = OpenMode::ReadWrite; return true;
  default: return false;
  }
}

} // namespace

FileStream::FileStream(const std::string& name, uint16_t mode) { open(name, mode); }

void FileStream::open(const std::string& name, uint16_t mode) {
  flush();
  // Must follow the flush, since `abandon` closes the old file without writing what is pending.
  abandon();
  if (mode == ReplaceFile) {
    replacement_ = std::make_unique<SafeFileWriter>(name);
    const int failure = replacement_->open(file_);
    if (failure != 0) {
      // A set `replacement_` makes `close` commit and `abandon` discard, so a failed open has to
      // clear it.
      replacement_.reset();
      error(StreamOpenError, errnoInfo(failure));
    }
    return;
  }
  OpenMode request{};
  if (!modeFor(mode, request)) {
    error(StreamOpenError, errnoInfo(EINVAL));
    return;
  }
  const int failure = file_.open(name, request);
  if (failure != 0) {
    error(StreamOpenError, errnoInfo(failure));
  }
}

void FileStream::close() {
  if (!file_.isOpen()) {
    return;
  }
  flush();
  if (replacement_ != nullptr) {
    // Moved into a local so that `replacement_` is already null while `commit` and `error` run,
    // and the writer is deleted on either return.
    const std::unique_ptr<SafeFileWriter> writer = std::move(replacement_);
    // Tested after the flush, so a failure in the last pending write also keeps the old file.
    if (!ok()) {
      writer->discard(file_);
      return;
    }
    const int failure = writer->commit(file_);
    if (failure != 0) {
      error(StreamAccessError, errnoInfo(failure));
    }
    return;
  }
  const int failure = file_.close();
  // After an earlier error a failing close is not reported on top of it.
  if (failure != 0 && ok()) {
    error(StreamAccessError, errnoInfo(failure));
  }
}

void FileStream::abandon() {
  if (replacement_ != nullptr) {
    const std::unique_ptr<SafeFileWriter> writer = std::move(replacement_);
    writer->discard(file_);
  }
  file_.close();
}

void FileStream::destroy() {
  close();
  Stream::destroy();
}

int32_t FileStream::position() {
  if (!ok()) {
    return -1;
  }
  int64_t at = 0;
  int failure = file_.position(at);
  // Positions are 32-bit: 2147483648 would turn negative in the cast below, so it is reported as
  // EOVERFLOW instead.
  if (failure == 0 && at > std::numeric_limits<int32_t>::max()) {
    failure = EOVERFLOW;
  }
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
    return -1;
  }
  return static_cast<int32_t>(at);
}

int32_t FileStream::size() {
  if (!ok()) {
    return -1;
  }
  int64_t bytes = 0;
  int failure = file_.size(bytes);
  if (failure == 0 && bytes > std::numeric_limits<int32_t>::max()) {
    failure = EOVERFLOW;
  }
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
    return -1;
  }
  return static_cast<int32_t>(bytes);
}

void FileStream::read(void* buffer, size_t count) {
  if (!ok()) {
    std::memset(buffer, 0, count);
    return;
  }
  size_t got = 0;
  const int failure = file_.read(buffer, count, got);
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
  } else if (got < count) {
    error(StreamReadShort, 0);
  } else {
    return;
  }
  // Reached on failure and on a short read alike. If 4 of 10 bytes arrived, all 10 are cleared, so
  // no partial data is left.
  std::memset(buffer, 0, count);
}

// Unlike `read`, a short count is no error here and 0 means the end of the file. The status is not
// tested, so the caller checks it first.
int64_t FileStream::readSome(void* buffer, size_t count) {
  size_t got = 0;
  const int failure = file_.read(buffer, count, got);
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
    return -1;
  }
  return static_cast<int64_t>(got);
}

void FileStream::seek(int32_t pos) {
  if (!ok()) {
    return;
  }
  int64_t at = 0;
  const int failure = file_.seek(pos, at);
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
  }
}

void FileStream::seekBy(int32_t delta) {
  if (!ok()) {
    return;
  }
  int64_t at = 0;
  const int failure = file_.seekBy(delta, at);
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
  }
}

void FileStream::truncate() {
  if (!ok()) {
    return;
  }
  const int failure = file_.truncate();
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
  }
}

void FileStream::write(const void* buffer, size_t count) {
  if (!ok()) {
    return;
  }
  size_t written = 0;
  const int failure = file_.write(buffer, count, written);
  if (failure != 0) {
    error(StreamAccessError, errnoInfo(failure));
  } else if (written < count) {
    error(StreamWriteShort, 0);
  }
}

BufferedFileStream::BufferedFileStream(uint16_t bufferSize) : bufferSize_(bufferSize) {
  makeBuffer();
}

BufferedFileStream::BufferedFileStream(const std::string& name, uint16_t mode, uint16_t bufferSize)
    : FileStream(name, mode), bufferSize_(bufferSize) {
  makeBuffer();
}

BufferedFileStream::~BufferedFileStream() {
  // Output still waiting when the stream is deleted without `destroy` is written,
  // not lost.
  if (ok() && buffer_ != nullptr) {
    // Has to happen here, because `buffer_` is already gone when the base destructor runs.
    settle(Settle::Complete);
  }
}

// With size 0 `buffer_` stays null, which `read`, `write` and the destructor test before using it.
void BufferedFileStream::makeBuffer() {
  if (bufferSize_ == 0) {
    error(StreamOpenError, 0);
  } else {
    buffer_ = std::make_unique<uint8_t[]>(bufferSize_);
  }
}

bool BufferedFileStream::settle(Settle mode) {
  if (mode != Settle::BeforeReading && bufferEnd_ > 0) {
    const int32_t unread = bufferEnd_ - bufferPos_;
    // Both indexes are cleared before the next test; otherwise `Complete` would take used
    // read-ahead for pending output and write it back.
    bufferPos_ = 0;
    bufferEnd_ = 0;
    if (unread > 0) {
      // The OS position is at the end of the read-ahead. With 512 bytes buffered and 100 used, it
      // moves back 412 to where the caller is.
      seekBy(-unread);
    }
  }
  if (mode != Settle::BeforeWriting && bufferEnd_ == 0 && bufferPos_ > 0) {
    const uint16_t pending = bufferPos_;
    // Cleared before the write, so bytes whose write fails are not sent again by a later `settle`.
    bufferPos_ = 0;
    FileStream::write(buffer_.get(), pending);
  }
  return ok();
}

void BufferedFileStream::read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  if (!ok() || buffer_ == nullptr || !settle(Settle::BeforeReading)) {
    std::memset(out, 0, count);
    return;
  }
  size_t done = 0;
  while (done < count) {
    if (bufferPos_ < bufferEnd_) {
      const size_t n = std::min<size_t>(bufferEnd_ - bufferPos_, count - done);
      std::memcpy(out + done, buffer_.get() + bufferPos_, n);
      bufferPos_ = static_cast<uint16_t>(bufferPos_ + n);
      done += n;
      continue;
    }
    // The read-ahead is used up, so the OS position equals the caller's and the buffer can be
    // dropped without a seek.
    bufferPos_ = 0;
    bufferEnd_ = 0;
    const int64_t got = readSome(buffer_.get(), bufferSize_);
    if (got <= 0) {
      if (got == 0) {
        error(StreamReadShort, 0);
      }
      // Clears the whole request, including bytes copied in earlier rounds.
      std::memset(out, 0, count);
      return;
    }
    bufferEnd_ = static_cast<uint16_t>(got);
  }
}

void BufferedFileStream::write(const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (!ok() || buffer_ == nullptr || !settle(Settle::BeforeWriting)) {
    return;
  }
  size_t done = 0;
  while (done < count) {
    // `BeforeReading` is the mode that writes pending output. A full buffer waits until more bytes
    // come: with size 512 and 500 pending, a write of 30 copies 12, writes 512, then buffers 18.
    if (bufferSize_ == bufferPos_ && !settle(Settle::BeforeReading)) {
      return;
    }
    const size_t n = std::min<size_t>(bufferSize_ - bufferPos_, count - done);
    std::memcpy(buffer_.get() + bufferPos_, in + done, n);
    bufferPos_ = static_cast<uint16_t>(bufferPos_ + n);
    done += n;
  }
}

int32_t BufferedFileStream::position() {
  const int32_t at = FileStream::position();
  if (at < 0) {
    return at;
  }
  // Read-ahead: OS position 512, end 512, next byte 100 gives 100. Pending output: OS position
  // 1000, end 0, 20 bytes waiting gives 1020.
  return at - bufferEnd_ + bufferPos_;
}

void BufferedFileStream::seek(int32_t pos) {
  const int32_t at = FileStream::position();
  if (at < 0) {
    return;
  }
  const int64_t d = static_cast<int64_t>(at) - pos;
  // A target inside the read-ahead only moves the index. With the OS position at 1024 and 512
  // bytes buffered, a seek to 600 gives `d` 424 and index 88. A target at the buffer's very end
  // (`d` 0) takes the full path below.
  if (bufferEnd_ > 0 && d > 0 && d < 65536 && d <= bufferEnd_) {
    bufferPos_ = static_cast<uint16_t>(bufferEnd_ - d);
    return;
  }
  // A seek to where pending output already ends changes nothing: keep buffering, so
  // that a writer which seeks to its own position (a resource file's put) still makes
  // one OS write per buffer.
  if (bufferEnd_ == 0 && bufferPos_ > 0 && static_cast<int64_t>(at) + bufferPos_ == pos) {
    return;
  }
  if (settle(Settle::Complete)) {
    FileStream::seek(pos);
  }
}

int32_t BufferedFileStream::size() {
  // Pending output may extend the file, so it is written before the size is asked.
  if (!ok() || !settle(Settle::Complete)) {
    return -1;
  }
  return FileStream::size();
}

void BufferedFileStream::truncate() {
  // The cut takes no position argument, so the OS position must first be brought to the caller's.
  if (ok() && settle(Settle::Complete)) {
    FileStream::truncate();
  }
}

// `open` and `close` reach this through the virtual call, so pending output goes out before the
// file is closed. In error nothing is written.
void BufferedFileStream::flush() {
  if (ok()) {
    settle(Settle::Complete);
  }
}

void BufferedFileStream::destroy() {
  flush();
  FileStream::destroy();
}

} // namespace qv
