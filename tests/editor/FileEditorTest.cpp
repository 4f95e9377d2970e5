// The file editor on real temporary files: load, edit, save with the ".BAK"
// copy, save-as, the prompt on close, failing saves, files over the limit, and
// the edit window around it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/EditorTestKit.h"
#include "stddialogs/OrdinaryUser.h"
#include "support/FileBytes.h"
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/editor/BufferHeap.h>
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/FileEditor.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Drives FileEditor with made-up key presses and commands inside a directory made for each test,
// then compares the bytes on disk. Constructing an editor already loads its file, and
// validate(ValidityCheckCmd) tells afterwards whether that worked. Prompts are scripted through
// PromptLog: answers and saveAsName are set before the step that asks, and prompts collects what
// was asked, so a test clears it before checking a later step. bufferHeapCapacity and editorFlags
// are not tied to one editor, so a test that needs other values sets them before the step they
// affect.
class FileEditorTest : public EditorTest {
protected:
  // The process id and the test's name both go into the folder name, so test processes running
  // side by side do not share files.
  FileEditorTest() {
    const char* base = std::getenv("QV_TEST_TMP");
    dir = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
          ("editor-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run with the same process id may have left this folder behind; stale files
    // in it would upset the checks for missing files and backups.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Both registrations are needed by the tests that write a window or an editor to a stream and
    // read it back as an object.
    registerViews();
    registerEditorTypes();
  }
  ~FileEditorTest() override { fs::remove_all(dir); }

  // Builds an editor without scroll bars or indicator and hands it to root, so callers do not
  // destroy what they get back. A file that cannot be loaded still yields an editor; the failure
  // shows in validate.
  FileEditor* open(const fs::path& p) {
    auto* e = new FileEditor(Rect(0, 0, 40, 10), nullptr, nullptr, nullptr, p.string());
    root->addSubview(e);
    return e;
  }
  // Sends one key press per char and sets no code point, which suits the plain ASCII the tests
  // pass; typeCharacters is the one for anything else.
  void type(FileEditor& e, std::string_view text) {
    for (char c : text) {
      pressKey(host(), e, {HeadlessHost::keyCodeOf(c)});
    }
  }

  // Types characters as the terminal sends them: a cp437 character with its
  // byte and code point, any other as KbCodePoint.
  void typeCharacters(FileEditor& e, std::u32string_view text) {
    for (const char32_t cp : text) {
      Event ev;
      ev.what = KeyPress;
      // Negative when cp437 has no such character: é gives 0x82, € gives -1 and so travels as
      // KbCodePoint.
      const int b = text::cp437ByteOf(cp);
      ev.keyCode = b >= 0 ? HeadlessHost::keyCodeOf(static_cast<char>(b)) : KbCodePoint;
      // From 0x80 up the key code is the bare byte with a zero upper half, so é is sent as 0x0082
      // together with code point 0xE9.
      if (b >= 0x80) {
        ev.keyCode = static_cast<uint16_t>(b);
      }
      ev.codePoint = cp;
      e.onEvent(ev);
    }
  }

  fs::path dir;
};

TEST_F(FileEditorTest, EditAndSaveKeepsABackup) {
  const fs::path file = dir / "A.TXT";
  writeText(file, "line one\r\nline two\r\n");
  FileEditor* e = open(file);
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  EXPECT_EQ(e->fileName, file.string());
  // A new editor has its cursor at offset 0, so the X lands before "line one".
  type(*e, "X");
  pressKey(host(), *e, {KbDown});
  pressKey(host(), *e, {KbEnd});
  // Enter splits "line two" from its own CR LF, which ends up after "new"; that is why the saved
  // text ends in a line break nobody typed.
  pressKey(host(), *e, {KbEnter});
  type(*e, "new");
  EXPECT_TRUE(e->content.modified);
  sendCommand(*e, SaveCmd);
  EXPECT_TRUE(PromptLog::prompts.empty());
  EXPECT_FALSE(e->content.modified);
  EXPECT_EQ(fileText(file), "Xline one\r\nline two\r\nnew\r\n") << "CR LF kept, also for new lines";
  EXPECT_EQ(fileText(dir / "A.BAK"), "line one\r\nline two\r\n");
  // The temporary name depends only on the file's name and the process id, so the test can work
  // out where a leftover would lie.
  EXPECT_FALSE(fs::exists(SafeFileWriter::temporaryNameFor(file.string(), ::getpid())))
      << "no temporary file is left";
}

TEST_F(FileEditorTest, LineFeedFilesStayLineFeedAndBytesRoundTrip) {
  const fs::path file = dir / "notes";
  std::string odd = "first\nsecond\n";
  // The explicit length is needed because the first byte is NUL. It counts the eight bytes written
  // here plus the literal's closing NUL.
  odd += std::string("\0\xFF\xC3(\x1B[2J", 9);
  odd += std::string(3000, 'w') + "\n";
  writeText(file, odd);
  editorFlags &= static_cast<uint16_t>(~KeepBackup);
  FileEditor* e = open(file);
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  // Three line feeds make four lines, the last one empty: "first", "second", the long line with
  // the control bytes, and the end.
  EXPECT_EQ(e->content.limit.y, 4);
  pressKey(host(), *e, {KbEnd});
  pressKey(host(), *e, {KbEnter});
  type(*e, "in between");
  pressKey(host(), *e, {KbCtrlPgDn}); // draws the long line and the control bytes
  ASSERT_TRUE(e->save());
  // substr(6) drops "first\n", as the original line feed after "first" now follows "in between".
  EXPECT_EQ(fileText(file), "first\nin between\n" + odd.substr(6));
  EXPECT_FALSE(fs::exists(dir / "notes.BAK"));
}

TEST_F(FileEditorTest, TypedCharactersSaveAsUtf8AndCp437FilesKeepTheirBytes) {
  editorFlags &= static_cast<uint16_t>(~KeepBackup);
  const fs::path fresh = dir / "new.txt";
  FileEditor* e = open(fresh);
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  typeCharacters(*e, U"é€中😀");
  ASSERT_TRUE(e->save());
  // é was sent with the cp437 byte 0x82 as its key code but is saved as C3 A9: in a new file the
  // code point decides, not the byte.
  EXPECT_EQ(fileText(fresh), "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80");

  // An old cp437 file: é and ░ go in as their bytes, € (not in cp437) is
  // refused, and every other byte stays as it was.
  const fs::path old = dir / "OLD.TXT";
  const std::string original = "caf\x82\r\n\xB0\xB1\xB2 box\xC3\r\n";
  writeText(old, original);
  FileEditor* o = open(old);
  ASSERT_TRUE(o->validate(ValidityCheckCmd));
  // A lone 0x82 after "caf" is not valid UTF-8, so the file is taken as single-byte text and typed
  // characters must have a cp437 byte.
  EXPECT_FALSE(o->content.utf8Text);
  pressKey(host(), *o, {KbEnd});
  typeCharacters(*o, U"é€░");
  ASSERT_TRUE(o->save());
  // The second 0x82 is the typed é and 0xB0 the typed ░. The € leaves no trace, and the check
  // below shows that it raised no prompt either.
  EXPECT_EQ(fileText(old), "caf\x82\x82\xB0\r\n\xB0\xB1\xB2 box\xC3\r\n");
  EXPECT_TRUE(PromptLog::prompts.empty());
}

// Past 64 KB: a 3 MB file of mixed text opens, takes a line at its end and is
// saved byte for byte; its stored form, whose offsets are 16-bit, then keeps
// no selection instead of a wrong one.
TEST_F(FileEditorTest, LargeFilesOpenEditAndSaveByteExact) {
  editorFlags &= static_cast<uint16_t>(~KeepBackup);
  const fs::path file = dir / "big.txt";
  std::string original;
  // The size is tested before each line, so the text always ends with a whole line and slightly
  // exceeds 3,000,000 bytes.
  for (int i = 0; original.size() < 3'000'000; ++i) {
    original += "line " + std::to_string(i) + " café 中文 😀\tend\n";
  }
  writeText(file, original);
  auto* window = new EditWindow(Rect(0, 0, 40, 10), file.string(), 2);
  root->addSubview(window);
  FileEditor* e = window->editor;
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  EXPECT_EQ(e->content.textLength, original.size());
  const int lines = e->content.limit.y;
  pressKey(host(), *e, {KbCtrlPgDn});
  // The text ends in a line feed, so the last line is empty and the typed words start a line of
  // their own.
  EXPECT_EQ(e->content.cursorPosition.y, lines - 1);
  type(*e, "the end");
  pressKey(host(), *e, {KbEnter});
  EXPECT_EQ(e->content.limit.y, lines + 1);
  ASSERT_TRUE(e->save());
  EXPECT_EQ(fileText(file), original + "the end\n");

  MemoryStream s;
  s.writeObject(window);
  ASSERT_TRUE(s.ok());
  s.seek(0);
  auto* loaded = dynamic_cast<EditWindow*>(s.readObject());
  ASSERT_NE(loaded, nullptr);
  // The 8 extra bytes are "the end" and its line feed. The stored form carries the file's name
  // rather than its text, so this length comes from reading the saved file again.
  EXPECT_EQ(loaded->editor->content.textLength, original.size() + 8);
  EXPECT_EQ(loaded->editor->content.cursorOffset, 0u);
  // The loaded window was never added to root, so the test has to destroy it itself.
  loaded->destroy();
}

TEST_F(FileEditorTest, SavingThroughALinkWritesItsFileAndKeepsPermissions) {
  fs::create_directories(dir / "real");
  const fs::path target = dir / "real" / "script.sh";
  writeText(target, "echo old\n");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
  const fs::path link = dir / "run.sh";
  // The link's target is relative and is resolved from the folder the link lies in, so the save
  // has to find real/script.sh from there.
  fs::create_symlink(fs::path("real") / "script.sh", link);
  FileEditor* e = open(link);
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  type(*e, "#");
  ASSERT_TRUE(e->save());
  EXPECT_TRUE(PromptLog::prompts.empty());
  EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(fileText(target), "#echo old\n");
  EXPECT_EQ(fileText(dir / "real" / "script.BAK"), "echo old\n") << "backup beside its file";
  EXPECT_FALSE(fs::exists(dir / "run.BAK"));
  // The mask leaves only the read, write and execute bits. A save that replaced the file with a
  // fresh one of default permissions would lose the execute bit here.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
  EXPECT_EQ(e->fileName, link.string()) << "the editor keeps the name it was given";

  // A link planted at the temporary copy's name never leads the write away.
  const fs::path victim = dir / "victim.txt";
  writeText(victim, "untouched");
  const fs::path plain = dir / "plain.txt";
  writeText(plain, "p");
  // The link is in place before the save, at the very name the writer will use. Writing through it
  // would put "qp" into victim.txt.
  fs::create_symlink(victim, SafeFileWriter::temporaryNameFor(plain.string(), ::getpid()));
  FileEditor* f = open(plain);
  type(*f, "q");
  ASSERT_TRUE(f->save());
  EXPECT_EQ(fileText(plain), "qp");
  EXPECT_EQ(fileText(victim), "untouched");
}

TEST_F(FileEditorTest, MissingFileIsNewAndBufferGrowsInSteps) {
  const fs::path file = dir / "new.txt";
  FileEditor* e = open(file);
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  EXPECT_EQ(e->content.textLength, 0);
  writeText(dir / "five.txt", std::string(5000, 'a'));
  FileEditor* five = open(dir / "five.txt");
  // The buffer comes in steps of 4096 bytes: 5000 bytes need two steps, 8192.
  EXPECT_EQ(five->content.bufferSize, 8192);
  pressKey(host(), *five, {KbCtrlPgDn});
  // 3193 bytes bring the text to 8193, one more than the buffer holds, which forces a third step
  // to 12288.
  const std::string more(8192 - 5000 + 1, 'b');
  five->content.insertText(more, false);
  EXPECT_EQ(five->content.bufferSize, 12288);
  EXPECT_EQ(five->content.text(), std::string(5000, 'a') + more);
  // Deleting most of it shrinks the buffer again once the cursor moves.
  five->content.setSelection(0, 8000, false);
  five->content.deleteSelection();
  // The deletion takes all 5000 a's and 3000 of the 3193 b's. The 193 left fit one step, and the
  // buffer is down to 4096 after this move.
  five->content.moveCursor(five->content.textLength, 0);
  EXPECT_EQ(five->content.bufferSize, 4096);
  EXPECT_EQ(five->content.text(), std::string(193, 'b'));
  ASSERT_TRUE(e->save());
  EXPECT_EQ(fileText(file), "");
  EXPECT_FALSE(fs::exists(dir / "new.BAK")) << "nothing to back up";
}

TEST_F(FileEditorTest, SaveAsUntitledAsksForAName) {
  auto* window = new EditWindow(Rect(0, 0, 40, 12), "", 1);
  root->addSubview(window);
  FileEditor* e = window->editor;
  EXPECT_EQ(window->titleText(80), "Untitled");
  type(*e, "hello");
  // Cancelled: nothing written.
  sendCommand(*e, SaveCmd);
  // An editor without a name turns a plain save into save-as. No answer was queued, which counts
  // as a cancel, so the name stays empty.
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{SaveAsPrompt});
  EXPECT_TRUE(e->fileName.empty());
  PromptLog::prompts.clear();
  // The folder "sub" is never created, so "sub/.." has to be dropped from the name as text,
  // without asking the file system.
  PromptLog::saveAsName = (dir / "sub" / ".." / "saved.txt").string();
  // With this answer the save-as goes ahead under saveAsName.
  PromptLog::answers = {10};
  sendCommand(*e, SaveAsCmd);
  EXPECT_EQ(e->fileName, (dir / "saved.txt").string()) << "the full path form";
  EXPECT_EQ(window->titleText(80), (dir / "saved.txt").string());
  EXPECT_EQ(fileText(dir / "saved.txt"), "hello");
  EXPECT_FALSE(e->content.modified);
}

