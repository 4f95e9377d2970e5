// The file dialog and its parts. Expansion of a typed name, in the host's terms:
//   1. blanks around the text are dropped, unless they belong to the name of an
//      existing entry (or of the directory a wildcard lists); a name the dialog
//      put into the line and the user left as it is keeps its exact bytes;
//   2. a relative text is taken against the shown directory, and the result is
//      cleaned of "." and ".." parts (a trailing '/' is kept: it names a directory);
//   3. an existing file, a name with an extension, or a directory is final (a
//      file's own name never turns into a wildcard); otherwise the
//      wildcard completes it: nothing typed gives path + wildcard, a wild name
//      gets the wildcard's extension, a plain name the wildcard's extension
//      without its '*' and '?' (nothing when that leaves only the dot, so
//      "notes" under "*.*" stays "notes" rather than becoming another file).
#include "stddialogs/FileDialog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "devices/MemoryPool.h"
#include "devices/TextFormat.h"
#include "devices/TextRule.h"
#include "devices/host/CodePage437.h"
#include "devices/host/Host.h"
#include "devices/host/HostDirectory.h"
#include "devices/host/HostFiles.h"
#include "dialogs/Button.h"
#include "dialogs/History.h"
#include "dialogs/Label.h"
#include "dialogs/MessageBox.h"
#include "menus/Menu.h"
#include "objects/Stream.h"
#include "views/Group.h"
#include "views/ScrollBar.h"

namespace qv {

namespace {

constexpr std::array<const char*, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr uint8_t DetailsPalette[] = {30};
constexpr uint16_t DefaultParentDate = 0x0021; // 1 January 1980

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view s) {
  size_t start = 0;
  size_t end = s.size();
  while (start < end && isBlank(s[start])) {
    ++start;
  }
  while (end > start && isBlank(s[end - 1])) {
    --end;
  }
  return std::string(s.substr(start, end - start));
}

// `s` cut to `columns` display columns (never inside a character) and padded
// with blanks to that width.
std::string fittedTo(std::string_view s, int columns) {
  std::string out(s.substr(0, text::offsetOfColumn(s, columns)));
  out.append(static_cast<size_t>(std::max(columns - text::displayWidth(out), 0)), ' ');
  return out;
}

bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  return path;
}

// A path for the host: absolutePath, keeping a trailing '/' that names a directory.
std::string expandPath(const std::string& path) {
  std::string full = absolutePath(path);
  if (!path.empty() && path.back() == '/' && full != "/") {
    full += '/';
  }
  return full;
}

FileDialog* dialogOf(const View* v) {
  return v != nullptr ? dynamic_cast<FileDialog*>(v->owner) : nullptr;
}

} // namespace

bool isWild(std::string_view path) { return hasWildcards(path); }

void splitFileName(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  dir.assign(path.substr(0, start));
  const std::string_view base = path.substr(start);
  const size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    name.assign(base);
    ext.clear();
  } else {
    name.assign(base.substr(0, dot));
    ext.assign(base.substr(dot));
  }
}

bool isValidFilePath(const std::string& path) {
  std::string dir, name, ext;
  splitFileName(path, dir, name, ext);
  const std::string base = name + ext;
  if (path.size() > MaxFileNameLength || !isValidFileName(base) || base == "." || base == "..") {
    return false;
  }
  DirectoryEntry existing;
  if (entryDetails(path, existing) == 0 && existing.kind != EntryKind::File) {
    return false;
  }
  return dir.empty() || directoryExists(dir);
}

// --- FileNameInput ---------------------------------------------------------------

FileNameInput::FileNameInput(const Rect& bounds, uint16_t aMaxLength)
    : InputLine(bounds, aMaxLength) {
  eventMask |= BroadcastEvent;
}

FileNameInput::FileNameInput(Stream& s) : InputLine(s) {}

void FileNameInput::onEvent(Event& e) {
  const std::string before = showing_ ? text : std::string();
  InputLine::onEvent(e);
  if (showing_ && text != before) {
    // Edited: even if it comes to look like the name again, it is typed text now.
    showing_ = false;
  }
  if (e.what == BroadcastEvent && e.message.command == FileFocusedCmd && (state & Selected) == 0 &&
      e.message.infoPtr != nullptr) {
    const auto* entry = static_cast<const FileEntry*>(e.message.infoPtr);
    std::string bytes = entry->name;
    if (entry->isDirectory()) {
      const FileDialog* dialog = dialogOf(this);
      bytes += '/';
      bytes += dialog != nullptr ? dialog->wildCard : std::string("*.*");
    }
    showName(bytes);
    selectAll(false);
    refresh();
  }
}

