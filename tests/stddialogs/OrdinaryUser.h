// Permission checks do not apply to root. Tests of unreadable directories and
// unwritable folders drop to an ordinary user for a scope when the run is
// root's, and take root back at its end. The effective ids alone change, so
// taking them back always works.
//
// The ordinary user must reach the test's files: a checkout in a private home
// folder (mode 0700) is out of its reach, so such tests build their fixtures
// under reachableScratchRoot() and check with reaches() before they rely on it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qv::test {

class OrdinaryUser {
public:
  static constexpr uid_t Nobody = 65534;

  OrdinaryUser() {
    if (::geteuid() == 0) {
      if (::setegid(Nobody) == 0) {
        switched_ = ::seteuid(Nobody) == 0;
        if (!switched_) {
          (void)::setegid(0);
        }
      }
    }
  }
  ~OrdinaryUser() {
    if (switched_) {
      (void)::seteuid(0);
      (void)::setegid(0);
    }
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  // Whether permission checks now apply.
  bool active() const { return ::geteuid() != 0; }
  // Whether the user now in effect may pass into folder `path` (every folder on
  // the way included).
  static bool reaches(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
  }

private:
  bool switched_ = false;
};

// Whether others may pass through `folder` and every folder above it.
inline bool othersMayPass(std::filesystem::path folder) {
  std::error_code error;
  folder = std::filesystem::absolute(folder, error);
  if (error) {
    return false;
  }
  for (;;) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
      return false;
    }
    if (folder == folder.root_path()) {
      return true;
    }
    folder = folder.parent_path();
  }
}

// Where fixtures an ordinary user must reach are made: the test run's scratch
// folder (QV_TEST_TMP) when others may pass into it, else the system's temporary
// folder, else /tmp; empty when none of them is passable.
inline std::filesystem::path reachableScratchRoot() {
  const char* scratch = std::getenv("QV_TEST_TMP");
  std::error_code error;
  for (std::filesystem::path candidate :
       {std::filesystem::path(scratch != nullptr ? scratch : ""),
        std::filesystem::temp_directory_path(error), std::filesystem::path("/tmp")}) {
    if (candidate.empty()) {
      continue;
    }
    std::filesystem::create_directories(candidate, error);
    if (othersMayPass(candidate)) {
      return candidate;
    }
  }
  return {};
}

// A folder of its own under reachableScratchRoot(), open to others (0755), that
// is removed with everything in it (permissions restored first) at the end of
// the scope. path() is empty when no passable folder could be made.
class ReachableFolder {
public:
  explicit ReachableFolder(const std::string& prefix) {
    const std::filesystem::path root = reachableScratchRoot();
    if (root.empty()) {
      return;
    }
    std::string pattern = (root / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr && ::chmod(pattern.c_str(), 0755) == 0) {
      // The dialogs show physical paths: any link on the way is resolved.
      std::error_code error;
      path_ = std::filesystem::canonical(pattern, error).string();
      if (error) {
        path_ = pattern;
      }
    }
  }
  ~ReachableFolder() {
    if (path_.empty()) {
      return;
    }
    std::error_code ignored;
    ::chmod(path_.c_str(), 0755);
    for (auto& p : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
      if (!p.is_symlink(ignored)) {
        ::chmod(p.path().c_str(), 0755);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ReachableFolder(const ReachableFolder&) = delete;
  ReachableFolder& operator=(const ReachableFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

private:
  std::string path_;
};

} // namespace qv::test
