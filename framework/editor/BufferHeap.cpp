// The buffer heap. Each buffer is a block of the memory pool with a header in
// front of its data: the owner's reference and the data size.
#include <quillview/editor/BufferHeap.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/MemoryPool.h>

namespace qv {

uint32_t bufferHeapCapacity = 0x400000; // 64 MiB

namespace {

// The data starts this far into its block, so headerOf gets back to the header by subtracting the
// same amount.
constexpr size_t HeaderSize = 16;

struct Header {
  uint8_t** owner;
  uint32_t size;
};
static_assert(sizeof(Header) <= HeaderSize);

uint32_t used = 0;

Header* headerOf(uint8_t* data) { return reinterpret_cast<Header*>(data - HeaderSize); }

// Rounds the data up to whole paragraphs and adds the header: size 17 gives 16 + 32 = 48 bytes,
// the 3 paragraphs bufferParagraphs(17) counts. Allocation and release must both use this figure
// for the same size.
size_t blockBytes(uint32_t size) { return HeaderSize + (static_cast<size_t>(size) + 15) / 16 * 16; }

} // namespace

uint32_t bufferHeapUsed() { return used; }

bool newBuffer(uint8_t** owner) {
  *owner = nullptr;
  if (used + bufferParagraphs(0) > bufferHeapCapacity) {
    return false;
  }
  auto* block = static_cast<uint8_t*>(allocateOrNone(blockBytes(0)));
  if (block == nullptr) {
    return false;
  }
  *reinterpret_cast<Header*>(block) = Header{owner, 0};
  used += bufferParagraphs(0);
  *owner = block + HeaderSize;
  return true;
}

void disposeBuffer(uint8_t** owner) {
  if (*owner == nullptr) {
    return;
  }
  // The size has to be read before the block that holds it is freed.
  const uint32_t size = headerOf(*owner)->size;
  used -= bufferParagraphs(size);
  freeMemory(*owner - HeaderSize, blockBytes(size));
  *owner = nullptr;
}

bool setBufferSize(uint8_t** owner, uint32_t newSize) {
  if (*owner == nullptr) {
    return false;
  }
  const uint32_t oldSize = headerOf(*owner)->size;
  const uint32_t oldParagraphs = bufferParagraphs(oldSize);
  const uint32_t newParagraphs = bufferParagraphs(newSize);
  // Capacity is tested for growth alone, so shrinking still works when the capacity has been set
  // below what is in use. The sum is 64-bit so that it cannot wrap.
  if (newParagraphs > oldParagraphs &&
      uint64_t{used} + newParagraphs - oldParagraphs > bufferHeapCapacity) {
    return false;
  }
  // Sizes 17 and 30 both take 3 paragraphs, so such a change rewrites the header and the data
  // stays where it is.
  if (newParagraphs == oldParagraphs) {
    headerOf(*owner)->size = newSize;
    return true;
  }
  // Old and new block exist side by side until the copy is done; a failed allocation therefore
  // leaves the buffer and the count untouched.
  auto* block = static_cast<uint8_t*>(allocateOrNone(blockBytes(newSize)));
  if (block == nullptr) {
    return false;
  }
  *reinterpret_cast<Header*>(block) = Header{owner, newSize};
  std::memcpy(block + HeaderSize, *owner, std::min(oldSize, newSize));
  freeMemory(*owner - HeaderSize, blockBytes(oldSize));
  used = used - oldParagraphs + newParagraphs;
  *owner = block + HeaderSize;
  return true;
}

uint32_t bufferDataSize(const uint8_t* data) {
  return data == nullptr ? 0 : reinterpret_cast<const Header*>(data - HeaderSize)->size;
}

} // namespace qv
