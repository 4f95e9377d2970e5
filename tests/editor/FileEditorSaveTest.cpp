// The file editor's save and save as under failure: each writing call in turn
// fails or ends the process, and the file holds the old text or the new, whole;
// a read-only disk asks once; a folder that takes no new files still saves the
// file in place; the new file is never more open than the old one; leftovers of
// killed saves go, those of running ones stay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/EditorTestKit.h"
#include "stddialogs/OrdinaryUser.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/editor/BufferHeap.h>
#include <quillview/editor/FileEditor.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Saves a file editor's text while writing calls fail, or the process ends, and checks that the
// target holds the old text or the new one, never a mix. edited opens a file and types "new " at
// its start, and save runs a save or a save as. A FileFaults object brings its faults only within
// its scope, so the checks after it read the disk undisturbed. Two tests raise the number of the
// faulted call from 1 until a save gets through untouched, and so need not know how many calls
// there are. Others look at temporary files, modes and prompts.
unsigned modeOf(const fs::path& p) {
  struct stat info {};
  // A result of 0 stands for a file that is not there; the test of file modes relies on that to
  // wait for the temporary file.
  return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The temporary files of saves in `folder`.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".qvsave")) {
      names.push_back(name);
    }
  }
  return names;
}

class FileEditorSave : public EditorTest {
protected:
  FileEditorSave() {
    // Process number plus counter gives each test its own folder, even with several test runs at
    // once.
    static int folders = 0;
    const char* base = std::getenv("QV_TEST_TMP");
    // Short: the editor takes names of up to 79 characters.
    dir = fs::path(base != nullptr ? base : "/tmp") /
          ("save-" + std::to_string(::getpid()) + "-" + std::to_string(++folders));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The mode is set outright so the umask has no say: an ordinary user has to be able to enter
    // the folder, but not to write in it.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    registerViews();
    registerEditorTypes();
  }
  ~FileEditorSave() override {
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }

  // An editor on `p` with "new " typed at the start.
  FileEditor* edited(const fs::path& p) {
    auto* e = new FileEditor(Rect(0, 0, 40, 10), nullptr, nullptr, nullptr, p.string());
    root->addSubview(e);
    for (char c : std::string("new ")) {
      pressKey(host(), *e, {HeadlessHost::keyCodeOf(c)});
    }
    return e;
  }
  // Saves, or saves as `saveAsTo` when it is given.
  bool save(FileEditor& e, const fs::path& saveAsTo) {
    if (saveAsTo.empty()) {
      return e.save();
    }
    // PromptLog copies this name into the space the prompt hands over when the save as question
    // comes, and answers 10; an empty answer list would cancel.
    PromptLog::saveAsName = saveAsTo.string();
    PromptLog::answers = {10};
    return e.saveAs();
  }

  fs::path dir;
};

struct SaveCase {
  const char* name;
  bool saveAs;    // save as over another existing file
  int errnoValue; // of the failing call; EACCES makes a refused create write in place
};

const SaveCase SaveCases[] = {
    {"save, disk full", false, ENOSPC},
    {"save, refused", false, EACCES},
    {"save as, disk full", true, ENOSPC},
};

