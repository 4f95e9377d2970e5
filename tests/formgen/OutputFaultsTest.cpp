// formgen's output under failure: every writing call on PARTS.QVF in turn fails
// or kills the program, and the file is the old one or the new one, whole.
#include "support/ProgramFaults.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

TEST(FormgenOutputFaults, EveryFailedOrKilledWriteLeavesTheOldFileOrTheNewWhole) {
  test::sweepProgramFaults(std::string(QV_BINARY_DIR) + "/formgen/formgen", "PARTS.QVF",
                           "Creating PARTS.QVF\n",
                           "^Creating PARTS.QVF\nStream error: -?[0-9]+ \\(-?[0-9]+\\)\n$");
}

} // namespace
} // namespace qv::test
