// rezgen's output under failure: every writing call on QVRDEMO.REZ in turn fails
// or kills the program, and the file is the old one or the new one, whole.
#include "support/ProgramFaults.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

TEST(RezgenOutputFaults, EveryFailedOrKilledWriteLeavesTheOldFileOrTheNewWhole) {
  test::sweepProgramFaults(std::string(QV_BINARY_DIR) + "/rezgen/rezgen", "QVRDEMO.REZ", "",
                           "^Error in stream: Code = -?[0-9]+ Info = -?[0-9]+\n$");
}

} // namespace
} // namespace qv::test
