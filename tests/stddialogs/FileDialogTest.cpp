// The file dialog on real temporary directory trees: the list's order and
// filters, the details pane, moving through directories by typing and by the
// list, the error messages, the incremental search, names the screen cannot
// show, unreadable directories, link loops and a directory of 20,000 files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "OrdinaryUser.h"
#include "StdDialogTestSupport.h"
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/stddialogs/FileDialog.h>

namespace qv::test {
namespace {

// Reads each item through itemText with a limit of 255, so the result holds the names' own bytes
// in list order, with directories marked by a trailing slash. What the screen draws can differ
// from these bytes, so tests of drawing use screenShows instead.
std::vector<std::string> shownItems(FileChoiceList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->range; ++i) {
    out.push_back(list->itemText(i, 255));
  }
  return out;
}

// The record is a length byte followed by the text, with no terminator to rely on. A length byte
// of 5 means that rec[1] to rec[5] are the text, so a path can be 255 bytes at most.
std::string recordText(const uint8_t* rec) {
  return std::string(reinterpret_cast<const char*>(rec + 1), rec[0]);
}

// Holds one dialog at a time. A test that puts the dialog on theDesktop removes it before it ends,
// and a test that destroys it sets the pointer back to null, so the destructor destroys each
// dialog once.
class FileDialogTest : public StdDialogTest {
protected:
  // Unless NoLoadDirectory is given, the list is filled during construction, so the files and the
  // current directory must be in place before this call. A second call overwrites the pointer, so
  // the earlier dialog has to be destroyed first.
  FileDialog* open(const std::string& wildcard,
                   uint16_t options = WithOpenButton | WithHelpButton) {
    dialog = new FileDialog(wildcard, "Open a File", "~N~ame", options, 100);
    return dialog;
  }
  // This body runs before the members and the base class are torn down, so the dialog goes while
  // its directory tree and the test application still exist.
  ~FileDialogTest() override {
    if (dialog != nullptr) {
      dialog->destroy();
    }
  }
  // Sends a key to the list as a user holding `shift` would.
  void keyToList(uint16_t keyCode, uint8_t shift = 0) {
    // The event carries only the key code. The shift state is set on the host for the length of
    // this one call and cleared afterwards, so that the next key counts as unshifted. The event
    // goes straight to the list, past the host's key queue.
    host().setShiftState(shift);
    Event e;
    e.what = KeyPress;
    e.keyCode = keyCode;
    dialog->fileList->onEvent(e);
    host().setShiftState(0);
  }
  std::string focusedText() { return dialog->fileList->itemText(dialog->fileList->focused, 255); }

  TempTree tree;
  FileDialog* dialog = nullptr;
};

// Names are compared as if in capitals: "_under" comes after "Zed" because '_' (0x5F) is above 'Z'
// (0x5A), while folding to small letters would put it first. Names equal but for case still need a
// fixed order, so "Alpha.txt" precedes "alpha.txt". Names that begin with a dot are left out,
// directories too.
TEST_F(FileDialogTest, ListsFilesThenDirectoriesThenParentWithoutRegardToCase) {
  for (const char* f : {"beta.txt", "alpha.txt", "Alpha.txt", "Zed", "_under", ".hidden"}) {
    tree.file(f);
  }
  tree.dir("sub");
  tree.dir("Apps");
  tree.dir(".git");
  // The dialog takes its directory from the current one, so this must come before open().
  DirectoryGuard here(tree.path());
  open("*.*");
  EXPECT_EQ(shownItems(dialog->fileList),
            (std::vector<std::string>{"Alpha.txt", "alpha.txt", "beta.txt", "Zed", "_under",
                                      "Apps/", "sub/", "../"}));
  EXPECT_EQ(dialog->directory, tree.path() + "/");
}

// "c.cc" is left out because the pattern has to match the whole name, not just its start.
// "include.h/" stays although "*.c" does not match it, since hiding directories would cut off the
// way to the files below them.
TEST_F(FileDialogTest, WildcardFiltersFilesButNeverDirectories) {
  for (const char* f : {"a.c", "b.c", "b.h", "c.cc", "noext"}) {
    tree.file(f);
  }
  tree.dir("include.h");
  tree.dir("src");
  DirectoryGuard here(tree.path());
  open("*.c");
  EXPECT_EQ(shownItems(dialog->fileList),
            (std::vector<std::string>{"a.c", "b.c", "include.h/", "src/", "../"}));
}

TEST_F(FileDialogTest, NoLoadDirectoryLeavesTheListEmptyUntilRead) {
  tree.file("a.txt");
  DirectoryGuard here(tree.path());
  open("*.*", WithOkButton | NoLoadDirectory);
  // Before the read even the "../" entry is missing, so a range of 0 means "not read yet"; an
  // empty directory that was read still has one item, as long as it is not the root.
  EXPECT_EQ(dialog->fileList->range, 0);
  EXPECT_TRUE(dialog->directory.empty());
  dialog->readDirectory();
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"a.txt", "../"}));
}

