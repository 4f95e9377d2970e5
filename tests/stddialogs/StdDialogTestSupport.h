// Support for the standard dialog tests: a real application on the headless
// host whose idle pass runs the test's step (so a test can answer a message
// box when it shows), temporary directory trees made on the real file system,
// and a guard that puts the current directory back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include "support/ScriptedApplication.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>
#include <quillview/stddialogs/StdDialogRegistration.h>

namespace qv::test {

class StdTestApplication : public ScriptedApplication {};

// A directory made for one test under the test run's scratch folder, removed
// (permissions restored first) when the test ends.
class TempTree {
public:
  TempTree() {
    const char* base = std::getenv("QV_TEST_TMP");
    std::filesystem::path root = base != nullptr && *base != 0 ? base : "/tmp";
    std::filesystem::create_directories(root);
    std::string pattern = (root / "stddlg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed under " << root;
    }
    // The dialogs show physical paths: resolve any link in the scratch folder.
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempTree() {
    std::error_code ignored;
    for (auto& p : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
      if (!p.is_symlink(ignored)) {
        ::chmod(p.path().c_str(), 0755);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

  void file(const std::string& rel, size_t size = 0) const {
    std::ofstream out(at(rel), std::ios::binary);
    out << std::string(size, 'x');
  }
  void dir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }
  void link(const std::string& rel, const std::string& target) const {
    std::filesystem::create_symlink(target, at(rel));
  }
  // Sets the modification time to the local time given.
  void touch(const std::string& rel, int year, int month, int day, int hour, int minute) const {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    const time_t when = ::mktime(&t);
    struct utimbuf times {
      when, when
    };
    ::utime(at(rel).c_str(), &times);
  }

private:
  std::string path_;
};

// Changes the current directory for one test and puts it back afterwards.
class DirectoryGuard {
public:
  explicit DirectoryGuard(const std::string& to) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~DirectoryGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }
  DirectoryGuard(const DirectoryGuard&) = delete;
  DirectoryGuard& operator=(const DirectoryGuard&) = delete;

private:
  std::filesystem::path saved_;
};

class StdDialogTest : public ::testing::Test {
protected:
  explicit StdDialogTest(uint8_t mode = 3)
      : session_(80, 25, DeviceSession::Start::LayerOnly, mode) {
    app = makeApplication<StdTestApplication>();
    registerStdDialogs();
  }
  ~StdDialogTest() override {
    EXPECT_EQ(app->starvedRuns, 0) << "a modal run ran out of scripted input";
    app->destroy();
  }

  HeadlessHost& host() { return session_.host(); }
  void type(const std::string& s) {
    for (char c : s) {
      host().pressKey(HeadlessHost::keyCodeOf(c));
    }
  }
  bool screenShows(const std::string& text) {
    for (const std::string& row : screenRows(host())) {
      if (row.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  // Runs `dialog` modally. Each time the run waits for input: a message box
  // showing is recorded in `boxes` and answered with Enter; otherwise the
  // dialog is left with Esc once the scripted keys are used up.
  uint16_t runDialog(View* dialog, std::vector<std::string>* boxes = nullptr,
                     const std::vector<std::string>& watch = {}) {
    app->atIdle = [this, boxes, watch] {
      for (const std::string& w : watch) {
        if (screenShows(w)) {
          if (boxes != nullptr) {
            boxes->push_back(w);
          }
          host().pressKey(KbEnter);
          return;
        }
      }
      host().pressKey(KbEsc);
    };
    const uint16_t result = theDesktop->execModal(dialog);
    app->atIdle = nullptr;
    return result;
  }

  StdTestApplication* app = nullptr;

private:
  DeviceSession session_;
};

} // namespace qv::test
