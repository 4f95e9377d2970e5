// The change-directory dialog, its tree and the tree's lines.
#include "stddialogs/ChDirDialog.h"

#include <algorithm>

#include "devices/host/CodePage437.h"
#include "devices/host/HostDirectory.h"
#include "dialogs/Button.h"
#include "dialogs/History.h"
#include "dialogs/InputLine.h"
#include "dialogs/MessageBox.h"
#include "dialogs/StaticText.h"
#include "menus/Menu.h"
#include "objects/Stream.h"
#include "stddialogs/FileEntry.h"
#include "views/ScrollBar.h"

namespace qv {

namespace {

// The longest path the input line holds.
constexpr uint16_t MaxDirectoryLength = 255;

bool isDrives(std::string_view path) { return path == DrivesName; }

// Whether `point` (a root) holds `path`.
bool rootHolds(const std::string& point, const std::string& path) {
  if (point == "/") {
    return true;
  }
  return path.compare(0, point.size(), point) == 0 &&
         (path.size() == point.size() || path[point.size()] == '/');
}

// A path without its trailing '/', the root excepted.
std::string withoutSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

} // namespace

// --- DirEntryCollection ------------------------------------------------------------

DirEntryCollection::DirEntryCollection(Stream& s) { load(s); }

void DirEntryCollection::error(int16_t code, int16_t info) {
  if (code != CollectionOverflow) {
    Collection::error(code, info);
  }
}

void DirEntryCollection::disposeItem(Item item) { delete static_cast<DirEntry*>(item); }

Collection::Item DirEntryCollection::readItem(Stream& stream) {
  auto* e = new DirEntry();
  e->displayText = stream.readString();
  e->directory = stream.readString();
  return e;
}

void DirEntryCollection::writeItem(Stream& stream, Item item) const {
  const auto* e = static_cast<const DirEntry*>(item);
  stream.writeString(e->displayText);
  stream.writeString(e->directory);
}

bool DirEntryCollection::add(std::string_view displayText, std::string_view directory) {
  if (count >= MaxCollectionSize) {
    return false;
  }
  auto* e = new DirEntry{std::string(displayText), std::string(directory)};
  insert(e);
  return true;
}

const DirEntry* DirEntryCollection::entryAt(int i) {
  return i >= 0 && i < count ? static_cast<const DirEntry*>(itemAt(static_cast<int16_t>(i)))
                             : nullptr;
}

// --- DirectoryTree -----------------------------------------------------------------

DirectoryTree::DirectoryTree(const Rect& bounds, ScrollBar* aVBar) : ListBox(bounds, 1, aVBar) {}

DirectoryTree::DirectoryTree(Stream& s) : ListBox(s) {
  if (list != nullptr && dynamic_cast<DirEntryCollection*>(list) == nullptr) {
    list->destroy();
    list = nullptr;
    range = 0;
    s.invalidData(0);
  }
}

void DirectoryTree::destroy() {
  if (list != nullptr) {
    list->destroy();
    list = nullptr;
  }
  ListBox::destroy();
}

DirEntryCollection* DirectoryTree::entries() const {
  return static_cast<DirEntryCollection*>(list);
}

const DirEntry* DirectoryTree::focusedEntry() const {
  return entries() != nullptr && range > 0 ? entries()->entryAt(focused) : nullptr;
}

std::string DirectoryTree::itemText(int i, int) {
  const DirEntry* e = entries() != nullptr ? entries()->entryAt(i) : nullptr;
  return e != nullptr ? e->displayText : std::string();
}

bool DirectoryTree::isItemSelected(int i) { return i == cur; }

void DirectoryTree::onEvent(Event& e) {
  if (e.what == MousePress && e.mouse.isDouble != 0) {
    Event chdir;
    chdir.what = CommandEvent;
    chdir.message.command = ChangeDirCmd;
    chdir.message.infoPtr = nullptr;
    postEvent(chdir);
    consumeEvent(e);
    return;
  }
  ListBox::onEvent(e);
}

void DirectoryTree::changeState(uint16_t flag, bool on) {
  ListBox::changeState(flag, on);
  if ((flag & Focused) != 0) {
    auto* dialog = dynamic_cast<ChDirDialog*>(owner);
    if (dialog != nullptr && dialog->chDirButton != nullptr) {
      dialog->chDirButton->makeDefault(on);
    }
  }
}

void DirectoryTree::newDirectory(const std::string& path) {
  dir = path;
  auto* lines = new DirEntryCollection(5, 5);
  lines->add(DrivesName, DrivesName);
  cur = 0;
  size_t lastPrefix = 0; // where the last line's graphics end
  if (isDrives(dir)) {
    const std::vector<std::string> roots = hostRoots();
    const std::string here = currentDirectory();
    size_t best = 0;
    for (size_t i = 0; i < roots.size(); ++i) {
      std::string_view graphics = i + 1 == roots.size() ? LastDriveGraphics
                                  : i == 0              ? FirstSubGraphics
                                                        : FurtherSubGraphics;
      const std::string text = std::string(graphics) + shownNameOf(roots[i]);
      if (rootHolds(roots[i], here) && roots[i].size() >= best) {
        best = roots[i].size();
        cur = static_cast<int16_t>(lines->count);
      }
      lines->add(text, roots[i]);
      lastPrefix = graphics.size();
    }
  } else {
    std::string indent = "  ";
    std::string soFar = "/";
    lines->add(std::string(PathGraphics) + "/", "/");
    lastPrefix = PathGraphics.size();
    size_t start = 1;
    while (start < dir.size()) {
      size_t end = dir.find('/', start);
      if (end == std::string::npos) {
        end = dir.size();
      }
      const std::string name = dir.substr(start, end - start);
      start = end + 1;
      if (name.empty()) {
        continue;
      }
      soFar += name;
      lines->add(indent + std::string(PathGraphics) + shownNameOf(name), soFar);
      lastPrefix = indent.size() + PathGraphics.size();
      indent += "  ";
      soFar += '/';
    }
    cur = static_cast<int16_t>(lines->count - 1);

    // The host lists a directory in no useful order: show the names sorted.
    std::vector<DirectoryEntry> found;
    qv::readDirectory(soFar, found);
    std::vector<FileEntry> subdirectories;
    for (const DirectoryEntry& d : found) {
      if ((d.attribute & FaDirectory) != 0 && !d.name.empty() && d.name[0] != '.') {
        subdirectories.push_back(makeFileEntry(d.name, FaDirectory, 0, 0, 0));
      }
    }
    std::sort(subdirectories.begin(), subdirectories.end(),
              [](const FileEntry& a, const FileEntry& b) { return compareFileEntries(a, b) < 0; });
    bool first = true;
    for (const FileEntry& sub : subdirectories) {
      const std::string_view graphics = first ? FirstSubGraphics : FurtherSubGraphics;
      if (!lines->add(indent + std::string(graphics) + sub.shownName, soFar + sub.name)) {
        break;
      }
      lastPrefix = indent.size() + graphics.size();
      first = false;
    }
    // The last line closes its branch.
    auto* lastLine = static_cast<DirEntry*>(lines->itemAt(static_cast<int16_t>(lines->count - 1)));
    std::string& text = lastLine->displayText;
    const size_t prefix = std::min(lastPrefix, text.size());
    const size_t corner = text.find('\xC0');
    const size_t tee = text.find('\xC3');
    if (corner != std::string::npos && corner < prefix) {
      for (size_t k = corner + 1; k <= corner + 2 && k < prefix; ++k) {
        text[k] = '\xC4';
      }
    } else if (tee != std::string::npos && tee < prefix) {
      text[tee] = '\xC0';
    }
  }
  newList(lines);
  focusItemClamped(cur);
}

// --- ChDirDialog -------------------------------------------------------------------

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
  if ((chDirOptions & ChDirNoLoad) == 0) {
    setUp();
  }
  selectNextSubview(false);
}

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