TEST_F(FileDialogTest, DetailsPaneShowsPathAndTheFocusedEntry) {
  tree.file("report.txt", 1234);
  tree.touch("report.txt", 1992, 3, 5, 14, 7);
  tree.dir("old");
  tree.touch("old", 1979, 12, 31, 0, 30);
  DirectoryGuard here(tree.path());
  // The dialog has to be on the desktop to be drawn, otherwise screenShows could not find its
  // text. detailsText builds the same row without a screen.
  theDesktop->addSubview(open("*.*"));
  // The row is a blank, the name in 12 columns, a blank, the size in 9, then date and time.
  // "report.txt" takes 10 columns, so two blanks of padding and one separator stand before 1234.
  // The hour 14 becomes 2pm.
  EXPECT_EQ(FileDetailsLine::detailsText(*dialog->fileList->focusedEntry()),
            " report.txt   1234      Mar  5, 1992   2:07pm");
  EXPECT_TRUE(screenShows(" report.txt   1234      Mar  5, 1992   2:07pm"));
  // The path row: the directory and the wildcard, cut by the pane's width.
  EXPECT_TRUE(screenShows((" " + tree.path() + "/*.*").substr(0, 47)));

  // The input line copies the focused entry only while it is not the current view, so the list
  // must be made current before the arrow key is sent.
  dialog->fileList->makeCurrent();
  keyToList(KbDown); // "old/": before 1980 shows as 1980, half past midnight as 12:30am
  EXPECT_EQ(focusedText(), "old/");
  EXPECT_TRUE(screenShows(" old          Directory Dec 31, 1980  12:30am"));
  EXPECT_EQ(dialog->fileName->text, "old/*.*") << "the line follows the list while not typed in";
  theDesktop->removeSubview(dialog);
}

// A directory name or a wildcard changes what the list shows and leaves the dialog open, so each
// runDialog here goes on with the same dialog and with the directory and wildcard left by the step
// before.
TEST_F(FileDialogTest, TypingADirectoryOrAWildcardMovesTheList) {
  tree.file("top.txt");
  tree.dir("sub");
  tree.file("sub/one.c");
  tree.file("sub/two.h");
  DirectoryGuard here(tree.path());
  open("*.*");
  type("sub\r");
  EXPECT_EQ(runDialog(dialog), CancelCmd) << "the dialog stays open on the new list";
  EXPECT_EQ(dialog->directory, tree.at("sub/"));
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"one.c", "two.h", "../"}));
  // The focus goes to the list after a move. That is why each later step makes the input line
  // current again before it types.
  EXPECT_EQ(dialog->current, dialog->fileList);

  dialog->fileName->makeCurrent();
  // With the whole line selected, the first typed character replaces the old text. Without this
  // the new text would be mixed with what the line already holds.
  dialog->fileName->selectAll(true);
  type("*.c\r");
  runDialog(dialog);
  EXPECT_EQ(dialog->wildCard, "*.c");
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"one.c", "../"}));

  dialog->fileName->makeCurrent();
  dialog->fileName->selectAll(true);
  type("..\r");
  runDialog(dialog);
  EXPECT_EQ(dialog->directory, tree.path() + "/");
  // "top.txt" is in this directory but does not match "*.c", which is still in force from the step
  // before.
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"sub/", "../"}))
      << "the wildcard stays";
}

TEST_F(FileDialogTest, ParentGoesUpAndStopsAtTheRoot) {
  DirectoryGuard here(tree.path());
  open("*.*");
  for (int i = 0; i < 40; ++i) { // deeper than any scratch folder
    // Calling validate directly does what the Open command would ask of the dialog, without
    // running it. For ".." it moves the list up one level. Once the root is reached the remaining
    // rounds must change nothing.
    dialog->fileName->setText("..");
    dialog->validate(FileOpenCmd);
  }
  EXPECT_EQ(dialog->directory, "/");
  const auto items = shownItems(dialog->fileList);
  EXPECT_EQ(std::count(items.begin(), items.end(), "../"), 0) << "no parent in the root";
  // Shows that the root was really read: a list left empty would also pass the check for a missing
  // "../". It relies on the host having a /tmp directory.
  EXPECT_NE(std::find(items.begin(), items.end(), "tmp/"), items.end());
}

TEST_F(FileDialogTest, ChoosingADirectoryInTheListAndPressingEnterEntersIt) {
  tree.file("a.txt");
  tree.dir("inner");
  tree.file("inner/deep.txt");
  DirectoryGuard here(tree.path());
  open("*.*");
  host().pressKey(KbTab); // to the list
  // The list is "a.txt", "inner/", "../", so one step down from the first item reaches the
  // directory.
  host().pressKey(KbDown);
  host().pressKey(KbEnter);
  runDialog(dialog);
  EXPECT_EQ(dialog->directory, tree.at("inner/"));
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"deep.txt", "../"}));
}

// Both "Budget 2026.txt" and "budget.old" begin with the searched letters. The blank (0x20) sorts
// before the dot (0x2E), so the search stops at "Budget 2026.txt". Down and Up then go to
// "budget.old" and back, and the input line must follow to the name that Enter takes.
TEST_F(FileDialogTest, AFileNameEndsTheDialogWithItsFullPath) {
  tree.file("Budget 2026.txt");
  tree.file("budget.old");
  tree.file("other.txt");
  DirectoryGuard here(tree.path());
  open("*.*");
  type("o"); // the line is typed in, then the list takes over
  host().pressKey(KbTab);
  type("BU"); // the search finds the first "bu" without regard to case
  host().pressKey(KbDown);
  host().pressKey(KbUp);
  host().pressKey(KbEnter);
  EXPECT_EQ(runDialog(dialog), FileOpenCmd);
  uint8_t rec[FileNameDataLength] = {};
  // exportData writes into a buffer of the caller's, so its size is asserted before the call and a
  // mismatch ends the test here.
  ASSERT_EQ(dialog->dataLength(), FileNameDataLength);
  dialog->exportData(rec);
  EXPECT_EQ(recordText(rec), tree.at("Budget 2026.txt"));
}