TEST_F(FileEditorTest, NamesTakeTheirFullPathForm) {
  const std::string here = fs::current_path().string();
  // A relative name is taken from the current folder, while "." and ".." parts are folded away
  // even where the folders do not exist.
  EXPECT_EQ(fullFileName("notes.txt"), here + "/notes.txt");
  EXPECT_EQ(fullFileName("/a/./b/../c.txt"), "/a/c.txt");
  EXPECT_EQ(fullFileName("/" + std::string(200, 'n')).size(), 201u) << "long names stay whole";
  EXPECT_EQ(backupFileName("/d/A.TXT"), "/d/A.BAK");
  // Only a dot in the last part of the path counts, so the one in "d.x" is left alone and ".BAK"
  // is appended.
  EXPECT_EQ(backupFileName("/d.x/readme"), "/d.x/readme.BAK");
  EXPECT_EQ(backupFileName("/d/.profile"), "/d/.profile.BAK") << "a leading dot is no extension";
  // Just the last extension is replaced; ".tar" stays.
  EXPECT_EQ(backupFileName("a.tar.gz"), "a.tar.BAK");
}

TEST_F(FileEditorTest, NamesTooLongOrHoldingNulAreRefused) {
  const std::string name = "/tmp/" + std::string(300, 'n');
  FileEditor* e = open(name);
  EXPECT_FALSE(e->validate(ValidityCheckCmd));
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{ReadErrorPrompt});
  FileEditor* untitled = open("");
  // A relative name that fits the dialog but not once it is made absolute.
  PromptLog::saveAsName = std::string(250, 'm');
  PromptLog::answers = {10};
  EXPECT_FALSE(untitled->saveAs());
  EXPECT_EQ(PromptLog::prompts.back(), CreateErrorPrompt);
  // A refused save-as must not leave the editor holding the bad name, or the next plain save would
  // try it.
  EXPECT_TRUE(untitled->fileName.empty());

  // A name with a NUL byte would reach the file its first part names: refused,
  // from a caller and from a stream alike.
  const fs::path real = dir / "real.txt";
  writeText(real, "secret");
  // The NUL is added through a counted string because a literal would end at it. Seen as a C
  // string, the whole name reads as real.txt, an existing file.
  const std::string cut = real.string() + std::string(1, '\0') + "x";
  PromptLog::prompts.clear();
  FileEditor* direct = open(cut);
  EXPECT_FALSE(direct->validate(ValidityCheckCmd));
  EXPECT_EQ(direct->content.textLength, 0);
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{ReadErrorPrompt});
  FileEditor* stored = open(real);
  ASSERT_TRUE(stored->validate(ValidityCheckCmd));
  // Setting the name directly gets it past the check at opening, so the stream receives a name no
  // editor would have accepted.
  stored->fileName = cut;
  MemoryStream s;
  s.writeObject(stored);
  s.seek(0);
  PromptLog::prompts.clear();
  auto* loaded = dynamic_cast<FileEditor*>(s.readObject());
  // The bad name does not make the stream fail: the object is read, stays empty and reports the
  // trouble through validate.
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->validate(ValidityCheckCmd));
  EXPECT_EQ(loaded->content.textLength, 0);
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{ReadErrorPrompt});
  loaded->destroy();
}