uint16_t ChDirDialog::dataLength() { return 0; }
void ChDirDialog::exportData(void*) {}
void ChDirDialog::importData(const void*) {}

void ChDirDialog::showDirectory(const std::string& path) {
  shownDirectory_ = path;
  if (dirInput != nullptr) {
    dirInput->setText(shownNameOf(path));
    dirInput->refresh();
  }
}

void ChDirDialog::setUp() {
  if (dirList == nullptr) {
    return;
  }
  std::string here = currentDirectory();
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
  // The line shows the screen's text of a directory put there by the dialog:
  // that directory is meant by its own bytes.
  // A path longer than the line shows cut there, and still means itself.
  if (!shownDirectory_.empty() &&
      dirInput->text == shownNameOf(shownDirectory_).substr(0, dirInput->maxLength)) {
    return shownDirectory_;
  }
  return cp437ToUtf8(dirInput->text);
}

void ChDirDialog::onEvent(Event& e) {
  Dialog::onEvent(e);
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
    const DirEntry* entry = dirList != nullptr ? dirList->focusedEntry() : nullptr;
    if (entry == nullptr || !(isDrives(entry->directory) ||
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
    showDirectory(newDir);
    dirList->makeCurrent();
  }
  consumeEvent(e);
}

bool ChDirDialog::validate(uint16_t command) {
  if (command != OkCmd) {
    return true;
  }
  const std::string typed = typedDirectory();
  const std::string path = typed.empty() ? std::string() : withoutSlash(absolutePath(typed));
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
