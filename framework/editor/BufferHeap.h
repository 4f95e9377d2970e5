// The buffer heap: where file editors keep their buffers, which grow and shrink
// while the text changes. A buffer of n bytes counts (n + 15) / 16 + 1
// paragraphs of 16 bytes (one for its header) against the heap's capacity. A
// resized buffer may move; the heap then rewrites the owner's reference, so an
// owner must keep its reference where it registered it and re-read it after
// every resize (of its own buffer: the others never move on this host).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Capacity in paragraphs; 0 means no buffer can be had. 64 MiB by default: the
// setting that bounds how large a file the editors take.
extern uint32_t bufferHeapCapacity;

// Paragraphs in use.
uint32_t bufferHeapUsed();
// Paragraphs a buffer of `bytes` takes, its header included.
constexpr uint32_t bufferParagraphs(uint32_t bytes) {
  return static_cast<uint32_t>((uint64_t{bytes} + 15) / 16 + 1);
}

// Gives `*owner` a new buffer of 0 bytes; false (and *owner none) when the heap is full.
bool newBuffer(uint8_t** owner);
// Frees the buffer `*owner` refers to; *owner becomes none.
void disposeBuffer(uint8_t** owner);
// Resizes `*owner`'s buffer to newSize bytes, keeping the first min(old, new)
// bytes; false, buffer unchanged, when the heap cannot hold the new size.
bool setBufferSize(uint8_t** owner, uint32_t newSize);
// The data size of the buffer `data` (0 for none).
uint32_t bufferDataSize(const uint8_t* data);

} // namespace qv