TEST_F(FileEditorTest, ClosingWithChangesAsks) {
  const fs::path file = dir / "keep.txt";
  writeText(file, "old");
  FileEditor* e = open(file);
  EXPECT_TRUE(e->validate(CloseCmd)) << "unmodified: no question";
  EXPECT_TRUE(PromptLog::prompts.empty());
  type(*e, "new ");
  PromptLog::answers = {CancelCmd};
  // Cancelling makes validate return false, which keeps the editor open, and the file is not
  // touched.
  EXPECT_FALSE(e->validate(CloseCmd));
  EXPECT_EQ(PromptLog::prompts.back(), SaveChangesPrompt);
  EXPECT_EQ(PromptLog::names.back(), file.string());
  EXPECT_EQ(fileText(file), "old");
  PromptLog::answers = {12}; // yes: saved
  EXPECT_TRUE(e->validate(CloseCmd));
  EXPECT_EQ(fileText(file), "new old");
  type(*e, "x");
  PromptLog::answers = {13}; // no: changes dropped
  EXPECT_TRUE(e->validate(QuitCmd));
  // Dropping the changes clears the modified mark, though the typed x was never written.
  EXPECT_FALSE(e->content.modified);
  EXPECT_EQ(fileText(file), "new old");

  auto* untitled = open("");
  type(*untitled, "y");
  EXPECT_FALSE(untitled->validate(CloseCmd));
  EXPECT_EQ(PromptLog::prompts.back(), SaveUntitledPrompt);
}