void FileNameInput::showName(std::string_view bytes) {
  shownBytes_.assign(cutAtCharacter(bytes, maxLength));
  text = shownBytes_;
  shownText_ = text;
  showing_ = true;
}

std::optional<std::string> FileNameInput::shownNameBytes() const {
  if (!showing_ || text != shownText_) {
    return std::nullopt;
  }
  return shownBytes_;
}

// --- FileChoiceList --------------------------------------------------------------

FileChoiceList::FileChoiceList(const Rect& bounds, ScrollBar* bar) : ListBox(bounds, 2, bar) {}

FileChoiceList::FileChoiceList(Stream& s) : ListBox(s) {
  if (list != nullptr && dynamic_cast<FileEntryCollection*>(list) == nullptr) {
    list->destroy();
    list = nullptr;
    s.invalidData(0);
  }
  const int n = entries() != nullptr ? entries()->size() : 0;
  range = std::min(range, n);
}

void FileChoiceList::destroy() {
  if (list != nullptr) {
    list->destroy();
    list = nullptr;
  }
  ListBox::destroy();
}

uint16_t FileChoiceList::dataLength() { return 0; }

void FileChoiceList::exportData(std::span<uint8_t>) {}

void FileChoiceList::importData(std::span<const uint8_t>) {
  FileDialog* dialog = dialogOf(this);
  if (dialog == nullptr) {
    return;
  }
  if (dialog->directory.empty()) {
    dialog->readDirectory();
  } else {
    readDirectory(dialog->directory + dialog->wildCard);
  }
}

FileEntryCollection* FileChoiceList::entries() const {
  return static_cast<FileEntryCollection*>(list);
}

std::optional<FileEntry> FileChoiceList::focusedEntry() const {
  if (entries() == nullptr || range <= 0) {
    return std::nullopt;
  }
  return entries()->at(focused);
}

std::string FileChoiceList::itemText(int i, int) {
  const FileEntryCollection* all = entries();
  if (all == nullptr || i < 0 || i >= all->size()) {
    return {};
  }
  std::string text(all->nameAt(i));
  if (all->isDirectoryAt(i)) {
    text += '/';
  }
  return text;
}

void FileChoiceList::focusItem(int i) {
  ListBox::focusItem(i);
  if (entries() == nullptr) {
    return;
  }
  if (std::optional<FileEntry> e = entries()->at(i)) {
    broadcastEntry_ = std::move(*e);
    sendMessage(owner, BroadcastEvent, FileFocusedCmd, static_cast<void*>(&broadcastEntry_));
  }
}