TEST_F(FileDialogTest, InvalidNamesAndDirectoriesAreRefusedWithTheirMessages) {
  tree.file("x.txt");
  DirectoryGuard here(tree.path());
  struct Case {
    const char* typed;
    const char* message;
  };
  // The message depends on what the text asks for. A plain name in a missing directory is a bad
  // file name, while a trailing slash or a wildcard asks for the directory itself to be listed, so
  // the directory is at fault.
  const Case cases[] = {
      {"nosuchdir/x.txt", "Invalid file name."},
      {"nosuchdir/", "Invalid drive or directory."},
      {"nosuchdir/*.txt", "Invalid drive or directory."},
  };
  // These are the texts runDialog looks for while the dialog runs; those it meets are collected in
  // `boxes`. Both are watched in every case, so that the wrong message would be noticed too.
  const std::vector<std::string> watch = {"Invalid file name.", "Invalid drive or directory."};
  for (const Case& c : cases) {
    open("*.*");
    // The list starts with the focus so that finding it on the input line afterwards proves that
    // the dialog moved it there.
    dialog->fileList->makeCurrent();
    dialog->fileName->setText(c.typed);
    host().pressKey(KbEnter);
    std::vector<std::string> boxes;
    EXPECT_EQ(runDialog(dialog, &boxes, watch), CancelCmd) << c.typed;
    EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.typed;
    if (std::string(c.message) == "Invalid drive or directory.") {
      EXPECT_EQ(dialog->current, dialog->fileName) << "the input line gets the focus";
    }
    // A refused move must leave the dialog where it was, not halfway in the missing directory.
    EXPECT_EQ(dialog->directory, tree.path() + "/");
    dialog->destroy();
    dialog = nullptr;
  }
}

// Only "sub" exists in the tree, so the other results come from the text alone and an expanded
// name need not exist on disk.
TEST_F(FileDialogTest, ExpansionCompletesNamesFromTheWildcard) {
  tree.dir("sub");
  DirectoryGuard here(tree.path());
  const std::string d = tree.path() + "/";
  struct Case {
    const char* wildcard;
    std::string typed;
    std::string expanded;
  };
  // A name without an extension takes the one of the wildcard: "notes" under "*.pas" becomes
  // "notes.pas" and "ab*" becomes "ab*.pas". "a.b" has its own and keeps it, and "*.*" has none to
  // give. An empty line or a trailing slash gets the whole wildcard. Outer blanks are dropped and
  // "." and ".." are resolved.
  const Case cases[] = {
      {"*.pas", "notes", d + "notes.pas"},
      {"*.*", "notes", d + "notes"},
      {"*.*", "", d + "*.*"},
      {"*.pas", "ab*", d + "ab*.pas"},
      {"*.pas", "a.b", d + "a.b"},
      {"*.*", "sub", d + "sub"},
      {"*.*", "sub/", d + "sub/*.*"},
      {"*.*", "  spaced name.txt  ", d + "spaced name.txt"},
      {"*.*", "../up.txt", std::filesystem::path(tree.path()).parent_path().string() + "/up.txt"},
      {"*.*", "/etc/./hosts.txt", "/etc/hosts.txt"},
  };
  for (const Case& c : cases) {
    open(c.wildcard);
    dialog->fileName->setText(c.typed);
    EXPECT_EQ(dialog->expandedFileName(), c.expanded) << "'" << c.typed << "' under " << c.wildcard;
    dialog->destroy();
    dialog = nullptr;
  }
}

// searchPos counts how much of the focused name has been matched. A character that leads to no
// name leaves both searchPos and the focus alone, so a slip of the finger does not lose the place.
TEST_F(FileDialogTest, IncrementalSearchJumpsThroughFilesAndWithShiftDirectories) {
  for (const char* f : {"apple", "Rabbit", "rose", "zoo"}) {
    tree.file(f);
  }
  tree.dir("rdir");
  tree.dir("Rest");
  DirectoryGuard here(tree.path());
  open("*.*");
  dialog->fileList->makeCurrent();
  const auto key = [](char c) { return HeadlessHost::keyCodeOf(c); };
  keyToList(key('r'));
  EXPECT_EQ(focusedText(), "Rabbit");
  keyToList(key('o'));
  EXPECT_EQ(focusedText(), "rose");
  EXPECT_EQ(dialog->fileList->searchPos, 2);
  keyToList(key('x')); // no name starts with "rox": ignored
  EXPECT_EQ(focusedText(), "rose");
  EXPECT_EQ(dialog->fileList->searchPos, 2);
  // Back shortens the search to "r" and looks again from the start of the files, so the focus
  // returns to "Rabbit" instead of staying on "rose".
  keyToList(KbBack);
  EXPECT_EQ(dialog->fileList->searchPos, 1);
  EXPECT_EQ(focusedText(), "Rabbit");
  keyToList(KbBack);
  // The held shift key, not the capital letter, sends the search to the directories. They are
  // compared without regard to case as well: "rdir/" is first for R, and adding E leaves only
  // "Rest/".
  keyToList(key('R'), LeftShiftDown);
  EXPECT_EQ(focusedText(), "rdir/");
  keyToList(key('E'), LeftShiftDown);
  EXPECT_EQ(focusedText(), "Rest/");
  // If the old search text were kept, the next 'z' would extend "re" and find nothing.
  keyToList(KbDown); // moving by arrows starts the search afresh
  EXPECT_EQ(dialog->fileList->searchPos, 0);
  keyToList(key('z'));
  EXPECT_EQ(focusedText(), "zoo");
}

