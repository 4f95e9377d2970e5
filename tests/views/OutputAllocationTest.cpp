// The output path allocates nothing: writing rows through owners, siblings in
// front, shadows, a group's cache and the screen, mapping colours, the exposure
// test and the redraws all run on memory that already exists. This binary's
// operator new counts the allocations made while `counting` is on.
#include <cstdlib>
#include <new>

#include "views/ViewTestKit.h"

namespace {

bool counting = false;
int allocations = 0;

void* allocateOrNone(std::size_t n) noexcept {
  if (counting) {
    ++allocations;
  }
  return std::malloc(n != 0 ? n : 1);
}

void* allocate(std::size_t n) {
  if (void* p = allocateOrNone(n)) {
    return p;
  }
  throw std::bad_alloc();
}

} // namespace

// Every form that is released with free is replaced, the nothrow ones included.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocateOrNone(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocateOrNone(n); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace qv::test {
namespace {

using OutputAllocation = ViewTest;

TEST_F(OutputAllocation, WritingMappingAndRedrawingAllocateNothing) {
  // A buffered group with a view half outside it, behind a shadowed view, with
  // a plain view and the mouse pointer on the rows being written.
  auto* g = new Group(Rect(2, 1, 30, 10));
  auto* inner = new FillView(Rect(0, 0, 40, 9), '.');
  g->addSubview(inner);
  root->addSubview(g);
  auto* front = new FillView(Rect(10, 3, 20, 6), '#', 2);
  front->state |= Shadowed;
  root->addSubview(front);
  root->addSubview(new FillView(Rect(40, 0, 50, 4), 'p'));
  ASSERT_NE(g->cacheBuffer, nullptr);
  mousePositionNow = Point(12, 4);

  DrawBuffer row;
  row.putRepeated(0, 'x', 0x1E, 60);
  allocations = 0;
  counting = true;
  inner->writeCells(-3, 1, 60, 3, row.data());
  inner->writeRepeated(0, 4, 60, 2, row.data());
  inner->writeText(5, 7, "some text that runs past the group's right edge", 1);
  EXPECT_EQ(inner->mapColour(1), 0x17);
  EXPECT_EQ(inner->colourPair(0x0201), 0x2F17);
  EXPECT_TRUE(inner->isExposed());
  inner->refresh();
  front->moveOrigin(12, 5); // redraws what it and its shadow uncovered
  front->bringToFront();
  root->redrawSubviews();
  g->lockDrawing();
  inner->writeText(0, 0, "locked", 1);
  g->unlockDrawing();
  counting = false;
  EXPECT_EQ(allocations, 0);
  // The writes did reach the screen.
  expectScreen(host(), {"locked"}, Rect(2, 1, 8, 2));
}

} // namespace
} // namespace qv::test
