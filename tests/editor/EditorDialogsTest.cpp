// The standard editor dialogs in a real application on the headless host: the
// find and replace dialogs fill the editor's records, and a file editor's
// prompts become message boxes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "editor/EditorTestKit.h"
#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include "support/ScriptedApplication.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/EditorDialogs.h>
#include <quillview/editor/FileEditor.h>
#include <quillview/stddialogs/FileDialog.h>

namespace qv::test {
namespace {

// Runs the library's own find, replace, message and file dialogs against one edit window and
// checks what they leave in the editor, its options and the disk. The fixture gives the window a
// modified 29-character text with the cursor at 0 and routes the editor's prompts to
// standardEditorDialog. A test queues its keys, or hooks atNextIdle, before it issues the command,
// because the call returns only once the dialog has closed. The destructor body restores the
// default prompt and destroys the application while session_, the host under it, still exists.
class EditorDialogsTest : public ::testing::Test {
protected:
  EditorDialogsTest() : session_(80, 25, DeviceSession::Start::LayerOnly) {
    app = makeApplication<ScriptedApplication>();
    app->idleLimit = 300;
    editorPrompt = standardEditorDialog;
    editorFlags = ConfirmReplace | KeepBackup;
    findText.clear();
    replaceText.clear();
    window = new EditWindow(Rect(0, 0, 60, 15), "", 1);
    theDesktop->addSubview(window);
    // A file editor's buffer grows as text comes in.
    EditBuffer& text = window->editor->content;
    text.insertText("alpha beta Beta alphabet beta", false);
    // Searches run forward from the cursor, so it goes back to the start to have all three matches
    // ahead of it.
    text.moveCursor(0, 0);
  }
  ~EditorDialogsTest() override {
    editorPrompt = defaultEditorPrompt;
    app->destroy();
  }
  HeadlessHost& host() { return session_.host(); }
  void command(uint16_t c) { sendCommand(*window->editor, c); }