TEST_F(FileEditorTest, FailedSavesLeaveTheOriginal) {
  // Nobody, root included, can create files in /proc/self.
  FileEditor* e = open("/proc/self/nothing-here.txt");
  ASSERT_TRUE(e->validate(ValidityCheckCmd));
  type(*e, "text");
  EXPECT_FALSE(e->save());
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{CreateErrorPrompt});
  EXPECT_EQ(PromptLog::names.back(), "/proc/self/nothing-here.txt");
  // The text is still marked as modified after the failure, so closing would ask again instead of
  // losing it.
  EXPECT_TRUE(e->content.modified);

  // Saving over a directory is refused and leaves it where it was.
  PromptLog::prompts.clear();
  fs::create_directories(dir / "adir");
  PromptLog::saveAsName = (dir / "adir").string();
  PromptLog::answers = {10};
  EXPECT_FALSE(e->saveAs());
  EXPECT_EQ(PromptLog::prompts.back(), CreateErrorPrompt);
  EXPECT_TRUE(fs::is_directory(dir / "adir"));
  // The refusal has to come before the backup step, which would otherwise have moved the directory
  // to "adir.BAK".
  EXPECT_FALSE(fs::exists(dir / "adir.BAK"));

  // A folder the user may read but not write into: the original stays whole. It
  // lies where the ordinary user can reach it, whatever folder the checkout is in.
  ReachableFolder shared("editor-locked");
  ASSERT_FALSE(shared.path().empty()) << "no folder others may pass into";
  const fs::path locked = shared.at("locked");
  fs::create_directories(locked);
  writeText(locked / "f.txt", "original");
  // Read and pass, but no write, for everyone. Root ignores these bits, which is why the save
  // below runs as an ordinary user.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  {
    OrdinaryUser user;
    // Without such a user the refusal cannot be provoked, so the test is skipped rather than
    // failed.
    if (!user.active()) {
      GTEST_SKIP() << "no ordinary user to write as";
    }
    if (!OrdinaryUser::reaches(locked.string())) {
      GTEST_SKIP() << "an ordinary user cannot reach " << locked.string();
    }
    PromptLog::prompts.clear();
    FileEditor* f = open(locked / "f.txt");
    ASSERT_TRUE(f->validate(ValidityCheckCmd));
    type(*f, "changed ");
    EXPECT_FALSE(f->save());
    EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{CreateErrorPrompt});
  }
  EXPECT_EQ(fileText(locked / "f.txt"), "original");
  EXPECT_FALSE(fs::exists(locked / "f.BAK"));
}

