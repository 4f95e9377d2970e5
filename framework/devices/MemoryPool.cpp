#include <quillview/devices/MemoryPool.h>

#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <vector>

#include <quillview/devices/host/RunError.h>

namespace qv {

size_t heapBudget = size_t{1} << 30;
uint16_t lowMemoryReserve = 256;
uint32_t maxCacheMemory = 8192;
uint16_t allocatingOrNone = 0;

namespace {

constexpr size_t Paragraph = 16;

// The cache area's bytes. They are not heap bytes of the model: the area is the
// top `capacity` bytes below the heap end, and heap offset `o` lives at
// storage[capacity - (end - o)].
struct Arena {
  std::unique_ptr<uint8_t[]> storage;
  size_t capacity = 0;
  size_t used = 0; // bytes from cacheLow to the heap end
  // Owners' references by the 32-bit number in each block's header (number - 1).
  std::vector<void**> owners;
};
Arena arena;

// Set when the new-handler stood aside so that a nothrow allocation gives none.
bool handlerRemoved = false;
void newHandler();

class HostHeap final : public HeapModel {
public:
  size_t heapTop() override {
    const struct mallinfo2 info = mallinfo2();
    const size_t inUse = info.uordblks + info.hblkhd;
    return inUse > arena.capacity ? inUse - arena.capacity : 0;
  }
  size_t heapEnd() override { return heapBudget; }
  void* allocate(size_t size) override { return ::operator new(size, std::nothrow); }
  void release(void* block, size_t) override { ::operator delete(block); }
};

HostHeap hostHeap;
HeapModel* currentModel = &hostHeap;

uint8_t* blockAt(size_t depth) { return arena.storage.get() + (arena.capacity - depth); }

uint16_t blockParagraphs(const uint8_t* block) {
  return static_cast<uint16_t>(block[0] | (block[1] << 8));
}
uint32_t blockOwner(const uint8_t* block) {
  return static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8) |
         (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
}
void writeHeader(uint8_t* block, uint16_t paragraphs, uint32_t owner) {
  block[0] = static_cast<uint8_t>(paragraphs);
  block[1] = static_cast<uint8_t>(paragraphs >> 8);
  block[2] = 0;
  block[3] = 0;
  for (int i = 0; i < 4; ++i) {
    block[4 + i] = static_cast<uint8_t>(owner >> (8 * i));
  }
}

void** ownerRef(uint32_t owner) { return owner != 0 ? arena.owners[owner - 1] : nullptr; }

// A free slot of the owners' table (none is none), or a new one. The table's room is
// made before any block changes, so that releasing never allocates: the new-handler
// releases blocks in the middle of a failing allocation.
uint32_t takeOwnerNumber(void** ref) {
  for (size_t i = 0; i < arena.owners.size(); ++i) {
    if (arena.owners[i] == nullptr) {
      arena.owners[i] = ref;
      return static_cast<uint32_t>(i + 1);
    }
  }
  arena.owners.push_back(ref);
  return static_cast<uint32_t>(arena.owners.size());
}

void giveOwnerNumber(uint32_t owner) {
  if (owner != 0) {
    arena.owners[owner - 1] = nullptr;
  }
}

// Makes the storage as large as the ceiling; only while the area is empty.
bool ensureCapacity() {
  const size_t wanted = size_t{maxCacheMemory} * Paragraph;
  if (arena.capacity == wanted) {
    return true;
  }
  if (arena.used != 0) {
    return arena.capacity >= wanted;
  }
  arena.storage.reset();
  arena.capacity = 0;
  if (wanted != 0) {
    allocatingOrNone = 1;
    arena.storage.reset(new (std::nothrow) uint8_t[wanted]);
    allocatingOrNone = 0;
    if (handlerRemoved) {
      handlerRemoved = false;
      std::set_new_handler(newHandler);
    }
    if (!arena.storage) {
      return false;
    }
  }
  arena.capacity = wanted;
  arena.owners.clear();
  return true;
}

// Releases the block at `depth` (measured from the heap end to its start) and moves
// every younger block up by its length, fixing their owners' references.
void releaseBlockAt(size_t depth) {
  uint8_t* block = blockAt(depth);
  const size_t length = size_t{blockParagraphs(block)} * Paragraph;
  const uint32_t owner = blockOwner(block);
  if (void** ref = ownerRef(owner)) {
    *ref = nullptr;
  }
  giveOwnerNumber(owner);
  uint8_t* low = blockAt(arena.used);
  const size_t below = arena.used - depth;
  std::memmove(low + length, low, below);
  arena.used -= length;
  // Walk the moved blocks and point their owners at the data's new place.
  for (size_t d = arena.used; d > depth - length;) {
    uint8_t* moved = blockAt(d);
    if (void** ref = ownerRef(blockOwner(moved))) {
      *ref = moved + CacheHeaderSize;
    }
    d -= size_t{blockParagraphs(moved)} * Paragraph;
  }
}

// The oldest block is the highest: its start lies its own length below the end.
size_t oldestDepth() {
  size_t d = arena.used;
  for (;;) {
    const size_t length = size_t{blockParagraphs(blockAt(d))} * Paragraph;
    if (d == length) {
      return d;
    }
    d -= length;
  }
}

void newHandler() {
  // Cache blocks go first; their storage goes back to the heap.
  if (arena.used != 0 || arena.storage) {
    stopMemory();
    arena.storage.reset();
    arena.capacity = 0;
    return;
  }
  if (heapFailure(1) != 0) {
    // A nothrow allocation inside allocateOrNone: with no handler left the
    // allocation gives up and answers none.
    std::set_new_handler(nullptr);
    handlerRemoved = true;
    return;
  }
  runError(HeapOverflowError);
}

} // namespace

HeapModel& heapModel() { return *currentModel; }

void setHeapModel(HeapModel* model) {
  stopMemory();
  currentModel = model != nullptr ? model : &hostHeap;
}

void startMemory() {
  std::set_new_handler(newHandler);
  stopMemory();
  ensureCapacity();
}

void stopMemory() {
  while (arena.used != 0) {
    releaseBlockAt(arena.used);
  }
}

bool lowMemory() {
  HeapModel& heap = heapModel();
  const size_t top = heap.heapTop();
  const size_t end = heap.heapEnd();
  const size_t paragraphs = end > top ? (end - top) / Paragraph : 0;
  return paragraphs < lowMemoryReserve;
}

void* allocateOrNone(size_t size) {
  allocatingOrNone = 1;
  void* block = heapModel().allocate(size);
  allocatingOrNone = 0;
  if (handlerRemoved) {
    handlerRemoved = false;
    std::set_new_handler(newHandler);
  }
  if (block == nullptr) {
    return nullptr;
  }
  heapTopMoved();
  if (lowMemory()) {
    heapModel().release(block, size);
    return nullptr;
  }
  return block;
}

void freeMemory(void* block, size_t size) {
  if (block != nullptr) {
    heapModel().release(block, size);
  }
}

void newCache(void** ref, size_t size) {
  if (ref == nullptr) {
    return;
  }
  *ref = nullptr;
  heapTopMoved();
  // Room for one more owner first: this allocation may run the new-handler.
  arena.owners.reserve(arena.owners.size() + 1);
  if (arena.used == 0 && !ensureCapacity()) {
    return;
  }
  const size_t paragraphs = (size + CacheHeaderSize + Paragraph - 1) / Paragraph;
  if (paragraphs > 0xFFFF) {
    return;
  }
  HeapModel& heap = heapModel();
  const size_t end = heap.heapEnd();
  const size_t newUsed = arena.used + paragraphs * Paragraph;
  if (newUsed > end) {
    return; // would go below address 0
  }
  if (end - newUsed <= heap.heapTop()) {
    return; // must stay strictly above the heap top
  }
  if (newUsed > size_t{maxCacheMemory} * Paragraph || newUsed > arena.capacity) {
    return;
  }
  const uint32_t owner = takeOwnerNumber(ref);
  arena.used = newUsed;
  uint8_t* block = blockAt(arena.used);
  writeHeader(block, static_cast<uint16_t>(paragraphs), owner);
  *ref = block + CacheHeaderSize;
}

void disposeCache(void* data) {
  if (arena.used == 0) {
    return;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  size_t d = arena.used;
  for (;;) {
    uint8_t* block = blockAt(d);
    const size_t length = size_t{blockParagraphs(block)} * Paragraph;
    const bool holds = p != nullptr && p >= block + CacheHeaderSize && p < block + length;
    if (holds || d == length) {
      releaseBlockAt(d);
      return;
    }
    d -= length;
  }
}

void heapTopMoved() {
  HeapModel& heap = heapModel();
  while (arena.used != 0 && heap.heapEnd() - arena.used < heap.heapTop()) {
    releaseBlockAt(oldestDepth());
  }
}

size_t cacheLow() { return heapModel().heapEnd() - arena.used; }

void setProgramTop(const void* address) { (void)address; }

int heapFailure(size_t size) {
  if (size == 0) {
    heapTopMoved();
    return 0;
  }
  return allocatingOrNone != 0 ? 1 : 0;
}

} // namespace qv