// Covers both directions: the shown text must be readable for whatever bytes a name has, while the
// path handed back must hold exactly those bytes, or the file could not be opened again.
TEST_F(FileDialogTest, NamesShowByTheTextRuleAndEachOpensByItsOwnBytes) {
  struct Case {
    std::string name;  // the name's own bytes
    std::string shown; // what the list shows, in UTF-8
  };
  // Text that is not valid UTF-8 is shown byte by byte. 0xC3 opens a two-byte sequence, but the
  // '.' after it cannot continue one, so it shows alone as ├. C0 AF is an overlong form, which
  // UTF-8 forbids, so it shows as two glyphs. The line break is a control byte and gets its cp437
  // glyph too, which keeps the name on one row.
  const Case cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "日本語.txt"},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97.txt", "中文字.txt"},
      {"caf\xC3\xA9.txt", "café.txt"},
      {"bad\xFF.txt", "bad\u00A0.txt"}, // not UTF-8: the byte's cp437 glyph
      {"lone\xC3.txt", "lone├.txt"},
      {"over\xC0\xAF.txt", "over└».txt"},
      {"line\nbreak", "line◙break"},
  };
  for (const Case& c : cases) {
    tree.file(c.name);
  }
  DirectoryGuard here(tree.path());
  theDesktop->addSubview(open("*.*"));
  dialog->fileList->makeCurrent();
  for (const Case& c : cases) {
    EXPECT_TRUE(screenShows(c.shown)) << c.shown << "\n"
                                      << ::testing::PrintToString(screenRows(host()));
    const auto items = shownItems(dialog->fileList);
    // The lookup uses the raw name, since itemText gives bytes and not the glyphs in `shown`.
    const auto at = std::find(items.begin(), items.end(), c.name);
    ASSERT_NE(at, items.end()) << ::testing::PrintToString(items);
    dialog->fileList->focusItem(static_cast<int>(at - items.begin()));
    EXPECT_EQ(dialog->fileName->text, c.name);
    EXPECT_TRUE(dialog->validate(FileOpenCmd));
    uint8_t out[FileNameDataLength] = {};
    dialog->exportData(out);
    EXPECT_EQ(recordText(out), tree.at(c.name));
  }
  theDesktop->removeSubview(dialog);
}

TEST_F(FileDialogTest, TheListShowsWideNamesWholeOrNotAtAll) {
  // A column shows 14 cells of a name: one of 14 columns shows whole; in one
  // of 15 the wide character cut by the divider is a blank, never half a glyph.
  for (const char* f : {"日本語.txt", "中文字.txt", "一二三四五六七.txt", "a一二三四五六七.txt"}) {
    tree.file(f);
  }
  DirectoryGuard here(tree.path());
  theDesktop->addSubview(open("*.*"));
  // The list's place on the desktop is asked for, so the expected area follows the dialog wherever
  // it is laid out.
  const Point at = dialog->fileList->toGlobal(Point{0, 0});
  // Each row is 16 cells: a leading blank, 14 for the name and the divider. In the second row
  // seven wide characters fill the 14 cells exactly. In the first, 'a' and six wide ones take 13,
  // and the seventh would need two cells where one is left, so that cell stays blank.
  expectScreen(host(),
               {" a一二三四五六 │", " 一二三四五六七│", " 中文字.txt    │", " 日本語.txt    │",
                " ../           │"},
               Rect(at.x, at.y, at.x + 16, at.y + 5));
  theDesktop->removeSubview(dialog);
}

TEST_F(FileDialogTest, TheDetailsPaneFitsTheNameByColumns) {
  struct Case {
    const char* name;
    const char* column; // 12 columns
  };
  // The name is fitted by cells, not by bytes or characters. "日本語.txt" is 6 + 4 = 10 cells and
  // gets two blanks. In the third case 'a' and five wide characters take 11 cells, and a sixth
  // would cross the edge, so one blank fills the column. A byte that is not UTF-8 counts as one
  // cell and is passed on unchanged.
  const Case cases[] = {{"日本語.txt", "日本語.txt  "},
                        {"一二三四五六七.txt", "一二三四五六"},
                        {"a一二三四五六.txt", "a一二三四五 "},
                        {"bad\xFF", "bad\xFF        "}};
  for (const Case& c : cases) {
    // The date word 0x1865 holds year 12 (counted from 1980), month 3 and day 5. The time word
    // 0x70E0 holds hour 14 and minute 7. Together they give Mar 5, 1992, 2:07pm, the same moment
    // that touch sets below.
    FileEntry e = makeFileEntry(c.name, FaArchive, 0x1865, 0x70E0, 1234);
    EXPECT_EQ(FileDetailsLine::detailsText(e),
              std::string(" ") + c.column + " 1234      Mar  5, 1992   2:07pm");
  }
  tree.file("日本語.txt", 1234);
  tree.touch("日本語.txt", 1992, 3, 5, 14, 7);
  DirectoryGuard here(tree.path());
  theDesktop->addSubview(open("*.*"));
  EXPECT_TRUE(screenShows(" 日本語.txt   1234      Mar  5, 1992   2:07pm"));
  theDesktop->removeSubview(dialog);
}

