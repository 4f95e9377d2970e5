/*
 * Lets the user pick a directory from a tree or type one, and makes it the current directory when
 * the dialog is accepted. setUp and the Chdir and Revert commands load the tree and hand the same
 * path to showDirectory, which keeps the full path beside the text shown. onEvent watches that
 * text for edits, typedDirectory then chooses between the kept path and the typed text, and
 * validate makes the actual change.
 */
#include <quillview/stddialogs/ChDirDialog.h>

#include <algorithm>

#include <quillview/devices/host/HostDirectory.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/menus/Menu.h>
#include <quillview/objects/Stream.h>
#include <quillview/stddialogs/FileEntry.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

// The longest path the input line holds.
constexpr uint16_t MaxDirectoryLength = 255;

bool isDrives(std::string_view path) { return path == DrivesName; }

// A path without its trailing '/', the root excepted.
std::string withoutSlash(std::string path) {
  // The size test keeps "/" whole. One slash goes at most: "/usr/" becomes "/usr", while "/usr//"
  // becomes "/usr/".
  if (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

} // namespace

ChDirDialog::ChDirDialog(uint16_t chDirOptions, uint16_t historyId)
    : Dialog(Rect(16, 2, 64, 20), "Change Directory") {
  options |= CenterX | CenterY;
  dirInput = new InputLine(Rect(3, 3, 30, 4), MaxDirectoryLength);
  addSubview(dirInput);
  addSubview(new Label(Rect(2, 2, 17, 3), "Directory ~n~ame", dirInput));
  addSubview(new HistoryButton(Rect(30, 3, 33, 4), dirInput, historyId));

  auto* bar = new ScrollBar(Rect(32, 6, 33, 16));
  addSubview(bar);
  dirList = new DirectoryTree(Rect(3, 6, 32, 16), bar);
  addSubview(dirList);
  addSubview(new Label(Rect(2, 5, 17, 6), "Directory ~t~ree", dirList));

  okButton = new Button(Rect(35, 6, 45, 8), "O~K~", OkCmd, IsDefault);
  addSubview(okButton);
  chDirButton = new Button(Rect(35, 9, 45, 11), "~C~hdir", ChangeDirCmd, 0);
  addSubview(chDirButton);
  addSubview(new Button(Rect(35, 12, 45, 14), "~R~evert", RevertCmd, 0));
  if ((chDirOptions & ChDirHelpButton) != 0) {
    addSubview(new Button(Rect(35, 15, 45, 17), "Help", HelpCmd, 0));
  }
  // With ChDirNoLoad the tree and the input line stay unfilled until setUp is called.
  if ((chDirOptions & ChDirNoLoad) == 0) {
    setUp();
  }
  selectNextSubview(false);
}

// The references are read in the order store writes them. A reference to another type casts to
// null, which is why the methods test dirList and dirInput before use.
ChDirDialog::ChDirDialog(Stream& s) : Dialog(s) {
  dirList = dynamic_cast<DirectoryTree*>(readSubviewRef(s));
  dirInput = dynamic_cast<InputLine*>(readSubviewRef(s));
  okButton = dynamic_cast<Button*>(readSubviewRef(s));
  chDirButton = dynamic_cast<Button*>(readSubviewRef(s));
  if (s.ok()) {
    setUp();
  }
}

void ChDirDialog::store(Stream& s) const {
  Dialog::store(s);
  writeSubviewRef(s, dirList);
  writeSubviewRef(s, dirInput);
  writeSubviewRef(s, okButton);
  writeSubviewRef(s, chDirButton);
}

// The dialog has no data record; its result is the changed current directory.
uint16_t ChDirDialog::dataLength() { return 0; }
void ChDirDialog::exportData(std::span<uint8_t>) {}
void ChDirDialog::importData(std::span<const uint8_t>) {}

void ChDirDialog::showDirectory(const std::string& path) {
  // A path longer than the line shows cut there, and still means itself.
  shownDirectory_ = path;
  edited_ = false;
  if (dirInput != nullptr) {
    dirInput->setText(cutAtCharacter(path, dirInput->maxLength));
    // Read back from the line after setText, so that typedDirectory compares with what the line
    // really holds, not with the uncut path.
    shownText_ = dirInput->text;
    dirInput->refresh();
  }
}

void ChDirDialog::setUp() {
  if (dirList == nullptr) {
    return;
  }
  std::string here = currentDirectory();
  // An unknown current directory falls back to the root, so the tree has a place to start.
  if (here.empty()) {
    here = "/";
  }
  dirList->newDirectory(here);
  showDirectory(withoutSlash(here));
}

std::string ChDirDialog::typedDirectory() const {
  if (dirInput == nullptr) {
    return {};
  }
  // The flag catches edits made during onEvent, the comparison a text set from elsewhere. For an
  // untouched path of 300 bytes, cut to fit the line's 255, the full 300 bytes are returned.
  if (!edited_ && !shownDirectory_.empty() && dirInput->text == shownText_) {
    return shownDirectory_;
  }
  return typedTextToUtf8(dirInput->text);
}

void ChDirDialog::onEvent(Event& e) {
  // Taken before the base class handles the event, which may change the line. Once edited_ is set
  // no comparison is needed, so the copy is skipped.
  const std::string before = dirInput != nullptr && !edited_ ? dirInput->text : std::string();
  Dialog::onEvent(e);
  if (dirInput != nullptr && !edited_ && dirInput->text != before) {
    edited_ = true; // typed text now, even should it come to look like the directory again
  }
  if (e.what != CommandEvent) {
    return;
  }
  std::string newDir;
  if (e.message.command == RevertCmd) {
    newDir = currentDirectory();
    if (newDir.empty()) {
      newDir = "/";
    }
  } else if (e.message.command == ChangeDirCmd) {
    const std::optional<DirEntry> entry =
        dirList != nullptr ? dirList->focusedEntry() : std::nullopt;
    // Chdir accepts the drives line or an absolute path. With no focused entry, or any other
    // directory text, the command is left unconsumed and nothing changes.
    if (!entry || !(isDrives(entry->directory) ||
                    (!entry->directory.empty() && entry->directory[0] == '/'))) {
      return;
    }
    newDir = entry->directory;
  } else {
    return;
  }
  newDir = withoutSlash(newDir);
  if (dirList != nullptr) {
    dirList->newDirectory(newDir);
    // This runs after the edit check above, so the new text does not count as the user's edit, and
    // showDirectory clears the flag.
    showDirectory(newDir);
    dirList->makeCurrent();
  }
  consumeEvent(e);
}

// Commands other than OK pass without touching the current directory.
bool ChDirDialog::validate(uint16_t command) {
  if (command != OkCmd) {
    return true;
  }
  const std::string typed = typedDirectory();
  const std::string path = typed.empty() ? std::string() : withoutSlash(absolutePath(typed));
  // The order matters: changeDirectory has a lasting effect, so it runs last, after empty text and
  // the drives line are ruled out. Its result 0 means success.
  if (path.empty() || isDrives(typed) || changeDirectory(path) != 0) {
    messageBox("Invalid directory.", ErrorKind | OkButton);
    return false;
  }
  return true;
}

void registerChDirDialog() {
  static StreamRegistration registrations[] = {
      registrationFor<DirEntryCollection>(DirEntryCollectionTypeId),
      registrationFor<DirectoryTree>(DirectoryTreeTypeId),
      registrationFor<ChDirDialog>(ChDirDialogTypeId),
  };
  registerTypes(registrations);
}

} // namespace qv