void FileChoiceList::newList(Collection* aList) {
  // The base sizes the range from the Collection's own count, which this list
  // does not use: set the range from the entries before anything is focused.
  if (aList != nullptr && dynamic_cast<FileEntryCollection*>(aList) == nullptr) {
    aList->destroy(); // this list shows file entries only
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
  searchPos = 0;
}

FileEntry FileChoiceList::searchKey(std::string_view typed) {
  std::string_view shown = typed;
  if (!shown.empty() && shown.back() == '/') {
    shown.remove_suffix(1);
  }
  FileEntry key;
  key.name.assign(shown);
  const bool directories = (shiftState & ShiftDown) != 0 || (!shown.empty() && shown[0] == '.');
  key.attribute = directories ? FaDirectory : 0;
  return key;
}

void FileChoiceList::onEvent(Event& e) {
  if (e.what == MousePress && e.mouse.isDouble != 0) {
    postEvent(Event::command(OkCmd));
    consumeEvent(e);
    return;
  }
  const int before = focused;
  ListBox::onEvent(e);
  if (focused != before) {
    searchPos = 0;
  }
  if (e.what != KeyPress || entries() == nullptr || (e.charCode() == 0 && e.codePoint == 0)) {
    return;
  }
  searchByKey(e);
}

// searchPos counts the bytes of the focused name matched so far; the cursor
// stands after their columns.
void FileChoiceList::searchByKey(Event& e) {
  const uint8_t c = e.charCode();
  std::string current = range > 0 ? itemText(focused, 255) : std::string();
  const uint16_t oldPos = static_cast<uint16_t>(std::min<size_t>(searchPos, current.size()));
  const int oldColumns = text::displayWidth(std::string_view(current).substr(0, oldPos));
  if (e.keyCode == KbBack) {
    if (oldPos == 0) {
      return;
    }
    current.resize(text::previousBoundary(current, oldPos));
    if (current.empty()) {
      shiftState = host() != nullptr ? host()->readShiftState() : 0;
    }
  } else if (c == '.') {
    jumpToExtension(e, current, oldPos, oldColumns);
    return;
  } else {
    if (oldPos == 0) {
      shiftState = host() != nullptr ? host()->readShiftState() : 0;
    }
    current.resize(oldPos);
    if (e.codePoint != 0) {
      text::appendUtf8(current, e.codePoint);
    } else if (c < 0x80) {
      current += static_cast<char>(c);
    } else {
      text::appendUtf8(current, cp437ToUnicode(c));
    }
  }
  focusSearchMatch(current, oldPos, oldColumns);
  if (searchPos != oldPos || isLetter(c) || e.keyCode == KbCodePoint) {
    consumeEvent(e);
  }
}

// Jumps within the focused name to its extension; the focus stays.
void FileChoiceList::jumpToExtension(Event& e, const std::string& current, uint16_t oldPos,
                                     int oldColumns) {
  const size_t dot = current.find('.');
  searchPos = static_cast<uint16_t>(dot == std::string::npos ? 0 : dot + 1);
  if (range > 0) {
    const int columns = text::displayWidth(std::string_view(current).substr(0, searchPos));
    moveCursor(cursor.x + columns - oldColumns, cursor.y);
  }
  if (searchPos != oldPos) {
    consumeEvent(e);
  }
}

// Focuses the first entry from `searched` on whose name it matches, with the
// cursor after the matched part; keeps the old place when none matches.
void FileChoiceList::focusSearchMatch(const std::string& searched, uint16_t oldPos,
                                      int oldColumns) {
  const int index = entries()->firstFrom(searchKey(searched));
  const std::string found = index < entries()->size() ? itemText(index, 255) : std::string();
  const size_t matched = searched.empty() ? 0 : text::matchFoldedAt(found, 0, searched);
  if (index >= entries()->size() || (!searched.empty() && matched == 0)) {
    searchPos = oldPos;
    return;
  }
  searchPos = static_cast<uint16_t>(matched);
  const int columns = text::displayWidth(std::string_view(found).substr(0, matched));
  if (index != focused) {
    focusItem(index);
    const int height = std::max<int>(size.y, 1);
    const int shownAt = index - firstShown;
    moveCursor((shownAt / height) * columnWidth() + 1 + columns, shownAt % height);
  } else {
    moveCursor(cursor.x + columns - oldColumns, cursor.y);
  }
}

void FileChoiceList::readDirectory(const std::string& wildcard) {
  std::string asked = wildcard;
  if (asked.empty() || asked.back() == '/') {
    asked += "*.*";
  }
  const std::string full = absolutePath(asked);
  const std::string dir = directoryPart(full);
  const std::string pattern = namePart(full);
  auto* collection = new (std::nothrow) FileEntryCollection(0, 5);
  if (collection == nullptr) {
    newList(nullptr);
    messageBox("Too many files.", WarningKind | OkButton);
    return;
  }
  bool outOfMemory = false;
  collection->setDirectory(dir);
  DirectoryReader reader(dir);
  size_t read = 0;
  while (reader.next()) {
    // The pool's reserve is the line: the listing stops before memory is gone.
    if ((++read % 256) == 0 && lowMemory()) {
      outOfMemory = true;
      break;
    }
    const std::string_view name = reader.name();
    if (name.empty() || name[0] == '.') {
      continue; // hidden on this host
    }
    const EntryKind kind = reader.kind();
    bool added = true;
    if (kind == EntryKind::Directory) {
      added = collection->append(name, FaDirectory);
    } else if (kind == EntryKind::File && matchesWildcard(pattern, name)) {
      added = collection->append(name, FaArchive);
    }
    if (!added) {
      outOfMemory = true;
      break;
    }
  }
  if (reader.error() == ENOMEM) {
    outOfMemory = true;
  }
  if (dir != "/") {
    DirectoryEntry parent;
    uint16_t date = DefaultParentDate;
    uint16_t time = 0;
    if (entryDetails(dir + "..", parent) == 0) {
      date = parent.date;
      time = parent.time;
    }
    if (!collection->append(makeFileEntry("..", FaDirectory, date, time, 0))) {
      outOfMemory = true;
    }
  }
  collection->sortEntries();
  newList(collection);
  if (outOfMemory) {
    messageBox("Too many files.", WarningKind | OkButton);
  }
  if (std::optional<FileEntry> first = collection->at(0)) {
    broadcastEntry_ = std::move(*first);
    Event e = Event::broadcast(FileFocusedCmd, &broadcastEntry_);
    if (owner != nullptr) {
      owner->onEvent(e);
    }
  }
}

// --- FileDetailsLine -------------------------------------------------------------

FileDetailsLine::FileDetailsLine(const Rect& bounds) : View(bounds) { eventMask |= BroadcastEvent; }

FileDetailsLine::FileDetailsLine(Stream& s) : View(s) {}

Palette FileDetailsLine::palette() const { return Palette(DetailsPalette); }

std::string FileDetailsLine::detailsText(const FileEntry& entry, int width) {
  const uint16_t date = entry.date();
  const uint16_t time = entry.time();
  const int month = (date >> 5) & 0x0F;
  const std::string monthName = month >= 1 && month <= 12 ? MonthNames[month - 1] : "";
  const int day = date & 0x1F;
  const int year = (date >> 9) + 1980;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
  const char half = hour >= 12 ? 'p' : 'a';
  // Sizes beyond 32 bits would not survive the number directive: the size is
  // a string, its column as wide as its digits. What a wide size needs beyond
  // the standard row comes out of the name's 12 columns.
  const std::string sizeText = entry.isDirectory() ? "Directory" : std::to_string(entry.size);
  const int sizeWidth = std::max<int>(9, static_cast<int>(sizeText.size()));
  const int rowWidth = 45 - 9 + sizeWidth;
  const int nameWidth = std::clamp(12 - std::max(rowWidth - width, 0), 1, 12);
  // The name's column is counted in display columns, which the directive's
  // byte count cannot do for UTF-8.
  const std::string name = fittedTo(entry.name, nameWidth);
  const std::string pattern = " %s %-" + std::to_string(sizeWidth) + "s %3s %2d, %4d  %2d:%02d%cm";
  return formatText(pattern, {&name, &sizeText, &monthName, day, year, shownHour, minute, half});
}

void FileDetailsLine::draw() {
  const uint8_t colour = mapColour(1);
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  DrawBuffer row;
  // Text stops at the pane's edge: a wide character that does not fit there
  // becomes a blank, never half a glyph.
  const auto inPane = [&row, width](int x) {
    return std::span<Cell>(row.cells).subspan(static_cast<size_t>(std::min(x, width)),
                                              static_cast<size_t>(std::max(width - x, 0)));
  };
  row.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
  const FileDialog* dialog = dialogOf(this);
  if (dialog != nullptr) {
    qv::putString(inPane(1), expandPath(dialog->directory + dialog->wildCard), colour);
  }
  writeCells(0, 0, width, 1, row);
  if (size.y > 1) {
    row.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
    if (!entry.name.empty()) {
      qv::putString(inPane(0), detailsText(entry, width), colour);
    }
    writeCells(0, 1, width, 1, row);
  }
  if (size.y > 2) {
    row.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
    writeRepeated(0, 2, width, size.y - 2, row);
  }
}

void FileDetailsLine::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == FileFocusedCmd &&
      e.message.infoPtr != nullptr) {
    entry = *static_cast<const FileEntry*>(e.message.infoPtr);
    refresh();
  }
}