TEST_F(FileEditorSave, EveryFailingCallKeepsAWholeFileAndIsReported) {
  const fs::path file = dir / "A.TXT";
  const fs::path other = dir / "B.TXT";
  for (const SaveCase& c : SaveCases) {
    const fs::path target = c.saveAs ? other : file;
    const std::string before = c.saveAs ? "other text\n" : "old text\n";
    int failures = 0;
    // Round n fails the n-th writing call. The loop has no end condition of its own: it stops when
    // n is past the last call and nothing was hit.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.name) + ", failing writing call " + std::to_string(n));
      writeText(file, "old text\n");
      writeText(other, "other text\n");
      // With the old backups left in place, the check on A.BAK or B.BAK below could pass on a file
      // from an earlier round.
      fs::remove(dir / "A.BAK");
      fs::remove(dir / "B.BAK");
      FileEditor* e = edited(file);
      PromptLog::prompts.clear();
      bool saved = false;
      bool hit = false;
      {
        // The scope ends before the file is read back, so no fault reaches the checks; hit has to
        // be asked inside it.
        FileFaults faults(n, FileFaults::Action::Fail, c.errnoValue);
        saved = save(*e, c.saveAs ? other : fs::path());
        hit = faults.hit();
      }
      const std::string now = fileText(target);
      EXPECT_TRUE(now == before || now == "new old text\n") << now;
      EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
      // A save can succeed although a call failed, as when a refused create leads to writing in
      // place, so success and a hit are not opposites.
      if (saved) {
        EXPECT_EQ(now, "new old text\n");
        EXPECT_FALSE(e->content.modified);
        EXPECT_EQ(PromptLog::prompts,
                  c.saveAs ? std::vector<uint16_t>{SaveAsPrompt} : std::vector<uint16_t>{});
      } else {
        ++failures;
        EXPECT_TRUE(e->content.modified) << "the text is kept until a save succeeds";
        ASSERT_FALSE(PromptLog::prompts.empty());
        EXPECT_TRUE(PromptLog::prompts.back() == WriteErrorPrompt ||
                    PromptLog::prompts.back() == CreateErrorPrompt);
        EXPECT_EQ(PromptLog::names.back(), target.string());
      }
      qv::destroy(e);
      if (!hit) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(fileText(c.saveAs ? dir / "B.BAK" : dir / "A.BAK"), before);
        break;
      }
    }
    // The floor proves that faults really reached the save; EACCES has a lower one because a
    // refused create is survived by writing in place.
    EXPECT_GE(failures, c.errnoValue == EACCES ? 3 : 5) << c.name;
  }
}

TEST_F(FileEditorSave, AKilledSaveKeepsAWholeFileAndItsLeftoversGoWithTheNextSave) {
  const fs::path file = dir / "A.TXT";
  const fs::path other = dir / "B.TXT";
  bool leftBehind = false;
  for (bool saveAs : {false, true}) {
    const fs::path target = saveAs ? other : file;
    const std::string before = saveAs ? "other text\n" : "old text\n";
    int killed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(saveAs ? "save as" : "save") + ", killed at writing call " +
                   std::to_string(n));
      writeText(file, "old text\n");
      writeText(other, "other text\n");
      FileEditor* e = edited(file);
      // The child process ends at the n-th writing call, while the parent keeps its own editor and
      // goes on to check the disk; status 0 means n was past the last call.
      const int status = inChild([&] {
        FileFaults faults(n, FileFaults::Action::Exit);
        save(*e, saveAs ? other : fs::path());
      });
      qv::destroy(e);
      const std::string now = fileText(target);
      EXPECT_TRUE(now == before || now == "new old text\n") << now;
      if (status == 0) {
        EXPECT_EQ(now, "new old text\n");
        break;
      }
      ASSERT_EQ(status, FileFaults::ExitedAtFault);
      ++killed;
      // At least one kill has to leave a temporary file, or the empty folder at the end would
      // prove nothing.
      leftBehind = leftBehind || !leftovers(dir).empty();
    }
    EXPECT_GE(killed, 5);
    // The save that went through took the killed ones' files away.
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
  EXPECT_TRUE(leftBehind) << "no killed save left a file behind to clear";
}

TEST_F(FileEditorSave, OnlyTheLeftoversOfProcessesThatAreGoneAreRemoved) {
  const fs::path file = dir / "A.TXT";
  writeText(file, "old text\n");
  // A child that exits at once and is waited for gives the number of a process that is gone.
  // Without the wait it would stay a zombie and still hold its number.
  const pid_t gone = ::fork();
  if (gone == 0) {
    ::_exit(0);
  }
  ::waitpid(gone, nullptr, 0);
  // Temporary names carry the process number of the saver, which is how a save tells a dead one's
  // file from a running one's.
  const std::string stale = SafeFileWriter::temporaryNameFor(file.string(), gone);
  const std::string staleBackup = SafeFileWriter::temporaryNameFor((dir / "A.BAK").string(), gone);
  const std::string running = SafeFileWriter::temporaryNameFor(file.string(), 1); // init runs
  const std::string foreign = (dir / ".A.TXT.x1.qvsave").string();
  for (const std::string& name : {stale, staleBackup, running, foreign}) {
    writeText(name, "partial");
  }
  FileEditor* e = edited(file);
  ASSERT_TRUE(e->save());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(staleBackup));
  EXPECT_TRUE(fs::exists(running)) << "a save still running keeps its file";
  EXPECT_TRUE(fs::exists(foreign)) << "a name not of the saves' own form is left alone";
}

