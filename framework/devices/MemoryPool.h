// The memory safety pool: a reserve test for newly made views, an allocation that
// answers none instead of ending the program, and a cache area of movable blocks
// carved downwards from the heap end that yields to the heap. Owners of cache
// blocks must re-read their reference before every use: a release elsewhere moves
// blocks and rewrites the owners' references.
//
// The arithmetic runs on a heap model (heap top and end, in bytes from the heap's
// start): the host's real heap by default (top = bytes in use, end = a budget), or
// any model a test installs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class HeapModel {
public:
  virtual ~HeapModel() = default;
  // Bytes from the heap's start to its top, the cache area not included.
  virtual size_t heapTop() = 0;
  // Bytes from the heap's start to its end.
  virtual size_t heapEnd() = 0;
  // `size` bytes from the heap, or none.
  virtual void* allocate(size_t size) = 0;
  virtual void release(void* block, size_t size) = 0;
};

// The heap model in use (the host's heap unless a test installed another).
HeapModel& heapModel();
// Installs `model`; none puts the host's heap back. Call only while no cache block exists.
void setHeapModel(HeapModel* model);

// The host heap's budget in bytes: its end. Large by default.
extern size_t heapBudget;

// Memory is low when fewer paragraphs (16 bytes) than this lie between top and end.
extern uint16_t lowMemoryReserve;
// The cache area's ceiling in paragraphs (8192 = 128 KiB, room for the caches
// of a 200x60 screen of 4-byte cells); may be raised. A raised
// ceiling takes effect when the cache area is next empty.
extern uint32_t maxCacheMemory;
// Set only while `allocateOrNone` runs.
extern uint16_t allocatingOrNone;

// Size of a cache block's header: the length in paragraphs (16 bits), two
// reserved bytes and the owner's reference (32 bits), so that the data is
// aligned for screen cells.
constexpr size_t CacheHeaderSize = 8;

// Installs the heap-failure hook and starts with an empty cache area.
void startMemory();
// Releases every cache block (each owner's reference becomes none).
void stopMemory();
bool lowMemory();
// `size` bytes, or none when the heap cannot give them or giving them leaves memory
// low. Give the block back with `freeMemory`.
void* allocateOrNone(size_t size);
void freeMemory(void* block, size_t size);
// `*ref` becomes the data of a new cache block of `size` bytes (8-byte aligned), or
// none when the cache area cannot hold it. The pool rewrites `*ref` whenever it moves
// or releases the block, so `ref` must stay valid until then.
void newCache(void** ref, size_t size);
// Releases the cache block holding `data`; with none or no match, the oldest block.
void disposeCache(void* data);
// Called whenever the heap top has risen: oldest cache blocks go until the cache
// area lies above the heap top again.
void heapTopMoved();
// The start of the lowest cache block, in heap bytes; the heap end when empty.
size_t cacheLow();
// Resizing the program's memory block has nothing to do on this host.
void setProgramTop(const void* address);

// What the heap-failure hook answers for a request of `size` bytes: size 0 reports
// that the top rose (cache blocks yield, answer 0). Otherwise 1 (give none) while
// `allocatingOrNone` is set, else 0 (fail: the program ends with a heap overflow).
int heapFailure(size_t size);

} // namespace qv