// --- FileDialog ------------------------------------------------------------------

FileDialog::FileDialog(std::string_view wildcard, std::string_view aTitle,
                       std::string_view inputLabel, uint16_t options_, uint16_t historyId)
    : Dialog(Rect(15, 1, 64, 20), aTitle) {
  options |= CenterX | CenterY;
  // Kept whole: a directory part moves into `directory` when the list is read, so
  // only the stored field's limit applies to what remains.
  wildCard.assign(wildcard.substr(0, MaxFileNameLength));

  fileName = new FileNameInput(Rect(3, 3, 31, 4), MaxFileNameLength);
  fileName->showName(wildCard);
  addSubview(fileName);
  const int labelWidth = static_cast<int>(
      std::count_if(inputLabel.begin(), inputLabel.end(), [](char c) { return c != '~'; }));
  addSubview(new Label(Rect(2, 2, 3 + labelWidth, 3), inputLabel, fileName));
  addSubview(new HistoryButton(Rect(31, 3, 34, 4), fileName, historyId));

  auto* bar = new ScrollBar(Rect(3, 14, 34, 15));
  addSubview(bar);
  fileList = new FileChoiceList(Rect(3, 6, 34, 14), bar);
  addSubview(fileList);
  addSubview(new Label(Rect(2, 5, 8, 6), "~F~iles", fileList));

  struct ButtonSpec {
    uint16_t option;
    const char* title;
    uint16_t command;
  };
  constexpr ButtonSpec buttons[] = {
      {WithOpenButton, "~O~pen", FileOpenCmd},
      {WithOkButton, "O~K~", FileOpenCmd},
      {WithReplaceButton, "~R~eplace", FileReplaceCmd},
      {WithClearButton, "~C~lear", FileClearCmd},
  };
  int y = 3;
  uint8_t flag = IsDefault;
  for (const ButtonSpec& b : buttons) {
    if ((options_ & b.option) != 0) {
      addSubview(new Button(Rect(35, y, 46, y + 2), b.title, b.command, flag));
      flag = 0;
      y += 3;
    }
  }
  addSubview(new Button(Rect(35, y, 46, y + 2), "Cancel", CancelCmd, 0));
  y += 3;
  if ((options_ & WithHelpButton) != 0) {
    addSubview(new Button(Rect(35, y, 46, y + 2), "Help", HelpCmd, 0));
  }
  addSubview(new FileDetailsLine(Rect(1, 16, 48, 18)));
  selectNextSubview(false);
  if ((options_ & NoLoadDirectory) == 0) {
    readDirectory();
  }
}

