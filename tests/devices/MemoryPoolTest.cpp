#include <quillview/devices/MemoryPool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::test {
namespace {

// A heap whose top and end the test sets; allocations raise the top and tell the
// pool, as the run time's heap does.
class SimulatedHeap final : public HeapModel {
public:
  size_t top = 0;
  size_t end = 0;
  bool failedFatally = false;

  size_t heapTop() override { return top; }
  size_t heapEnd() override { return end; }
  void* allocate(size_t size) override {
    if (top + size > end) {
      if (heapFailure(size) == 0) {
        failedFatally = true;
      }
      return nullptr;
    }
    top += size;
    heapFailure(0); // the top rose
    return std::malloc(size);
  }
  void release(void* block, size_t size) override {
    top -= size;
    std::free(block);
  }
  // Grows the heap as a plain allocation would, for the cache's sake.
  void raiseTop(size_t bytes) {
    top += bytes;
    heapFailure(0);
  }
};

class MemoryPoolTest : public ::testing::Test {
protected:
  void SetUp() override {
    heap.top = 0x10000;
    heap.end = 0x40000;
    setHeapModel(&heap);
    maxCacheMemory = 4096; // the cases below count against a 64 KiB ceiling
    startMemory();
  }
  void TearDown() override {
    stopMemory();
    setHeapModel(nullptr);
    maxCacheMemory = 8192;
  }
  SimulatedHeap heap;
};

TEST_F(MemoryPoolTest, LowMemoryBelowTheReserve) {
  heap.top = heap.end - 255 * 16;
  EXPECT_TRUE(lowMemory());
  heap.top = heap.end - 256 * 16;
  EXPECT_FALSE(lowMemory());
  heap.top = heap.end - 256 * 16 + 1; // a part paragraph does not count
  EXPECT_TRUE(lowMemory());
}

TEST_F(MemoryPoolTest, AllocateOrNoneRefusesWhatLeavesMemoryLow) {
  heap.top = heap.end - 8192;
  EXPECT_EQ(allocateOrNone(4097), nullptr); // fits, but leaves 4095 bytes
  EXPECT_EQ(heap.top, heap.end - 8192);
  void* p = allocateOrNone(4096);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap.top, heap.end - 4096);
  freeMemory(p, 4096);
  // A request the heap cannot serve gives none, not the end of the program.
  EXPECT_EQ(allocateOrNone(1 << 20), nullptr);
  EXPECT_FALSE(heap.failedFatally);
  EXPECT_EQ(allocatingOrNone, 0);
  // Outside allocateOrNone a failure is fatal.
  EXPECT_EQ(heapFailure(16), 0);
}

TEST_F(MemoryPoolTest, CacheBlocksArePlacedDownFromTheHeapEnd) {
  void* ref = nullptr;
  newCache(&ref, 4000);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(cacheLow(), heap.end - 251 * 16);
  // The header: length in paragraphs, then the owner's number.
  const auto* header = static_cast<const uint8_t*>(ref) - CacheHeaderSize;
  EXPECT_EQ(header[0] | (header[1] << 8), 251);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ref) % 8, 0u);
  std::memset(ref, 0xAB, 4000);
  disposeCache(ref);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(cacheLow(), heap.end);
}

TEST_F(MemoryPoolTest, CacheRefusals) {
  void* a = nullptr;
  // 64 KiB in all: 4095 paragraphs of data and header fit, one more does not.
  newCache(&a, 4095 * 16 - CacheHeaderSize);
  ASSERT_NE(a, nullptr);
  void* b = nullptr;
  newCache(&b, 16 - CacheHeaderSize);
  EXPECT_NE(b, nullptr);
  void* c = nullptr;
  newCache(&c, 1);
  EXPECT_EQ(c, nullptr);
  stopMemory();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);

  // The new block must stay strictly above the heap top.
  heap.top = heap.end - 32;
  newCache(&a, 32 - CacheHeaderSize);
  EXPECT_EQ(a, nullptr);
  newCache(&a, 16 - CacheHeaderSize);
  EXPECT_NE(a, nullptr);
}