  DeviceSession session_;
  ScriptedApplication* app = nullptr;
  EditWindow* window = nullptr;
};

TEST_F(EditorDialogsTest, RecordsMatchTheDialogData) {
  Dialog* find = makeFindDialog();
  // The records travel as raw bytes, so the dialog's data length has to equal the record's size: a
  // longer one would run past the end of the record.
  EXPECT_EQ(find->dataLength(), sizeof(FindRecord));
  FindRecord in;
  in.setFindText("needle");
  in.setOptionWord(WholeWords | ConfirmReplace);
  find->importData(recordBytes(in));
  FindRecord out;
  find->exportData(recordBytes(out));
  EXPECT_EQ(out.findText(), "needle");
  EXPECT_EQ(out.optionWord(), WholeWords | ConfirmReplace);
  find->destroy();
  Dialog* replace = makeReplaceDialog();
  EXPECT_EQ(replace->dataLength(), sizeof(ReplaceRecord));
  replace->destroy();
}

TEST_F(EditorDialogsTest, FindDialogSearchesWithItsOptions) {
  // Type the text, tick "Whole words only" with its hot key, then OK.
  host().typeText("beta");
  // Tab leaves the input line first; there a w would be typed into the search text instead of
  // ticking the box.
  host().pressKey(KbTab);
  host().pressKey(HeadlessHost::keyCodeOf('w'));
  host().pressKey(KbEnter);
  command(FindCmd);
  EXPECT_EQ(findText, "beta");
  EXPECT_EQ(editorFlags & (WholeWords | MatchCase), WholeWords);
  // The match covers offsets 6 to 10 and leaves the cursor at its end, so the next search starts
  // past it and finds Beta at 11.
  EXPECT_EQ(textPicture(window->editor->content), "alpha <beta|> Beta alphabet beta");
  // Search again (Ctrl-L) finds the next one, case folded.
  pressKey(host(), *window->editor, {0x260C});
  EXPECT_EQ(textPicture(window->editor->content), "alpha beta <Beta|> alphabet beta");
  EXPECT_EQ(app->starvedRuns, 0);
}

TEST_F(EditorDialogsTest, ReplaceAllWithConfirmation) {
  // Old text "beta", new text "gamma", options: whole words, prompt, replace all.
  host().typeText("beta");
  host().pressKey(KbTab);
  host().typeText("gamma");
  host().pressKey(KbTab);
  host().pressKey(HeadlessHost::keyCodeOf('w'));
  host().pressKey(HeadlessHost::keyCodeOf('r'));
  host().pressKey(KbEnter);
  // Three confirmations: yes, no, yes.
  host().pressKey(HeadlessHost::keyCodeOf('y'));
  host().pressKey(HeadlessHost::keyCodeOf('n'));
  host().pressKey(HeadlessHost::keyCodeOf('y'));
  command(ReplaceCmd);
  // With case folded the matches are beta, Beta and beta; the no to the second one leaves it alone
  // and the search goes on to the third.
  EXPECT_EQ(window->editor->content.text(), "alpha gamma Beta alphabet gamma");
  EXPECT_EQ(app->starvedRuns, 0);
}

TEST_F(EditorDialogsTest, SaveChangesBecomesAQuestion) {
  FileEditor* e = window->editor;
  pressKey(host(), *e, {HeadlessHost::keyCodeOf('x')});
  std::string shown;
  // The hook runs while the message box is waiting, so it can copy the screen before its n closes
  // the box.
  app->atNextIdle = [&] {
    for (const std::string& row : screenRows(host())) {
      shown += row + "\n";
    }
    host().pressKey(HeadlessHost::keyCodeOf('n'));
  };
  EXPECT_TRUE(e->validate(CloseCmd)) << "No closes without saving";
  EXPECT_NE(shown.find("Save untitled file?"), std::string::npos) << shown;
  EXPECT_FALSE(e->content.modified);
  EXPECT_EQ(app->starvedRuns, 0);
}

TEST_F(EditorDialogsTest, SaveAsAsksWithTheFileDialog) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("QV_TEST_TMP");
  const fs::path dir = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                       ("editor-saveas-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "present.txt") << "x";
  FileEditor* e = window->editor;
  // The dialog hands back the typed name as a full path.
  std::string shown;
  app->atNextIdle = [&] {
    for (const std::string& row : screenRows(host())) {
      shown += row + "\n";
    }
    // The name goes in as dir/sub/../saved.txt and must come back as dir/saved.txt, with the
    // detour folded away.
    host().typeText((dir / "sub" / ".." / "saved.txt").string());
    host().pressKey(KbEnter);
  };
  const fs::path saved = dir / "saved.txt";
  EXPECT_TRUE(e->saveAs());
  EXPECT_NE(shown.find("Save file as"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Files"), std::string::npos) << shown;
  EXPECT_EQ(e->fileName, saved.string());
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "alpha beta Beta alphabet beta");
  EXPECT_EQ(window->titleText(255), saved.string());
  EXPECT_EQ(app->starvedRuns, 0);
  fs::remove_all(dir);
}

TEST_F(EditorDialogsTest, SaveAsDialogIsTheFileDialog) {
  Dialog* d = makeSaveAsDialog();
  // makeSaveAsDialog hands back a plain Dialog, so the cast proves the kind; the ASSERT stops the
  // test because the next lines use files.
  auto* files = dynamic_cast<FileDialog*>(d);
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->title, "Save file as");
  EXPECT_EQ(d->dataLength(), FileNameDataLength);
  d->destroy();
  // Cancel leaves the name and saves nothing.
  app->atNextIdle = [&] { host().pressKey(KbEsc); };
  // Esc makes saveAs fail before the name or the modified mark changes.
  EXPECT_FALSE(window->editor->saveAs());
  EXPECT_TRUE(window->editor->fileName.empty());
  EXPECT_TRUE(window->editor->content.modified);
}

} // namespace
} // namespace qv::test
