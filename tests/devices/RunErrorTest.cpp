// The fatal-error exit: its code, its line on standard error, and the
// end-of-program steps it runs first.
#include "devices/RunError.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace qv {
namespace {

// Reaches its pure operation from the base constructor, before the derived part
// that provides it exists.
class Unfinished {
public:
  Unfinished() { start(); }
  virtual ~Unfinished() = default;
  virtual void provided() = 0;

private:
  void start() { provided(); }
};

class Finished final : public Unfinished {
public:
  void provided() override {}
};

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
} // namespace qv