FileDialog::FileDialog(Stream& s) : Dialog(s) {
  uint8_t stored[StoredWildCardBytes] = {};
  s.read(stored, sizeof stored);
  const size_t length = std::min<size_t>(stored[0], StoredWildCardBytes - 1);
  wildCard.assign(reinterpret_cast<const char*>(stored + 1), length);
  fileName = dynamic_cast<FileNameInput*>(readSubviewRef(s));
  fileList = dynamic_cast<FileChoiceList*>(readSubviewRef(s));
  if (s.ok() && fileList != nullptr) {
    readDirectory();
  }
}

void FileDialog::store(Stream& s) const {
  Dialog::store(s);
  uint8_t stored[StoredWildCardBytes] = {};
  const size_t length = std::min<size_t>(wildCard.size(), StoredWildCardBytes - 1);
  stored[0] = static_cast<uint8_t>(length);
  std::memcpy(stored + 1, wildCard.data(), length);
  s.write(stored, sizeof stored);
  writeSubviewRef(s, fileName);
  writeSubviewRef(s, fileList);
}

void FileDialog::readDirectory() {
  if (!directoryPart(wildCard).empty()) {
    // A wildcard that names its directory lists there, and names chosen from
    // that list must expand there too: the directory goes to `directory`.
    const std::string full = absolutePath(wildCard);
    directory = withSlash(directoryPart(full));
    wildCard = namePart(full);
    if (fileList != nullptr) {
      fileList->readDirectory(directory + wildCard);
    }
  } else {
    if (fileList != nullptr) {
      fileList->readDirectory(wildCard);
    }
    const std::string here = currentDirectory();
    directory = withSlash(here.empty() ? std::string("/") : here);
  }
  if (fileList != nullptr) {
    // The pane shows the directory: draw it again now that it is known.
    forEachSubview([](View* v) {
      if (dynamic_cast<FileDetailsLine*>(v) != nullptr) {
        v->refresh();
      }
    });
  }
}

std::string FileDialog::hostPathOf(std::string_view typed) const {
  if (fileName != nullptr && typed == fileName->text) {
    if (std::optional<std::string> bytes = fileName->shownNameBytes()) {
      return *bytes;
    }
  }
  return typedTextToUtf8(typed);
}

std::string FileDialog::fullPathOf(const std::string& typed) const {
  const std::string host = hostPathOf(typed);
  return !host.empty() && host[0] == '/' ? expandPath(host) : expandPath(directory + host);
}

