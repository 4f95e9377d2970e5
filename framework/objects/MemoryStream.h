// A stream over bytes in memory: for tests, for copying stored forms and for
// reading data that is already loaded. It behaves like a file stream (sticky
// status, zero-filled short reads) without any OS call. Its size is limited to
// what a 32-bit signed position can address.
#pragma once

#include <quillview/objects/Stream.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

class MemoryStream : public Stream {
public:
  MemoryStream() = default;
  explicit MemoryStream(std::span<const uint8_t> bytes);

  int32_t position() override;
  int32_t size() override;
  void read(void* buffer, size_t count) override;
  void seek(int32_t pos) override;
  void truncate() override;
  void write(const void* buffer, size_t count) override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

} // namespace qv
