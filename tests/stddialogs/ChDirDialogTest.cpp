// The change-directory dialog on real temporary trees: the tree's lines and
// graphics, Chdir and Revert, the host's roots as "Drives", Enter acting as
// Chdir while the tree has the focus, and OK changing the current directory.
#include <gtest/gtest.h>

#include "OrdinaryUser.h"
#include "StdDialogTestSupport.h"
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/stddialogs/ChDirDialog.h>

namespace qv::test {
namespace {

// The tree's lines with the graphics written as Unicode, as the screen shows them.
std::vector<std::string> treeLines(DirectoryTree* tree) {
  std::vector<std::string> out;
  for (int i = 0; i < tree->range; ++i) {
    out.push_back(tree->itemText(i, 255));
  }
  return out;
}

// The lines leading from the root down to `path`, as the tree draws them.
std::vector<std::string> pathLines(const std::string& path) {
  std::vector<std::string> out{"Drives", "└─┬/"};
  std::string indent = "  ";
  for (const auto& part : std::filesystem::path(path).relative_path()) {
    out.push_back(indent + "└─┬" + part.string());
    indent += "  ";
  }
  return out;
}

class ChDirDialogTest : public StdDialogTest {
protected:
  ~ChDirDialogTest() override {
    if (dialog != nullptr) {
      dialog->destroy();
    }
  }
  ChDirDialog* open(uint16_t options = ChDirHelpButton) {
    dialog = new ChDirDialog(options, 101);
    return dialog;
  }
  // Focuses the last line ending in `text`.
  void focusLine(const std::string& text) {
    for (int i = dialog->dirList->range - 1; i >= 0; --i) {
      if (dialog->dirList->itemText(i, 255).ends_with(text)) {
        dialog->dirList->focusItem(i);
        return;
      }
    }
    ADD_FAILURE() << "no line ends in " << text;
  }
  void command(uint16_t c) {
    Event e;
    e.what = CommandEvent;
    e.message.command = c;
    e.message.infoPtr = nullptr;
    dialog->onEvent(e);
  }

