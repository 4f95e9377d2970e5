// Streams over host files: `FileStream` makes one OS call per operation,
// `BufferedFileStream` turns many small reads and writes into one OS call per
// buffer. Both report every failure through `error` (errno values as info) and
// never let a failed read leave stale bytes in the caller's buffer.
#pragma once

#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/objects/Stream.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qv {

// Open modes: the high byte selects create or open, the low byte the access.
constexpr uint16_t CreateFile = 0x3C00;     // create or empty the file, read and write
constexpr uint16_t OpenForReading = 0x3D00; // an existing file, reading only
constexpr uint16_t OpenForWriting = 0x3D01; // an existing file, writing only
constexpr uint16_t OpenReadWrite = 0x3D02;  // an existing file, reading and writing
// A new file, read and write, that takes the name's place when the stream closes
// with no error; until then, and for good after any error, the old file stays whole.
constexpr uint16_t ReplaceFile = 0x3C01;

class FileStream : public Stream {
public:
  // Opens or creates `name` as `mode` says. Failure: StreamOpenError with errno (EINVAL
  // for an unknown mode) and no open file.
  FileStream(const std::string& name, uint16_t mode);

  // Opens `name` after a deferred construction (or in place of the file open now,
  // after a flush). Its errors reach an overriding `error`, which errors raised
  // inside a constructor cannot: C++ dispatches to the base class there.
  void open(const std::string& name, uint16_t mode);

  int32_t position() override;
  int32_t size() override;
  void read(void* buffer, size_t count) override;
  void seek(int32_t pos) override;
  void truncate() override;
  void write(const void* buffer, size_t count) override;

  // Whether a file is open (it is not after a failed open).
  bool isOpen() const { return file_.isOpen(); }
  // Writes what is pending and closes the file; a failing close (the last place a
  // write error can show) is reported as StreamAccessError with its errno. A
  // `ReplaceFile` stream with no error then syncs its file and puts it in the old
  // one's place (a failing step is reported the same way); one in error is dropped.
  void close();
  // Closes the file without writing what is pending; a `ReplaceFile` stream's new
  // file is removed and the old one stays. For a program that stops at an error.
  void abandon();
  // Closes the file as `close` does, so its errors reach `error`, then ends the stream.
  void destroy() override;

protected:
  // A stream with no file open yet, for a derived class that opens in its own
  // constructor body so that open errors reach its `error`.
  FileStream() = default;
  // Moves the OS position by `delta`; reports StreamAccessError on failure.
  void seekBy(int32_t delta);
  // One OS read of up to `count` bytes; answers the bytes read, -1 on failure
  // (reported as StreamAccessError).
  int64_t readSome(void* buffer, size_t count);

private:
  HostFile file_;
  std::unique_ptr<SafeFileWriter> replacement_; // a ReplaceFile stream's writer
};

class BufferedFileStream : public FileStream {
public:
  // Buffer size 0 reports StreamOpenError with info 0. The buffer is made even when
  // the file could not be opened.
  BufferedFileStream(const std::string& name, uint16_t mode, uint16_t bufferSize);
  ~BufferedFileStream() override;

  void destroy() override;
  void flush() override;
  int32_t position() override;
  int32_t size() override;
  void read(void* buffer, size_t count) override;
  void seek(int32_t pos) override;
  void truncate() override;
  void write(const void* buffer, size_t count) override;

  uint16_t bufferSize() const { return bufferSize_; }

protected:
  // A buffered stream with no file open yet (see FileStream::open).
  explicit BufferedFileStream(uint16_t bufferSize);

private:
  enum class Settle { BeforeWriting, BeforeReading, Complete };
  // Brings buffer and OS position in line for what comes next; answers whether the
  // stream is still ok.
  bool settle(Settle mode);
  void makeBuffer();

  std::unique_ptr<uint8_t[]> buffer_;
  uint16_t bufferSize_ = 0;
  uint16_t bufferPos_ = 0; // next byte to use in the buffer
  uint16_t bufferEnd_ = 0; // end of the read-ahead data
};

} // namespace qv
