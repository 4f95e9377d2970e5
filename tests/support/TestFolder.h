// A folder of the running test's own: the tests of a program run side by side.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qv::test {

// QV_TEST_TMP (or /tmp) / PREFIX + the test's name, created.
inline std::string testFolder(const std::string& prefix) {
  const char* dir = std::getenv("QV_TEST_TMP");
  const std::string folder = std::string(dir != nullptr ? dir : "/tmp") + "/" + prefix +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  return folder;
}

} // namespace qv::test