int criticalErrors = 0;
int countCritical(int) {
  ++criticalErrors;
  return 1; // cancel
}

TEST_F(FileEditorSave, AReadOnlyDiskAsksOnceForOneSave) {
  const fs::path file = dir / "A.TXT";
  writeText(file, "old text\n");
  FileEditor* e = edited(file);
  criticalErrors = 0;
  const CriticalErrorHook before = setCriticalErrorHook(countCritical);
  {
    FileFaults faults(0);
    FileFaults::failEverything(EROFS);
    sendCommand(*e, SaveCmd);
  }
  setCriticalErrorHook(before);
  // Several calls of one save could meet the error, but the cancel answer must hold for the whole
  // save.
  EXPECT_EQ(criticalErrors, 1);
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{CreateErrorPrompt});
  EXPECT_TRUE(e->content.modified);
  EXPECT_EQ(fileText(file), "old text\n");
}

TEST_F(FileEditorSave, TheNewFileIsNeverMoreOpenThanTheOld) {
  const fs::path file = dir / "secret.txt";
  writeText(file, "old text\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  FileEditor* e = edited(file);
  const fs::path temporary = SafeFileWriter::temporaryNameFor(file.string(), ::getpid());
  unsigned whileWritten = 0;
  {
    FileFaults faults(0);
    FileFaults::watcher = [&](FileCall call) {
      // This keeps the mode seen at the first write that finds the temporary file, so a mode
      // narrowed only afterwards would show up here.
      if (call == FileCall::Write && whileWritten == 0) {
        whileWritten = modeOf(temporary);
      }
    };
    ASSERT_TRUE(e->save());
  }
  EXPECT_EQ(whileWritten, 0600u) << "from its creation on";
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(dir / "secret.BAK"), 0600u) << "the backup copy too";
  EXPECT_EQ(fileText(file), "new old text\n");
}

// Root's writable file in a folder the user may not add to, or in a sticky folder
// (where only its owner may rename it): saved in place, still root's.
TEST_F(FileEditorSave, AFolderThatTakesNoNewFilesStillSavesTheFileInPlace) {
  struct Case {
    const char* name;
    fs::perms folder;
    bool backupMade;
  };
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  const Case cases[] = {
      {"read-only folder",
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
       false},
      {"sticky folder", fs::perms::all | fs::perms::sticky_bit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / (c.backupMade ? "sticky" : "locked");
    fs::create_directories(folder);
    fs::permissions(folder, readable);
    const fs::path file = folder / "f.txt";
    writeText(file, "old text\n");
    // Anyone may write the file, though root owns it, so only the folder stands in the way of
    // replacing it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read |
                              fs::perms::others_write);
    fs::permissions(folder, c.folder);
    {
      // For the length of this block the process acts as an ordinary user; the checks after it run
      // with the earlier rights again.
      OrdinaryUser user;
      if (!user.active()) {
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "no ordinary user to write as";
      }
      PromptLog::prompts.clear();
      FileEditor* e = edited(file);
      EXPECT_TRUE(e->save());
      EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{});
      EXPECT_FALSE(e->content.modified);
      qv::destroy(e);
    }
    EXPECT_EQ(fileText(file), "new old text\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Replacing the file by a rename would make it the ordinary user's, so an owner of 0 shows it
    // was written in place.
    EXPECT_EQ(info.st_uid, 0u) << "the file stays its owner's";
    EXPECT_EQ(info.st_mode & 0777, 0666u);
    // A sticky folder still takes new files, so the backup can be made; in the read-only one the
    // save goes on without it.
    EXPECT_EQ(fs::exists(folder / "f.BAK"), c.backupMade);
    if (c.backupMade) {
      EXPECT_EQ(fileText(folder / "f.BAK"), "old text\n");
    }
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    fs::permissions(folder, fs::perms::owner_all);
  }
}

} // namespace
} // namespace qv::test