TEST_F(MemoryPoolTest, RaisedCeilingTakesLargerCaches) {
  maxCacheMemory = 65536; // 1 MiB
  void* big = nullptr;
  newCache(&big, 100000);
  ASSERT_NE(big, nullptr);
  std::memset(big, 1, 100000);
  void* tooLong = nullptr; // more paragraphs than the 16-bit length holds
  stopMemory();
  newCache(&tooLong, 0x10000 * 16);
  EXPECT_EQ(tooLong, nullptr);
}

TEST_F(MemoryPoolTest, ReleasingTheMiddleBlockMovesTheYoungestUp) {
  void* oldest = nullptr;
  void* middle = nullptr;
  void* youngest = nullptr;
  newCache(&oldest, 100);
  newCache(&middle, 200);
  newCache(&youngest, 50);
  std::memset(oldest, 'o', 100);
  std::memset(youngest, 'y', 50);
  void* const oldestBefore = oldest;
  auto* const youngestBefore = static_cast<uint8_t*>(youngest);
  disposeCache(static_cast<uint8_t*>(middle) + 17); // any address inside the data
  EXPECT_EQ(middle, nullptr);
  EXPECT_EQ(oldest, oldestBefore);
  const size_t middleLength = (200 + 21) / 16 * 16;
  EXPECT_EQ(static_cast<uint8_t*>(youngest), youngestBefore + middleLength);
  EXPECT_EQ(std::memcmp(youngest, std::string(50, 'y').data(), 50), 0);
  EXPECT_EQ(std::memcmp(oldest, std::string(100, 'o').data(), 100), 0);
  EXPECT_EQ(cacheLow(), heap.end - (112 + 64));

  // With none the oldest goes; the remaining block moves up into its place.
  disposeCache(nullptr);
  EXPECT_EQ(oldest, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(youngest), static_cast<uint8_t*>(oldestBefore) + (112 - 64));
  EXPECT_EQ(cacheLow(), heap.end - 64);
  EXPECT_EQ(std::memcmp(youngest, std::string(50, 'y').data(), 50), 0);
}

TEST_F(MemoryPoolTest, GrowingHeapReleasesTheOldestBlocksFirst) {
  void* refs[3] = {};
  for (void*& r : refs) {
    newCache(&r, 1000); // 63 paragraphs each
  }
  const size_t block = 63 * 16;
  heap.raiseTop(heap.end - heap.top - 3 * block + 1); // one byte into the oldest block
  EXPECT_EQ(refs[0], nullptr);
  EXPECT_NE(refs[1], nullptr);
  EXPECT_NE(refs[2], nullptr);
  EXPECT_GT(cacheLow(), heap.top);
  heap.raiseTop(block); // into the next one
  EXPECT_EQ(refs[1], nullptr);
  EXPECT_NE(refs[2], nullptr);
  EXPECT_GE(cacheLow(), heap.top);
}

TEST_F(MemoryPoolTest, FailingAllocationFirstReleasesTheCache) {
  void* ref = nullptr;
  newCache(&ref, 500);
  ASSERT_NE(ref, nullptr);
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  handler(); // what a failing allocation does before it retries
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(cacheLow(), heap.end);
  newCache(&ref, 500); // the cache comes back when asked again
  EXPECT_NE(ref, nullptr);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(HostHeapTest, BudgetIsTheHeapEnd) {
  setHeapModel(nullptr);
  const size_t saved = heapBudget;
  EXPECT_FALSE(lowMemory());
  heapBudget = heapModel().heapTop() + 100 * 16;
  EXPECT_TRUE(lowMemory());
  EXPECT_EQ(allocateOrNone(64), nullptr);
  heapBudget = saved;
  void* p = allocateOrNone(64);
  EXPECT_NE(p, nullptr);
  freeMemory(p, 64);
}

} // namespace
} // namespace qv::test