TEST_F(FileEditorTest, UnreadableAndOversizedFilesAreRefused) {
  // The buffer heap's capacity bounds the file an editor takes.
  const uint32_t capacity = bufferHeapCapacity;
  // Leaves room for exactly 64 KB beyond what is already in use; the 70000 bytes of the file do
  // not fit.
  bufferHeapCapacity = bufferHeapUsed() + bufferParagraphs(0x10000);
  const fs::path big = dir / "big.txt";
  writeText(big, std::string(70000, 'z'));
  FileEditor* e = open(big);
  EXPECT_FALSE(e->validate(ValidityCheckCmd));
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
  EXPECT_EQ(e->content.textLength, 0);
  // The editor's text is empty after the refusal, so a save that went through would cut the
  // 70000-byte file to nothing.
  EXPECT_FALSE(e->saveFile()) << "an editor that could not read its file never writes it";
  EXPECT_EQ(fs::file_size(big), 70000u);

  PromptLog::prompts.clear();
  FileEditor* d = open(dir); // a directory opens but cannot be read
  EXPECT_FALSE(d->validate(ValidityCheckCmd));
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{ReadErrorPrompt});

  // A pipe or a device is no text: refused at once, never waited on.
  for (const fs::path& special : {dir / "pipe", fs::path("/dev/zero")}) {
    if (special.filename() == "pipe") {
      ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
    }
    PromptLog::prompts.clear();
    FileEditor* s = open(special);
    EXPECT_FALSE(s->validate(ValidityCheckCmd)) << special;
    EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{ReadErrorPrompt}) << special;
  }

  // A file that fills the heap exactly still fits, and then takes no more.
  writeText(big, std::string(0x10000, 'z'));
  // Worked out anew, because the room in use may have changed since the first limit was set.
  bufferHeapCapacity = bufferHeapUsed() + bufferParagraphs(0x10000);
  FileEditor* full = open(big);
  EXPECT_TRUE(full->validate(ValidityCheckCmd));
  EXPECT_EQ(full->content.bufferSize, 0x10000u);
  // The buffer is exactly full, so one more character needs another step that the heap cannot
  // give: a prompt appears and the length stays 0x10000.
  type(*full, "a");
  bufferHeapCapacity = capacity;
  EXPECT_EQ(PromptLog::prompts.back(), OutOfMemoryPrompt);
  EXPECT_EQ(full->content.textLength, 0x10000u);
}