TEST_F(FileDialogTest, IncrementalSearchTakesAnyCharacterAndIgnoresItsCase) {
  for (const char* f :
       {"zeta", "\xC3\xA9tude.txt", "\xC3\xA9t\xC3\xA9", "中文字.txt", "日本語.txt"}) {
    tree.file(f);
  }
  DirectoryGuard here(tree.path());
  theDesktop->addSubview(open("*.*"));
  dialog->fileList->makeCurrent();
  // Builds the event a host sends for a character outside ASCII: one that cp437 has comes with its
  // cp437 byte as key code, any other with KbCodePoint. The character itself is in codePoint both
  // times, and the list must accept either form.
  const auto typeInList = [this](char32_t cp) {
    Event e;
    e.what = KeyPress;
    const int cp437 = text::cp437ByteOf(cp);
    e.keyCode = cp437 >= 0x80 ? static_cast<uint16_t>(cp437) : KbCodePoint;
    e.codePoint = cp;
    dialog->fileList->onEvent(e);
    EXPECT_EQ(e.what, NoEvent) << "the list takes the character";
  };
  typeInList(U'日');
  EXPECT_EQ(focusedText(), "日本語.txt");
  // searchPos counts bytes while the cursor counts cells, so the two drift apart: 日 is three bytes
  // but two cells wide.
  EXPECT_EQ(dialog->fileList->searchPos, 3) << "bytes of the name matched";
  // The item is in the first column, so the column offset is 0. The leading blank adds 1 and the
  // wide character 2.
  EXPECT_EQ(dialog->fileList->cursor.x, dialog->fileList->columnWidth() * 0 + 1 + 2)
      << "the cursor after the wide character";
  keyToList(HeadlessHost::keyCodeOf('.'));
  EXPECT_EQ(focusedText(), "日本語.txt") << "'.' goes to the extension and keeps the focus";
  // The three characters take 9 bytes and the dot one more. On the screen they take 6 + 1 cells,
  // hence the cursor at 1 + 7.
  EXPECT_EQ(dialog->fileList->searchPos, 10);
  EXPECT_EQ(dialog->fileList->cursor.x, 1 + 7);
  keyToList(KbBack); // a character at a time: ".", then 語
  EXPECT_EQ(dialog->fileList->searchPos, 9);
  keyToList(KbBack);
  // Back must remove all three bytes of a character at once, from 9 to 6. Stopping inside one
  // would leave a search text that is not UTF-8.
  EXPECT_EQ(dialog->fileList->searchPos, 6);
  EXPECT_EQ(dialog->fileList->cursor.x, 1 + 4);
  keyToList(KbBack);
  keyToList(KbBack);
  EXPECT_EQ(dialog->fileList->searchPos, 0);
  typeInList(U'É'); // cp437 0x90; é in the names, without regard to case
  // Both names begin with "ét"; 'u' (0x75) sorts before the byte 0xC3, so "étude.txt" is found
  // first and the second é is needed to reach "été".
  EXPECT_EQ(focusedText(), "\xC3\xA9tude.txt");
  keyToList(HeadlessHost::keyCodeOf('t'));
  typeInList(U'é');
  EXPECT_EQ(focusedText(), "\xC3\xA9t\xC3\xA9");
  // Two bytes for each é and one for the t: 2 + 1 + 2 = 5.
  EXPECT_EQ(dialog->fileList->searchPos, 5);
  typeInList(U'中'); // no name starts with "été中": ignored
  EXPECT_EQ(focusedText(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(dialog->fileList->searchPos, 5);
  theDesktop->removeSubview(dialog);
}

TEST_F(FileDialogTest, ATypedNameIsTheUtf8OfWhatWasTyped) {
  // Three names that all show as "é.txt": UTF-8 (C3 A9), decomposed (e and
  // U+0301) and the lone byte 0x82. One chosen from the list is that very
  // file; a typed one is the UTF-8 of its text, even when the user edited the
  // line back to the text the list had put there.
  const std::string composed = "\xC3\xA9.txt";
  const std::string decomposed = "e\xCC\x81.txt";
  const std::string cp437Byte = "\x82.txt";
  // Only two of the three names are made on disk. The composed one does not exist, so getting it
  // from expandedFileName shows that it was derived from the typed text and not found among the
  // files.
  tree.file(decomposed);
  tree.file(cp437Byte);
  DirectoryGuard here(tree.path());
  open("*.*");
  dialog->fileList->makeCurrent();
  const auto items = shownItems(dialog->fileList);
  // A name that was not found would give the index just past the last item; the assertion on the
  // input line's text below catches that.
  dialog->fileList->focusItem(
      static_cast<int>(std::find(items.begin(), items.end(), cp437Byte) - items.begin()));
  ASSERT_EQ(dialog->fileName->text, cp437Byte);
  EXPECT_EQ(dialog->expandedFileName(), tree.at(cp437Byte)) << "chosen from the list";

  dialog->fileName->makeCurrent();
  // Sends keys straight to the input line, as a user's edits would arrive, because setText alone
  // would not show that editing by hand counts as typing.
  const auto key = [this](uint16_t code, char32_t cp = 0) {
    Event e;
    e.what = KeyPress;
    e.keyCode = code;
    e.codePoint = cp;
    dialog->fileName->onEvent(e);
  };
  key(KbEnd);
  key(KbBack);
  key(HeadlessHost::keyCodeOf('t'), U't');
  ASSERT_EQ(dialog->fileName->text, cp437Byte) << "edited back to the same bytes";
  // The line holds the same bytes as when the name was chosen, yet the answer differs. Comparing
  // the text is therefore not enough: the dialog has to know that the line was edited since the
  // list filled it.
  EXPECT_EQ(dialog->expandedFileName(), tree.at(composed));

  struct Typed {
    std::string text; // the input line's bytes
    std::string file; // the name it stands for
  };
  // Bytes that are not UTF-8 are read as their cp437 characters and written as UTF-8: 0x82 becomes
  // é (C3 A9) and 0xFF the no-break space (C2 A0). Valid UTF-8 stays as it is, and the decomposed
  // form is not joined into the composed one.
  const Typed cases[] = {
      {cp437Byte, composed}, // é from a key with only its cp437 code
      {composed, composed},       {decomposed, decomposed},
      {"bad\xFF", "bad\xC2\xA0"}, {"日本語.txt", "日本語.txt"},
  };
  for (const Typed& c : cases) {
    dialog->fileName->setText(c.text);
    EXPECT_EQ(dialog->expandedFileName(), tree.at(c.file)) << c.text;
  }
}

TEST_F(FileDialogTest, AnImportedNameTheScreenCannotShowKeepsItsBytes) {
  // A name handed in (as a save-as dialog gets the file's own name) and left
  // as it is comes back as the same file, even from another directory.
  tree.dir("\xE6\x97\xA5");
  // The file itself is not created; only its directory is, which is enough for the name to be
  // accepted.
  const std::string name = tree.at("\xE6\x97\xA5/\xE6\x9C\xAC.txt");
  DirectoryGuard here(tree.path());
  open("*.*", WithOkButton);
  uint8_t record[FileNameDataLength] = {};
  // The length must fit into one byte, so the whole path, temporary folder included, may have at
  // most 255 bytes.
  record[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), record + 1);
  dialog->importData(record);
  EXPECT_EQ(dialog->fileName->text, name) << "shown by the text rule";
  EXPECT_TRUE(dialog->validate(FileOpenCmd));
  uint8_t out[FileNameDataLength] = {};
  dialog->exportData(out);
  EXPECT_EQ(recordText(out), name);
  // Once the user types another name, that name is what counts.
  dialog->fileName->setText("other.txt");
  EXPECT_EQ(dialog->expandedFileName(), tree.at("other.txt"));
}

TEST_F(FileDialogTest, UnreadableDirectoryListsAsEmpty) {
  // Where the ordinary user can reach it, whatever folder the checkout is in.
  ReachableFolder shared("stddlg-locked");
  ASSERT_FALSE(shared.path().empty()) << "no folder others may pass into";
  std::filesystem::create_directories(shared.at("locked"));
  std::ofstream(shared.at("locked/secret.txt")).put('x');
  ::chmod(shared.at("locked").c_str(), 0311); // enterable, not readable
  DirectoryGuard here(shared.path());
  // Declared last, so it is destroyed first: the locked folder and the changed current directory
  // are dealt with only after it is gone. An ordinary user is needed because root may read a
  // directory whatever its mode says.
  OrdinaryUser user;
  if (!user.active()) {
    GTEST_SKIP() << "no ordinary user to read as";
  }
  if (!OrdinaryUser::reaches(shared.path())) {
    GTEST_SKIP() << "an ordinary user cannot reach " << shared.path();
  }
  open("*.*");
  dialog->fileName->setText("locked");
  // False means only that the dialog does not end. The list has still moved into the directory,
  // and its "../" entry gives the user a way out.
  EXPECT_FALSE(dialog->validate(FileOpenCmd));
  EXPECT_EQ(dialog->directory, shared.at("locked/"));
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"../"}));
}

