// A stream over a byte vector, with the same error behaviour as a file stream.
#include <quillview/objects/MemoryStream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace qv {

namespace {
constexpr size_t MaxMemoryStreamSize = std::numeric_limits<int32_t>::max();
}

MemoryStream::MemoryStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

int32_t MemoryStream::position() { return ok() ? static_cast<int32_t>(pos_) : -1; }

int32_t MemoryStream::size() { return ok() ? static_cast<int32_t>(bytes_.size()) : -1; }

void MemoryStream::read(void* buffer, size_t count) {
  if (!ok() || count > bytes_.size() || pos_ > bytes_.size() - count) {
    if (ok()) {
      error(StreamReadShort, 0);
    }
    std::memset(buffer, 0, count);
    return;
  }
  std::memcpy(buffer, bytes_.data() + pos_, count);
  pos_ += count;
}

void MemoryStream::seek(int32_t pos) {
  if (!ok()) {
    return;
  }
  if (pos < 0) {
    error(StreamAccessError, EINVAL);
    return;
  }
  pos_ = static_cast<size_t>(pos);
}

void MemoryStream::truncate() {
  // Like a file cut beyond its end, the stream then reaches to the position.
  if (ok()) {
    bytes_.resize(pos_);
  }
}

void MemoryStream::write(const void* buffer, size_t count) {
  if (!ok()) {
    return;
  }
  if (count > MaxMemoryStreamSize || pos_ > MaxMemoryStreamSize - count) {
    error(StreamAccessError, EFBIG);
    return;
  }
  if (pos_ + count > bytes_.size()) {
    bytes_.resize(pos_ + count);
  }
  if (count > 0) {
    std::memcpy(bytes_.data() + pos_, buffer, count);
  }
  pos_ += count;
}

} // namespace qv