TEST_F(FileEditorTest, NoBufferHeapNoFileEditor) {
  const uint32_t capacity = bufferHeapCapacity;
  bufferHeapCapacity = 0;
  FileEditor* e = open(dir / "x.txt");
  // The capacity is back before validate runs, yet validate still fails: a missing buffer is
  // settled at construction and not tried again.
  bufferHeapCapacity = capacity;
  EXPECT_FALSE(e->validate(ValidityCheckCmd));
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
}

TEST_F(FileEditorTest, EditWindowStoredFormAndClipboard) {
  const fs::path file = dir / "w.txt";
  writeText(file, "alpha beta gamma");
  auto* window = new EditWindow(Rect(0, 0, 40, 10), file.string(), 2);
  root->addSubview(window);
  // Offsets 6 to 10 cover "beta", and true puts the cursor at the start of the selection, shown as
  // "<|beta>".
  window->editor->content.setSelection(6, 10, true);

  MemoryStream s;
  s.writeObject(window);
  ASSERT_TRUE(s.ok());
  s.seek(0);
  auto* loaded = dynamic_cast<EditWindow*>(s.readObject());
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->editor, nullptr);
  EXPECT_EQ(loaded->editor->fileName, file.string());
  EXPECT_EQ(textPicture(loaded->editor->content), "alpha <|beta> gamma");
  // The window's scroll bar and indicator must be linked to the editor again after loading, not
  // just read as separate views.
  EXPECT_NE(loaded->editor->horizontalScrollBar, nullptr);
  EXPECT_NE(loaded->editor->indicator, nullptr);
  EXPECT_EQ(loaded->editor->content.lockCount, 1) << "locked until first exposed";
  // Adding the window to root exposes it, which releases the one lock the loaded editor held.
  root->addSubview(loaded);
  EXPECT_EQ(loaded->editor->content.lockCount, 0);

  // A stored selection beyond the file's length now leaves the cursor at the start.
  writeText(file, "short");
  // Reading the same record again loads the file as it is now. Its 5 bytes end before the stored
  // selection from 6 to 10, so that selection is dropped.
  s.seek(0);
  auto* shorter = dynamic_cast<EditWindow*>(s.readObject());
  ASSERT_NE(shorter, nullptr);
  EXPECT_EQ(textPicture(shorter->editor->content), "|short");
  shorter->destroy();

  // The title is the name's own bytes, which the frame shows by the text rule.
  const fs::path named = dir / "caf\xC3\xA9.txt";
  auto* accented = new EditWindow(Rect(0, 0, 40, 10), named.string(), 3);
  EXPECT_EQ(accented->titleText(80), named.string());
  EXPECT_EQ(accented->editor->fileName, named.string());
  accented->destroy();

  // The clipboard's window is titled so and only hides when closed.
  theClipboard = loaded->editor;
  EXPECT_EQ(loaded->titleText(80), "Clipboard");
  loaded->closeWindow();
  EXPECT_EQ(loaded->state & Visible, 0);
  // The window is still owned by root after closing, so the clipboard's text lives on in the
  // hidden window.
  EXPECT_EQ(loaded->owner, root);
}

} // namespace
} // namespace qv::test