std::string FileDialog::expandedFileName() {
  const std::string text = fileName != nullptr ? fileName->text : std::string();
  std::string typed = trimmed(text);
  std::string s = fullPathOf(typed);
  if (typed != text) {
    // Blanks around the text are the user's slip, unless a name holds them.
    const std::string exact = fullPathOf(text);
    DirectoryEntry existing;
    if (entryDetails(exact, existing) == 0 ||
        (directoryExists(directoryPart(exact)) && !directoryExists(directoryPart(s)))) {
      typed = text;
      s = exact;
    }
  }
  if (fileName != nullptr) {
    fileName->text = typed;
  }
  std::string dir, name, ext;
  splitFileName(s, dir, name, ext);
  // A trailing '/' asks for the wildcard inside that directory.
  DirectoryEntry existing;
  if ((!name.empty() && !ext.empty()) || (s.back() != '/' && entryDetails(s, existing) == 0)) {
    return s;
  }
  std::string wildDir, wildName, wildExt;
  splitFileName(wildCard, wildDir, wildName, wildExt);
  if (name.empty() && ext.empty()) {
    return dir + wildName + wildExt;
  }
  if (name.empty()) {
    return dir + wildName + ext;
  }
  if (isWild(name)) {
    return dir + name + wildExt;
  }
  std::string plainExt;
  for (char c : wildExt) {
    if (c != '*' && c != '?') {
      plainExt += c;
    }
  }
  return plainExt == "." ? dir + name : dir + name + plainExt;
}

void FileDialog::exportData(std::span<uint8_t> rec) {
  if (rec.size() < FileNameDataLength) {
    return;
  }
  const std::string s = expandedFileName();
  uint8_t* bytes = rec.data();
  std::memset(bytes, 0, FileNameDataLength);
  const size_t length = std::min<size_t>(s.size(), MaxFileNameLength);
  bytes[0] = static_cast<uint8_t>(length);
  std::copy_n(s.begin(), length, bytes + 1);
}

void FileDialog::importData(std::span<const uint8_t> rec) {
  if (rec.size() < FileNameDataLength) {
    return;
  }
  Dialog::importData(rec);
  const uint8_t* bytes = rec.data();
  const std::string given(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
  if (fileName != nullptr) {
    fileName->setText(given);
    fileName->showName(given);
    if (!fileName->text.empty() && isWild(fileName->text)) {
      validate(FileInitCmd);
      fileName->makeCurrent();
    }
  }
}

void FileDialog::onEvent(Event& e) {
  Dialog::onEvent(e);
  if (e.what == CommandEvent &&
      (e.message.command == FileOpenCmd || e.message.command == FileReplaceCmd ||
       e.message.command == FileClearCmd) &&
      (state & Modal) != 0) {
    finishModal(e.message.command);
    consumeEvent(e);
  }
}

bool FileDialog::checkDirectory(const std::string& path) {
  if (directoryExists(path.empty() ? std::string("/") : path)) {
    return true;
  }
  messageBox("Invalid drive or directory.", ErrorKind | OkButton);
  if (fileName != nullptr) {
    fileName->makeCurrent();
  }
  return false;
}

bool FileDialog::validate(uint16_t command) {
  if (command == ValidityCheckCmd) {
    return true;
  }
  if (!Dialog::validate(command)) {
    return false;
  }
  const std::string s = expandedFileName();
  if (command == CancelCmd || command == FileClearCmd) {
    return true;
  }
  // An existing name means that very entry, whatever characters it holds.
  DirectoryEntry existing;
  const bool exists = s.back() != '/' && entryDetails(s, existing) == 0;
  if (exists && existing.kind != EntryKind::Directory) {
    if (existing.kind == EntryKind::File && isValidFilePath(s)) {
      return true;
    }
    messageBox("Invalid file name.", ErrorKind | OkButton);
    return false;
  }
  if (exists) {
    directory = withSlash(s);
  } else if (isWild(s)) {
    std::string dir, name, ext;
    splitFileName(s, dir, name, ext);
    if (!checkDirectory(dir)) {
      return false;
    }
    directory = withSlash(dir);
    wildCard = (name + ext).substr(0, StoredWildCardBytes - 1);
  } else if (directoryExists(s)) {
    directory = withSlash(s);
  } else if (isValidFilePath(s)) {
    return true;
  } else {
    messageBox("Invalid file name.", ErrorKind | OkButton);
    return false;
  }
  if (command != FileInitCmd && fileList != nullptr) {
    fileList->makeCurrent();
  }
  if (fileList != nullptr) {
    fileList->readDirectory(directory + wildCard);
  }
  return false;
}

void registerFileDialog() {
  static StreamRegistration registrations[] = {
      registrationFor<FileNameInput>(FileNameInputTypeId),
      registrationFor<FileEntryCollection>(FileEntryCollectionTypeId),
      registrationFor<FileChoiceList>(FileChoiceListTypeId),
      registrationFor<FileDetailsLine>(FileDetailsLineTypeId),
      registrationFor<FileDialog>(FileDialogTypeId),
  };
  registerTypes(registrations);
}

} // namespace qv