TEST_F(FileDialogTest, LinkLoopsListAndNeverHang) {
  tree.dir("real");
  tree.link("loop-a", "loop-b");
  tree.link("loop-b", "loop-a");
  tree.link("self", ".");
  tree.link("to-real", "real");
  DirectoryGuard here(tree.path());
  open("*.*");
  // "self" and "to-real" lead to directories and are listed as such. "loop-a" and "loop-b" point
  // at each other, so no target is ever reached and both are left out.
  EXPECT_EQ(shownItems(dialog->fileList),
            (std::vector<std::string>{"real/", "self/", "to-real/", "../"}))
      << "links that lead nowhere are no files";
  for (int i = 0; i < 5; ++i) {
    dialog->fileName->setText("self");
    EXPECT_FALSE(dialog->validate(FileOpenCmd));
  }
  // The path grows by one "self/" each time because links are not resolved. It goes only as deep
  // as the user asks, so a link to its own directory cannot trap the dialog.
  EXPECT_EQ(dialog->directory, tree.path() + "/self/self/self/self/self/");
  EXPECT_EQ(dialog->fileList->range, 4);
}

TEST_F(FileDialogTest, TwentyThousandFilesAreListedWholeAndInOrder) {
  tree.dir("many");
  char name[16];
  // The files are made from the last to the first, so a list that kept the order of creation would
  // fail the checks below.
  for (int i = 19999; i >= 0; --i) {
    // Five digits with leading zeros make the order by name the same as the order by number, so
    // item 12345 must be "f12345".
    std::snprintf(name, sizeof name, "f%05d", i);
    const int fd = ::open(tree.at(std::string("many/") + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  DirectoryGuard here(tree.at("many"));
  open("*.*");
  FileChoiceList* list = dialog->fileList;
  // The 20,000 files and the "../" entry.
  ASSERT_EQ(list->range, 20001);
  EXPECT_EQ(list->itemText(0, 255), "f00000");
  EXPECT_EQ(list->itemText(12345, 255), "f12345");
  EXPECT_EQ(list->itemText(19999, 255), "f19999");
  EXPECT_EQ(list->itemText(20000, 255), "../");
  list->makeCurrent();
  for (char c : std::string("f1999")) {
    keyToList(HeadlessHost::keyCodeOf(c));
  }
  // "f1999" is the start of ten names, "f19990" to "f19999", and the search stops at the first.
  EXPECT_EQ(focusedText(), "f19990");
}

TEST_F(FileDialogTest, RunningOutOfMemoryKeepsTheEntriesReadSoFar) {
  for (int i = 0; i < 300; ++i) {
    tree.file("file" + std::to_string(i));
  }
  DirectoryGuard here(tree.path());
  open("*.*", WithOkButton | NoLoadDirectory);
  // The budget is shared with other tests, so it is saved here and put back before the results are
  // checked.
  const size_t budget = heapBudget;
  heapBudget = 0; // from now on memory is low
  std::vector<std::string> boxes;
  // readDirectory does not return until its message box is answered. This hook runs while the box
  // waits, notes it and presses Enter; without it the test would hang.
  app->atIdle = [&] {
    if (screenShows("Too many files.")) {
      boxes.push_back("Too many files.");
      host().pressKey(KbEnter);
    }
  };
  dialog->readDirectory();
  // The hook refers to the local `boxes`, so it must be gone before this function returns.
  app->atIdle = nullptr;
  heapBudget = budget;
  EXPECT_EQ(boxes, std::vector<std::string>{"Too many files."});
  // More than one item means that at least one file was kept beside "../". The full list would
  // have 301.
  EXPECT_GT(dialog->fileList->range, 1);
  EXPECT_LT(dialog->fileList->range, 301) << "only what was read before memory ran low";
  // The parent entry is added even when memory is low, so the user can still leave the directory.
  EXPECT_EQ(dialog->fileList->itemText(dialog->fileList->range - 1, 255), "../");
}

// An imported path with a wildcard is split: the directory part moves the list and the last part
// becomes the filter. The input line still shows the path in full, as it was given.
TEST_F(FileDialogTest, ImportingAWildcardMovesTheListThere) {
  tree.dir("src");
  tree.file("src/main.cc");
  tree.file("src/notes.txt");
  tree.file("top.cc");
  DirectoryGuard here(tree.path());
  open("*.*");
  uint8_t rec[FileNameDataLength] = {};
  const std::string given = tree.at("src/*.cc");
  rec[0] = static_cast<uint8_t>(given.size());
  std::copy(given.begin(), given.end(), rec + 1);
  dialog->importData(rec);
  EXPECT_EQ(dialog->directory, tree.at("src/"));
  EXPECT_EQ(dialog->wildCard, "*.cc");
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"main.cc", "../"}));
  EXPECT_EQ(dialog->current, dialog->fileName);
  EXPECT_EQ(dialog->fileName->text, given);
}

