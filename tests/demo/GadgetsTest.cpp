// The clock and free-memory gadgets: what they show, and that they redraw only
// when their figure changed.
#include <gtest/gtest.h>

#include "Gadgets.h"
#include "ToolsTestKit.h"

namespace qv::test {
namespace {

template <class Base> class Counting : public Base {
public:
  using Base::Base;
  void draw() override {
    ++draws;
    Base::draw();
  }
  int draws = 0;
};

// A heap whose top the test sets; its end lies at 4 GiB, beyond the 32-bit figure.
class FakeHeap : public HeapModel {
public:
  size_t heapTop() override { return top; }
  size_t heapEnd() override { return size_t{1} << 32; }
  void* allocate(size_t size) override { return ::operator new(size, std::nothrow); }
  void release(void* block, size_t) override { ::operator delete(block); }
  size_t top = 4096;
};

// One heap for all tests: the application takes it before the fixture's members exist.
FakeHeap& freshHeap() {
  static FakeHeap heap;
  heap.top = 4096;
  return heap;
}

class GadgetsTest : public ToolTest {
protected:
  GadgetsTest() : ToolTest(&freshHeap()), heap(freshHeapInUse()) {}
  static FakeHeap& freshHeapInUse() { return static_cast<FakeHeap&>(heapModel()); }
  std::string row(int y, int x, int width) {
    return test::screenRows(host(), Rect(x, y, x + width, y + 1))[0];
  }
  // Sets the heap top so that `bytes` are free below the cache area.
  void leaveFree(size_t bytes) { heap.top = cacheLow() - bytes; }

  FakeHeap& heap;
};

TEST_F(GadgetsTest, ClockShowsNothingUntilItsFirstUpdateThenTicksOnceASecond) {
  auto* clock = new Counting<TimeView>(Rect(71, 0, 80, 1));
  app->addSubview(clock);
  EXPECT_EQ(row(0, 71, 9), "         ");

  clock->updateTime();
  EXPECT_EQ(row(0, 71, 9), "09:05:07 ");
  const int after = clock->draws;

  clock->updateTime(); // the same second
  EXPECT_EQ(clock->draws, after);

  LocalDateTime t = testNow();
  t.second = 8;
  host().setDateTime(t);
  clock->updateTime();
  EXPECT_EQ(row(0, 71, 9), "09:05:08 ");
  EXPECT_EQ(clock->draws, after + 1);

  // Back a whole minute later on the same second: still a new time.
  t.minute = 6;
  host().setDateTime(t);
  clock->updateTime();
  EXPECT_EQ(row(0, 71, 9), "09:06:08 ");

  t.hour = 23;
  t.minute = 59;
  t.second = 0;
  host().setDateTime(t);
  clock->updateTime();
  EXPECT_EQ(row(0, 71, 9), "23:59:00 ");
  const test::AttributeLegend legend = {{'c', clock->mapColour(2)}};
  test::expectAttributes(host(), {"ccccccccc"}, legend, Rect(71, 0, 80, 1));
}

TEST_F(GadgetsTest, FreeMemoryIsRightAlignedAndRedrawnOnlyWhenItChanges) {
  auto* memory = new Counting<FreeMemoryView>(Rect(70, 24, 79, 25));
  leaveFree(123456);
  app->addSubview(memory);
  EXPECT_EQ(row(24, 70, 9), "   123456");
  EXPECT_EQ(memory->freeShown, 123456);
  const int after = memory->draws;

  memory->update();
  EXPECT_EQ(memory->draws, after);

  leaveFree(98765432);
  memory->update();
  EXPECT_EQ(memory->draws, after + 1);
  EXPECT_EQ(row(24, 70, 9), " 98765432");

  // A figure wider than the view is not cut; the writer clips it at the view's edge.
  leaveFree(0x7FFFFFFF - 1);
  memory->update();
  EXPECT_EQ(memory->freeShown, 0x7FFFFFFE);
  EXPECT_EQ(row(24, 70, 9), "214748364");

  leaveFree(size_t{3} << 30); // more than the figure holds
  memory->update();
  EXPECT_EQ(memory->freeShown, 0x7FFFFFFF);

  heap.top = cacheLow() + 16; // the top above the cache area: nothing free
  memory->update();
  EXPECT_EQ(row(24, 70, 9), "        0");
}

} // namespace
} // namespace qv::test
