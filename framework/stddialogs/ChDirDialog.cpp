// The change-directory dialog, its tree and the tree's lines.
#include "stddialogs/ChDirDialog.h"

#include <algorithm>

#include "devices/host/CodePage437.h"
#include "devices/host/HostDirectory.h"
#include "dialogs/Button.h"
#include "dialogs/History.h"
#include "dialogs/InputLine.h"
#include "dialogs/Label.h"
#include "dialogs/MessageBox.h"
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

namespace {
// The most lines a stored form holds: its count is a 16-bit field.
constexpr int MaxStoredLines = 0x7FFF;
} // namespace

DirEntryCollection::DirEntryCollection(int16_t aLimit, int16_t aDelta)
    : Collection(0, aDelta), initialLimit_(std::max<int16_t>(aLimit, 0)) {
  // The base's array stays empty; the lines live in lines_.
  lines_.reserve(static_cast<size_t>(std::max<int16_t>(aLimit, 0)));
}

DirEntryCollection::DirEntryCollection(Stream& s) { load(s); }

void DirEntryCollection::destroy() {
  lines_.clear();
  lines_.shrink_to_fit();
  texts_.clear();
  texts_.shrink_to_fit();
  Collection::destroy();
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

void DirEntryCollection::insert(Item item) {
  auto* e = static_cast<DirEntry*>(item);
  if (e != nullptr) {
    add(e->displayText, e->directory);
    delete e;
  }
}

bool DirEntryCollection::addText(std::string_view text, uint32_t& at) {
  // Offsets are 32 bits: texts that would pass 4 GiB count as full.
  if (text.size() > 0xFFFF || texts_.size() > 0xFFFFFFFFu - text.size()) {
    return false;
  }
  at = static_cast<uint32_t>(texts_.size());
  texts_.append(text);
  return true;
}

bool DirEntryCollection::addLine(int indent, std::string_view graphics, std::string_view shown,
                                 int parent, std::string_view name) {
  const size_t textsBefore = texts_.size();
  if (lines_.size() == lines_.capacity()) {
    lines_.reserve(std::max<size_t>(16, lines_.size() * 2));
  }
  Line line;
  line.indent = static_cast<uint16_t>(std::clamp(indent, 0, 0xFFFF));
  line.graphicsLength = static_cast<uint8_t>(std::min<size_t>(graphics.size(), 3));
  std::copy_n(graphics.begin(), line.graphicsLength, line.graphics);
  line.parent = parent >= 0 && parent < size() ? parent : -1;
  if (!addText(shown, line.textAt)) {
    return false;
  }
  line.textLength = static_cast<uint16_t>(shown.size());
  if (name == shown) {
    line.nameAt = line.textAt; // the usual case: shown as it is named
  } else if (!addText(name, line.nameAt)) {
    texts_.resize(textsBefore);
    return false;
  }
  line.nameLength = static_cast<uint16_t>(name.size());
  lines_.push_back(line); // room was made above
  return true;
}

bool DirEntryCollection::add(std::string_view displayText, std::string_view directory) {
  // A stored line is its indent, the tree's cp437 graphics and the name in one
  // text: part them again, so the graphics stay cp437 cells whatever byte the
  // name starts with.
  const size_t spaces = std::min(displayText.find_first_not_of(' '), displayText.size());
  const std::string_view rest = displayText.substr(spaces);
  size_t indent = spaces;
  size_t graphics = 0;
  auto startsWith = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
  if (startsWith("\xC0\xC4\xC2") || startsWith("\xC0\xC2\xC4") || startsWith("\xC0\xC4\xC4")) {
    graphics = 3;
  } else if (spaces > 0 && (startsWith("\xC3\xC4") || startsWith("\xC0\xC4"))) {
    indent = spaces - 1; // a further line's graphics start with a blank
    graphics = 3;
  }
  return addLine(static_cast<int>(indent), displayText.substr(indent, graphics),
                 displayText.substr(indent + graphics), -1, directory);
}

void DirEntryCollection::closeLastBranch() {
  if (lines_.empty()) {
    return;
  }
  Line& last = lines_.back();
  char* const begin = last.graphics;
  char* const end = last.graphics + last.graphicsLength;
  if (char* corner = std::find(begin, end, '\xC0'); corner != end) {
    for (char* c = corner + 1; c < end && c <= corner + 2; ++c) {
      *c = '\xC4';
    }
  } else if (char* tee = std::find(begin, end, '\xC3'); tee != end) {
    *tee = '\xC0';
  }
}

std::string DirEntryCollection::displayTextAt(int i) const {
  if (i < 0 || i >= size()) {
    return {};
  }
  const Line& line = lines_[static_cast<size_t>(i)];
  std::string text(line.indent, ' ');
  text.append(line.graphics, line.graphicsLength);
  text.append(std::string_view(texts_).substr(line.textAt, line.textLength));
  return text;
}

std::string DirEntryCollection::shownTextAt(int i) const {
  if (i < 0 || i >= size()) {
    return {};
  }
  const Line& line = lines_[static_cast<size_t>(i)];
  std::string text(line.indent, ' ');
  text += cp437ToUtf8(std::string_view(line.graphics, line.graphicsLength));
  text.append(std::string_view(texts_).substr(line.textAt, line.textLength));
  return text;
}

std::string DirEntryCollection::directoryAt(int i) const {
  if (i < 0 || i >= size()) {
    return {};
  }
  const Line& line = lines_[static_cast<size_t>(i)];
  std::string path;
  // A parent always comes before its lines, so the chain ends.
  if (line.parent >= 0 && line.parent < i) {
    path = directoryAt(line.parent);
    if (path.empty() || path.back() != '/') {
      path += '/';
    }
  }
  path.append(std::string_view(texts_).substr(line.nameAt, line.nameLength));
  return path;
}

std::optional<DirEntry> DirEntryCollection::entryAt(int i) const {
  if (i < 0 || i >= size()) {
    return std::nullopt;
  }
  return DirEntry{displayTextAt(i), directoryAt(i)};
}

void DirEntryCollection::store(Stream& stream) const {
  const int n = std::min(size(), MaxStoredLines);
  // The limit an array of n lines would have grown to, as a plain collection stores it.
  int grown = initialLimit_;
  if (n > grown) {
    grown = delta > 0 ? grown + (n - grown + delta - 1) / delta * delta : n;
  }
  stream.writeI16(static_cast<int16_t>(n));
  stream.writeI16(static_cast<int16_t>(std::min(grown, MaxStoredLines)));
  stream.writeI16(delta);
  for (int i = 0; i < n; ++i) {
    stream.writeString(displayTextAt(i));
    stream.writeString(directoryAt(i));
  }
}

void DirEntryCollection::load(Stream& stream) {
  lines_.clear();
  texts_.clear();
  const int16_t storedCount = stream.readI16();
  stream.readI16(); // the stored limit: the lines size themselves
  delta = stream.readI16();
  // A line's stored form is at least its two length bytes.
  if (!stream.checkCount(storedCount, 2, MaxStoredLines)) {
    return;
  }
  for (int16_t i = 0; i < storedCount && stream.ok(); ++i) {
    const std::string text = stream.readString();
    const std::string directory = stream.readString();
    if (stream.ok() && !add(text, directory)) {
      stream.invalidData(i);
    }
  }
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

std::optional<DirEntry> DirectoryTree::focusedEntry() const {
  if (entries() == nullptr || range <= 0) {
    return std::nullopt;
  }
  return entries()->entryAt(focused);
}

std::string DirectoryTree::itemText(int i, int) {
  return entries() != nullptr ? entries()->shownTextAt(i) : std::string();
}

bool DirectoryTree::isItemSelected(int i) { return i == cur; }

void DirectoryTree::newList(Collection* aList) {
  if (aList != nullptr && dynamic_cast<DirEntryCollection*>(aList) == nullptr) {
    aList->destroy(); // this tree shows its own lines only
    aList = nullptr;
  }
  if (list != nullptr && list != aList) {
    list->destroy();
  }
  list = aList;
  setRange(entries() != nullptr ? entries()->size() : 0);
  if (range > 0) {
    focusItem(0);
  }
  refresh();
}

void DirectoryTree::onEvent(Event& e) {
  if (e.what == MousePress && e.mouse.isDouble != 0) {
    postEvent(Event::command(ChangeDirCmd));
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
  if (isDrives(dir)) {
    const std::vector<std::string> roots = hostRoots();
    const std::string here = currentDirectory();
    size_t best = 0;
    for (size_t i = 0; i < roots.size(); ++i) {
      std::string_view graphics = i + 1 == roots.size() ? LastDriveGraphics
                                  : i == 0              ? FirstSubGraphics
                                                        : FurtherSubGraphics;
      if (rootHolds(roots[i], here) && roots[i].size() >= best) {
        best = roots[i].size();
        cur = lines->size();
      }
      lines->addLine(0, graphics, roots[i], -1, roots[i]);
    }
  } else {
    int indent = 2;
    std::string soFar = "/";
    lines->addLine(0, PathGraphics, "/", -1, "/");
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
      lines->addLine(indent, PathGraphics, name, lines->size() - 1, name);
      indent += 2;
      soFar += '/';
    }
    cur = lines->size() - 1;

    // The host lists a directory in no useful order: show the names sorted.
    // Only directories are kept, and telling them needs no stat on most file
    // systems, so a folder of a million files is read in one quick pass.
    FileEntryCollection subdirectories(0, 5);
    DirectoryReader reader(soFar);
    while (reader.next()) {
      const std::string_view name = reader.name();
      if (!name.empty() && name[0] != '.' && reader.kind() == EntryKind::Directory &&
          !subdirectories.append(name, FaDirectory)) {
        break; // out of memory: the lines read so far are shown
      }
    }
    subdirectories.sortEntries();
    for (int i = 0; i < subdirectories.size(); ++i) {
      const std::string_view graphics = i == 0 ? FirstSubGraphics : FurtherSubGraphics;
      if (!lines->addLine(indent, graphics, subdirectories.nameAt(i), cur,
                          subdirectories.nameAt(i))) {
        break;
      }
    }
    lines->closeLastBranch();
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
void ChDirDialog::exportData(std::span<uint8_t>) {}
void ChDirDialog::importData(std::span<const uint8_t>) {}

void ChDirDialog::showDirectory(const std::string& path) {
  // A path longer than the line shows cut there, and still means itself.
  shownDirectory_ = path;
  edited_ = false;
  if (dirInput != nullptr) {
    dirInput->setText(cutAtCharacter(path, dirInput->maxLength));
    shownText_ = dirInput->text;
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
  if (!edited_ && !shownDirectory_.empty() && dirInput->text == shownText_) {
    return shownDirectory_;
  }
  return typedTextToUtf8(dirInput->text);
}

void ChDirDialog::onEvent(Event& e) {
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