TEST_F(FileDialogTest, AWildcardWithItsDirectoryListsAndExpandsThere) {
  tree.dir("src");
  tree.file("src/main.cc");
  // The same name exists in both directories, so looking in the wrong one would give a file that
  // is there but is not the one meant.
  tree.file("main.cc");
  DirectoryGuard here(tree.path());
  for (const std::string& wildcard : {tree.at("src/*.cc"), std::string("src/*.cc")}) {
    open(wildcard);
    EXPECT_EQ(dialog->directory, tree.at("src/")) << wildcard;
    EXPECT_EQ(dialog->wildCard, "*.cc") << wildcard;
    EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"main.cc", "../"}));
    dialog->fileList->makeCurrent();
    dialog->fileList->focusItem(0);
    // The line holds only "main.cc" here, so the directory must come from the dialog and not from
    // the current directory.
    EXPECT_EQ(dialog->expandedFileName(), tree.at("src/main.cc")) << wildcard;
    dialog->destroy();
    dialog = nullptr;
  }
}

TEST(FileEntryCollection, HoldsMoreThanA16BitCountAndStoresTheFirst32767) {
  std::vector<FileEntry> many;
  char name[16];
  // Runs from 39999 down to 0, so adopt has to sort the entries. The number is also stored as the
  // size, which lets the loaded copy be checked later.
  for (int i = 40000; i-- > 0;) {
    std::snprintf(name, sizeof name, "n%06d", i);
    many.push_back(makeFileEntry(name, FaArchive, 0x1865, 0x70E0, i));
  }
  many.push_back(makeFileEntry("n000001", FaArchive, 0, 0, 0)); // a repeated name
  FileEntryCollection list(5, 5);
  EXPECT_TRUE(list.adopt(std::move(many)));
  // 40,001 entries went in and the repeated "n000001" is kept once. The assertion on the last
  // index shows that positions beyond 32767 can be reached.
  ASSERT_EQ(list.size(), 40000);
  EXPECT_EQ(list.at(1)->name, "n000001");
  EXPECT_EQ(list.at(39999)->name, "n039999");
  EXPECT_EQ(list.count, 0) << "the base array stays unused";
  auto* extra = new FileEntry(makeFileEntry("a-first", FaArchive, 0, 0, 0));
  list.insert(extra); // taken and freed by the collection
  EXPECT_EQ(list.at(0)->name, "a-first");

  // The stored count is 16 bits: the first 32767 entries go out, and load back.
  MemoryStream out;
  list.store(out);
  // The count is stored low byte first. 0x7FFF is 32767, the largest signed 16-bit value, while
  // the collection now holds 40,001 entries.
  EXPECT_EQ(out.bytes()[0] | (out.bytes()[1] << 8), 0x7FFF);
  MemoryStream in(out.bytes());
  FileEntryCollection loaded(in);
  ASSERT_TRUE(in.ok());
  ASSERT_EQ(loaded.size(), 0x7FFF);
  EXPECT_EQ(loaded.at(0)->name, "a-first");
  // "a-first" took index 0 and moved the others up by one, so index 32766 holds number 32765.
  EXPECT_EQ(loaded.at(0x7FFE)->name, "n032765");
  EXPECT_EQ(loaded.at(0x7FFE)->size, 32765);
}

