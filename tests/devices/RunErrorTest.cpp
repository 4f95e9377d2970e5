// The fatal-error exit: its code, its line on standard error, and the
// end-of-program steps it runs first.
#include <quillview/devices/host/RunError.h>

#include <cstdio>
#include <gtest/gtest.h>

namespace qv::test {
namespace pure_call_test {

// Reaches its pure operation from the base constructor, before the derived part
// that provides it exists. The call goes through a pointer the optimiser cannot
// follow, as it would in a real program where the call sits in another unit. The
// classes are outside the anonymous namespace: there the optimiser would know
// every class of the hierarchy and call the one implementation directly.
class Unfinished;
Unfinished* volatile building = nullptr;
[[gnu::noinline]] void callProvided();

class Unfinished {
public:
  Unfinished() {
    building = this;
    callProvided();
  }
  virtual ~Unfinished() = default;
  virtual void provided() = 0;
};

void callProvided() { building->provided(); }

class Finished : public Unfinished {
public:
  void provided() override {}
};

} // namespace pure_call_test

namespace {
using pure_call_test::Finished;

void sayStepRan() { std::fputs("step ran\n", stderr); }

TEST(RunErrorDeathTest, APureOperationReachedAtRunTimeIsError211) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        addExitStep(sayStepRan);
        Finished f;
      },
      ::testing::ExitedWithCode(211), "step ran\n(.|\n)*Runtime error 211");
}

} // namespace
} // namespace qv::test