  TempTree tree;
  ChDirDialog* dialog = nullptr;
};

TEST_F(ChDirDialogTest, TreeShowsThePathThenTheSubdirectoriesSorted) {
  tree.dir("util");
  tree.dir("DOS");
  tree.dir("bin");
  tree.dir(".cache");
  tree.file("file.txt");
  DirectoryGuard here(tree.path());
  open();
  std::vector<std::string> expected = pathLines(tree.path());
  const std::string indent(2 * (expected.size() - 1), ' ');
  expected.push_back(indent + "└┬─bin");
  expected.push_back(indent + " ├─DOS");
  expected.push_back(indent + " └─util");
  EXPECT_EQ(treeLines(dialog->dirList), expected);
  EXPECT_EQ(dialog->dirList->cur, static_cast<int>(pathLines(tree.path()).size()) - 1);
  EXPECT_TRUE(dialog->dirList->isItemSelected(dialog->dirList->cur));
  EXPECT_EQ(dialog->dirInput->text, tree.path());
}

TEST_F(ChDirDialogTest, ADirectoryWithoutSubdirectoriesClosesItsOwnBranch) {
  tree.dir("leaf");
  DirectoryGuard here(tree.at("leaf"));
  open();
  std::vector<std::string> expected = pathLines(tree.at("leaf"));
  expected.back().replace(expected.back().find("└─┬"), std::string("└─┬").size(), "└──");
  EXPECT_EQ(treeLines(dialog->dirList), expected);
}

TEST_F(ChDirDialogTest, ALoneSubdirectoryLosesItsBranch) {
  tree.dir("only");
  DirectoryGuard here(tree.path());
  open();
  EXPECT_TRUE(treeLines(dialog->dirList).back().ends_with("└──only"));
}

TEST_F(ChDirDialogTest, ChdirRevertAndOk) {
  tree.dir("a/b");
  tree.dir("c");
  DirectoryGuard here(tree.path());
  open();
  focusLine("a");
  command(ChangeDirCmd);
  EXPECT_EQ(dialog->dirList->dir, tree.at("a"));
  EXPECT_EQ(dialog->dirInput->text, tree.at("a"));
  EXPECT_TRUE(treeLines(dialog->dirList).back().ends_with("└──b"));
  EXPECT_EQ(currentDirectory(), tree.path()) << "Chdir only moves the tree";

  command(RevertCmd);
  EXPECT_EQ(dialog->dirList->dir, tree.path());
  EXPECT_EQ(dialog->dirInput->text, tree.path());

  dialog->dirInput->setText("a/b");
  EXPECT_TRUE(dialog->validate(OkCmd));
  EXPECT_EQ(currentDirectory(), tree.at("a/b"));
  EXPECT_TRUE(dialog->validate(CancelCmd));
}

TEST_F(ChDirDialogTest, NamesShowByTheTextRuleAndEachLineIsItsOwnDirectory) {
  // Two CJK names, one with a byte that is not UTF-8, and a name shown alike
  // by a byte (0x82) and by UTF-8 (é): each line and each Chdir is exactly its own.
  for (const char* d : {"日本語", "中文字", "bad\xFF", "\x82", "\xC3\xA9"}) {
    tree.dir(d);
  }
  DirectoryGuard here(tree.path());
  open();
  // The lines as the list draws them by the text rule (0xFF its cp437 glyph).
  std::vector<std::string> expected = pathLines(tree.path());
  const std::string indent(2 * (expected.size() - 1), ' ');
  expected.push_back(indent + "└┬─bad\xFF");
  expected.push_back(indent + " ├─\x82");
  expected.push_back(indent + " ├─\xC3\xA9");
  expected.push_back(indent + " ├─中文字");
  expected.push_back(indent + " └─日本語");
  EXPECT_EQ(treeLines(dialog->dirList), expected);
  for (const char* d : {"中文字", "bad\xFF", "\x82", "\xC3\xA9"}) {
    focusLine(d);
    command(ChangeDirCmd);
    EXPECT_EQ(dialog->dirList->dir, tree.at(d));
    EXPECT_TRUE(dialog->validate(OkCmd));
    EXPECT_EQ(currentDirectory(), tree.at(d)) << "exactly its bytes";
    std::filesystem::current_path(tree.path());
    command(RevertCmd);
  }
  // Typed text is the UTF-8 of what was typed: 0x82 typed as é is the é directory.
  dialog->dirInput->setText(tree.at("\x82"));
  EXPECT_TRUE(dialog->validate(OkCmd));
  EXPECT_EQ(currentDirectory(), tree.at("\xC3\xA9"));
}

TEST_F(ChDirDialogTest, OkKeepsADirectoryLongerThanTheLine) {
  std::string deep;
  for (int i = 0; i < 6; ++i) {
    deep += (i == 0 ? "" : "/") + std::string(50, static_cast<char>('a' + i));
  }
  tree.dir(deep);
  DirectoryGuard here(tree.at(deep));
  open();
  ASSERT_GT(tree.at(deep).size(), dialog->dirInput->maxLength);
  EXPECT_TRUE(dialog->validate(OkCmd));
  EXPECT_EQ(currentDirectory(), tree.at(deep));
}

TEST_F(ChDirDialogTest, OkWithAPathThatIsNoDirectoryKeepsTheDialogOpen) {
  tree.file("plain");
  DirectoryGuard here(tree.path());
  const std::vector<std::string> watch = {"Invalid directory."};
  for (const char* typed : {"nowhere", "plain", "Drives"}) {
    open();
    dialog->dirInput->setText(typed);
    dialog->okButton->makeCurrent();
    host().pressKey(KbEnter);
    std::vector<std::string> boxes;
    EXPECT_EQ(runDialog(dialog, &boxes, watch), CancelCmd) << typed;
    EXPECT_EQ(boxes, watch) << typed;
    EXPECT_EQ(currentDirectory(), tree.path());
    dialog->destroy();
    dialog = nullptr;
  }
}

TEST_F(ChDirDialogTest, EnterInTheTreeIsChdirAndInTheInputLineOk) {
  tree.dir("inner");
  DirectoryGuard here(tree.path());
  open();
  // From the tree: Down to "inner", Enter = Chdir; the dialog stays.
  host().pressKey(KbTab);
  host().pressKey(KbDown);
  host().pressKey(KbEnter);
  EXPECT_EQ(runDialog(dialog), CancelCmd);
  EXPECT_EQ(dialog->dirList->dir, tree.at("inner"));
  EXPECT_EQ(currentDirectory(), tree.path());
  // From the input line Enter is OK: the dialog ends in the shown directory.
  dialog->dirInput->makeCurrent();
  host().pressKey(KbEnter);
  EXPECT_EQ(runDialog(dialog), OkCmd);
  EXPECT_EQ(currentDirectory(), tree.at("inner"));
}

TEST_F(ChDirDialogTest, DrivesListsTheHostsRootsAndMarksTheCurrentOne) {
  DirectoryGuard here(tree.path());
  open();
  dialog->dirList->focusItem(0);
  command(ChangeDirCmd);
  const std::vector<std::string> roots = hostRoots();
  const auto lines = treeLines(dialog->dirList);
  ASSERT_EQ(lines.size(), roots.size() + 1);
  EXPECT_EQ(lines[0], "Drives");
  for (size_t i = 0; i < roots.size(); ++i) {
    const std::string graphics = i + 1 == roots.size() ? " └─" : i == 0 ? "└┬─" : " ├─";
    EXPECT_EQ(lines[i + 1], graphics + roots[i]);
  }
  const std::optional<DirEntry> marked = dialog->dirList->entries()->entryAt(dialog->dirList->cur);
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ(tree.path().rfind(marked->directory, 0), 0u) << "the root holding the directory";
  EXPECT_EQ(dialog->dirInput->text, "Drives");

  focusLine("/");
  command(ChangeDirCmd);
  EXPECT_EQ(dialog->dirList->dir, "/");
  EXPECT_EQ(treeLines(dialog->dirList)[1], "└─┬/");
}

TEST_F(ChDirDialogTest, LinkLoopsDoNotHangTheTree) {
  tree.dir("real");
  tree.link("self", ".");
  tree.link("loop", "loop");
  DirectoryGuard here(tree.path());
  open();
  for (int i = 0; i < 4; ++i) {
    focusLine("self");
    command(ChangeDirCmd);
  }
  EXPECT_EQ(dialog->dirList->dir, tree.path() + "/self/self/self/self");
  EXPECT_EQ(treeLines(dialog->dirList).size(), pathLines(dialog->dirList->dir).size() + 2)
      << "real and self, not the broken loop";
}

TEST_F(ChDirDialogTest, UnreadableDirectoryIsRefusedByOk) {
  // Where the ordinary user can reach it, whatever folder the checkout is in.
  ReachableFolder shared("stddlg-shut");
  ASSERT_FALSE(shared.path().empty()) << "no folder others may pass into";
  std::filesystem::create_directories(shared.at("shut"));
  ::chmod(shared.at("shut").c_str(), 0);
  DirectoryGuard here(shared.path());
  OrdinaryUser user;
  if (!user.active()) {
    GTEST_SKIP() << "no ordinary user to enter as";
  }
  if (!OrdinaryUser::reaches(shared.path())) {
    GTEST_SKIP() << "an ordinary user cannot reach " << shared.path();
  }
  open();
  focusLine("shut");
  command(ChangeDirCmd);
  EXPECT_EQ(treeLines(dialog->dirList).size(), pathLines(shared.at("shut")).size())
      << "listed as empty";
  const std::vector<std::string> watch = {"Invalid directory."};
  std::vector<std::string> boxes;
  dialog->okButton->makeCurrent();
  host().pressKey(KbEnter);
  runDialog(dialog, &boxes, watch);
  EXPECT_EQ(boxes, watch);
}

} // namespace
} // namespace qv::test