// A name is first taken literally: if a file of exactly that name exists, its '*', '?' and outer
// blanks are part of the name. Only otherwise is the text read as a pattern, trimmed or completed.
TEST_F(FileDialogTest, NamesWithWildcardsOrBlanksMeanTheirOwnFile) {
  const std::vector<std::string> names = {"what?.txt", "star*",      "a*b?c",
                                          " lead.txt", "trail.txt ", " both "};
  for (const std::string& n : names) {
    tree.file(n);
  }
  tree.file("lead.txt"); // the trimmed name is another file
  DirectoryGuard here(tree.path());
  open("*.*");
  dialog->wildCard = "*.pas"; // would complete a plain name: "star" -> "star.pas"
  for (const std::string& n : names) {
    // Chosen from the list.
    dialog->fileList->makeCurrent();
    const auto items = shownItems(dialog->fileList);
    const auto at = std::find(items.begin(), items.end(), n);
    ASSERT_NE(at, items.end()) << "'" << n << "' is listed";
    dialog->fileList->focusItem(static_cast<int>(at - items.begin()));
    EXPECT_EQ(dialog->fileName->text, n);
    EXPECT_TRUE(dialog->validate(FileOpenCmd)) << "'" << n << "' from the list";
    EXPECT_EQ(dialog->expandedFileName(), tree.at(n)) << "'" << n << "' from the list";
    // "star*" and the like could also be read as patterns, which would change the list. An
    // unchanged directory shows that they were taken as files.
    EXPECT_EQ(dialog->directory, tree.path() + "/") << "the list stays where it was";
    // Typed exactly, under a wildcard that would complete a plain name.
    dialog->fileName->makeCurrent();
    dialog->fileName->setText(n);
    EXPECT_TRUE(dialog->validate(FileOpenCmd)) << "'" << n << "' typed";
    EXPECT_EQ(dialog->expandedFileName(), tree.at(n)) << "'" << n << "' typed";
  }
  // A wildcard that names no file still moves the list.
  dialog->wildCard = "*.*";
  // No file is called "star?", so it is read as a pattern, and its '?' matches the '*' at the end
  // of "star*".
  dialog->fileName->setText("star?");
  EXPECT_FALSE(dialog->validate(FileOpenCmd));
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"star*", "../"}));
}

// Opening a pipe can block and a socket cannot be opened as a file, so such entries are kept out
// of the list and also refused when their names are typed.
TEST_F(FileDialogTest, SpecialFilesAreNeitherListedNorReturned) {
  tree.file("plain");
  ASSERT_EQ(::mkfifo(tree.at("pipe").c_str(), 0644), 0);
  tree.link("dangling", "nowhere");
  tree.link("loop", "loop");
  DirectoryGuard here(tree.path());
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "sock"); // relative: the path may be long
  // bind creates the entry "sock" in the current directory, so the guard above must already be in
  // place.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  open("*.*");
  EXPECT_EQ(shownItems(dialog->fileList), (std::vector<std::string>{"plain", "../"}));
  const std::vector<std::string> watch = {"Invalid file name."};
  // "/dev/null" shows that an absolute path outside the tree is held to the same rule. Each
  // refusal leaves the dialog open for the next name.
  for (const std::string typed : {"pipe", "sock", "dangling", "loop", "/dev/null"}) {
    dialog->fileList->makeCurrent();
    dialog->fileName->setText(typed);
    host().pressKey(KbEnter);
    std::vector<std::string> boxes;
    EXPECT_EQ(runDialog(dialog, &boxes, watch), CancelCmd) << typed;
    EXPECT_EQ(boxes, watch) << typed;
  }
  EXPECT_FALSE(isValidFilePath(tree.at("pipe")));
  EXPECT_TRUE(isValidFilePath(tree.at("plain")));
  EXPECT_TRUE(isValidFilePath(tree.at("new-file"))) << "a name still to be made is fine";
  ::close(sock);
}

TEST_F(FileDialogTest, TheDetailsPaneShowsEveryDigitOfTheSize) {
  struct Case {
    const char* name;
    int64_t size;
  };
  // The size column has 9 places. The first size just fills it and the others need 10, 11 and 12,
  // so the row has to find room elsewhere without dropping a digit.
  const Case cases[] = {{"nine.img", 999999999},
                        {"giga.img", 1000000000},
                        {"big-sparse.img", 12345678901},
                        {"huge-sparse-file.img", 123456789012}};
  for (const Case& c : cases) {
    tree.file(c.name);
    // truncate only sets the length, so the huge sizes need hardly any disk space where the file
    // system supports holes.
    ASSERT_EQ(::truncate(tree.at(c.name).c_str(), c.size), 0) << "a sparse file";
  }
  DirectoryGuard here(tree.path());
  theDesktop->addSubview(open("*.*"));
  dialog->fileList->makeCurrent();
  for (const Case& c : cases) {
    const auto items = shownItems(dialog->fileList);
    dialog->fileList->focusItem(
        static_cast<int>(std::find(items.begin(), items.end(), c.name) - items.begin()));
    const std::string digits = std::to_string(c.size);
    const std::string row = FileDetailsLine::detailsText(*dialog->fileList->focusedEntry());
    // The blanks on both sides prove that no digit was cut off and that the size does not run into
    // its neighbours.
    EXPECT_NE(row.find(" " + digits + " "), std::string::npos) << row;
    EXPECT_LE(row.size(), 47u) << row;
    // The row ends with "am" or "pm", so a final 'm' shows that the time was not cut at the edge
    // of the pane.
    EXPECT_TRUE(row.ends_with("m")) << row;
    EXPECT_TRUE(screenShows(digits)) << c.name;
  }
  // The largest size there is still fits, the name giving way.
  FileEntry most = makeFileEntry("name", FaArchive, 0x1865, 0x70E0, INT64_MAX);
  // The 19 digits leave 4 columns for the name: 1 + 4 + 1 + 19 + 1 for the left part and 21 for
  // date and time make 47, the full width of the pane.
  EXPECT_EQ(FileDetailsLine::detailsText(most), " name 9223372036854775807 Mar  5, 1992   2:07pm");
  theDesktop->removeSubview(dialog);
}

} // namespace
} // namespace qv::test
