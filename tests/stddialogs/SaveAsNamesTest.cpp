// Save as through the file dialog on a real temporary folder holding names
// that look like the one typed: the editor writes the file named and no other,
// and its window's title shows the name by the text rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "StdDialogTestSupport.h"
#include "support/FileBytes.h"
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/EditorDialogs.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/editor/FileEditor.h>

namespace qv::test {
namespace {

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class SaveAsNamesTest : public StdDialogTest {
protected:
  SaveAsNamesTest() {
    editorPrompt = standardEditorDialog;
    editorFlags = ConfirmReplace | KeepBackup;
  }
  ~SaveAsNamesTest() override { editorPrompt = defaultEditorPrompt; }

  TempTree tree;
};

TEST_F(SaveAsNamesTest, ATypedNameNeverWritesToAFileThatLooksLikeIt) {
  // Each name typed looks like files already there (the old list showed both
  // CJK names as "¿¿¿.txt"; 0x82 and e + U+0301 both show as "é"). Some runs
  // first move the list onto the look-alike, which fills the name line with it.
  struct Case {
    const char* typed; // UTF-8, as the terminal delivers it
    int listMoves;     // Down presses in the list before typing (0: none)
    std::string saved; // the file that must be written
  };
  const Case cases[] = {
      {"¿¿¿.txt", 0, "\xC2\xBF\xC2\xBF\xC2\xBF.txt"},
      {"é.txt", 0, "\xC3\xA9.txt"},
      {"é.txt", 2, "\xC3\xA9.txt"},                   // the list stood on the 0x82 file
      {"¿¿¿.txt", 3, "\xC2\xBF\xC2\xBF\xC2\xBF.txt"}, // and here on 中文字.txt
  };
  const std::pair<std::string, std::string> others[] = {
      {"日本語.txt", "japanese"},
      {"中文字.txt", "chinese"},
      {"\x82.txt", "cp437 byte"},
  };
  for (const Case& c : cases) {
    for (const auto& [name, text] : others) {
      writeText(tree.at(name), text);
    }
    writeText(tree.at("e\xCC\x81.txt"), "decomposed");
    std::filesystem::remove(tree.at("\xC3\xA9.txt"));
    std::filesystem::remove(tree.at("\xC2\xBF\xC2\xBF\xC2\xBF.txt"));
    writeText(tree.at("notes.txt"), "notes");
    DirectoryGuard here(tree.path());

    auto* window = new EditWindow(Rect(0, 0, 80, 20), tree.at("notes.txt"), 1);
    theDesktop->addSubview(window);
    window->editor->content.insertText("saved text ", false);
    bool typed = false;
    app->atIdle = [&] {
      if (typed) {
        host().pressKey(KbEsc); // a message box or anything else unexpected
        return;
      }
      typed = true;
      if (c.listMoves > 0) {
        host().pressKey(KbTab);
        host().pressKey(KbTab); // past the history arrow, into the list
        for (int i = 0; i < c.listMoves; ++i) {
          host().pressKey(KbDown);
        }
        host().pressKey(0x1F00); // Alt-S: back to the name line
      }
      host().typeUtf8(c.typed);
      host().pressKey(KbEnter);
    };
    EXPECT_TRUE(window->editor->saveAs()) << c.typed;
    app->atIdle = nullptr;
    EXPECT_EQ(window->editor->fileName, tree.at(c.saved)) << c.typed;
    EXPECT_EQ(fileText(tree.at(c.saved)), "saved text notes") << c.typed;
    for (const auto& [name, text] : others) {
      EXPECT_EQ(fileText(tree.at(name)), text) << c.typed << " wrote to " << name;
    }
    EXPECT_EQ(fileText(tree.at("e\xCC\x81.txt")), "decomposed") << c.typed;
    for (const std::string& name : namesIn(tree.path())) {
      EXPECT_FALSE(name.ends_with(".bak") || name.ends_with(".BAK")) << c.typed << ": " << name;
    }
    theDesktop->removeSubview(window);
    window->destroy();
  }
}

TEST_F(SaveAsNamesTest, TheEditorsTitleShowsTheNameByTheTextRule) {
  for (const char* name : {"日本語.txt", "bad\xFF.txt"}) {
    writeText(tree.at(name), "x");
  }
  DirectoryGuard here(tree.path());
  auto* japanese = new EditWindow(Rect(0, 0, 80, 10), "日本語.txt", 1);
  theDesktop->addSubview(japanese);
  EXPECT_TRUE(screenShows("/日本語.txt "));
  theDesktop->removeSubview(japanese);
  japanese->destroy();
  auto* bad = new EditWindow(Rect(0, 0, 80, 10), "bad\xFF.txt", 1);
  theDesktop->addSubview(bad);
  EXPECT_TRUE(screenShows("/bad\u00A0.txt ")) << "0xFF is not UTF-8: its cp437 glyph";
  EXPECT_EQ(bad->editor->fileName, tree.at("bad\xFF.txt"));
  theDesktop->removeSubview(bad);
  bad->destroy();
}

} // namespace
} // namespace qv::test
