/*
 * Lists a directory's files and subdirectories and finds entries as their names are typed.
 * readDirectory fills a FileEntryCollection, sorts it and gives it to newList, which owns it from
 * then on and focuses the first entry. Each focus change made through focusItem broadcasts a copy
 * of the entry to the owner, so other views can follow. Typed characters pass through onEvent to
 * searchByKey, which extends or shortens the matched part of the focused name and lets
 * focusSearchMatch move the focus. searchPos and shiftState carry the search from one key to the
 * next.
 */
#include <quillview/stddialogs/FileChoiceList.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/menus/Menu.h>
#include <quillview/objects/Stream.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

constexpr uint16_t DefaultParentDate = 0x0021; // 1 January 1980

bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

FileChoiceList::FileChoiceList(const Rect& bounds, ScrollBar* bar) : ListBox(bounds, 2, bar) {}

FileChoiceList::FileChoiceList(Stream& s) : ListBox(s) {
  // entries() casts without a check, so a collection of any other class is destroyed here and the
  // stream marked invalid.
  if (list != nullptr && dynamic_cast<FileEntryCollection*>(list) == nullptr) {
    list->destroy();
    list = nullptr;
    s.invalidData(0);
  }
  const int n = entries() != nullptr ? entries()->size() : 0;
  // The stored range may exceed the entries actually loaded; without a list it becomes 0.
  range = std::min(range, n);
}

void FileChoiceList::destroy() {
  if (list != nullptr) {
    list->destroy();
    list = nullptr;
  }
  ListBox::destroy();
}

// The list contributes no bytes to a data record, yet importData still acts as the signal to read
// the directory.
uint16_t FileChoiceList::dataLength() { return 0; }

void FileChoiceList::exportData(std::span<uint8_t>) {}

void FileChoiceList::importData(std::span<const uint8_t>) {
  FileDialog* dialog = FileDialog::of(this);
  if (dialog == nullptr) {
    return;
  }
  // An empty directory means the dialog has not settled on one yet, so the dialog does the
  // reading.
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
    // The message carries a pointer into this object, and the next focus change overwrites the
    // entry: a receiver that wants to keep it must copy it.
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
  // The same list may be passed again; destroying it then would leave a dangling pointer.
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
  // itemText adds the '/' for display, while the collection's names lack it, so it must not take
  // part in the search.
  if (!shown.empty() && shown.back() == '/') {
    shown.remove_suffix(1);
  }
  FileEntry key;
  key.name.assign(shown);
  // With Shift held the search is for a directory. So is one for a leading dot, because
  // readDirectory lists no other such name than "..".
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
  // A focus moved by the base, with an arrow key for instance, ends the search. Moves made by the
  // search itself come later and keep searchPos.
  if (focused != before) {
    searchPos = 0;
  }
  // Keys with neither a character code nor a code point cannot extend a name.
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
  // searchPos may be left over from a longer name, so it is held within the current one.
  const uint16_t oldPos = static_cast<uint16_t>(std::min<size_t>(searchPos, current.size()));
  const int oldColumns = text::displayWidth(std::string_view(current).substr(0, oldPos));
  if (e.keyCode == KbBack) {
    if (oldPos == 0) {
      return;
    }
    // One whole character goes, however many bytes it has in UTF-8, so the text never ends inside
    // one.
    current.resize(text::previousBoundary(current, oldPos));
    if (current.empty()) {
      // Shift is read when a search starts or is emptied and then kept, so later letters can be
      // typed without holding it.
      shiftState = host() != nullptr ? host()->readShiftState() : 0;
    }
  } else if (c == '.') {
    jumpToExtension(e, current, oldPos, oldColumns);
    return;
  } else {
    if (oldPos == 0) {
      shiftState = host() != nullptr ? host()->readShiftState() : 0;
    }
    // The rest of the focused name was not typed: with "notes" focused and 2 bytes matched, typing
    // 'w' searches for "now".
    current.resize(oldPos);
    // The name is UTF-8, so the key's code point is preferred, ASCII is taken as it is and a
    // higher code is translated from cp437.
    if (e.codePoint != 0) {
      text::appendUtf8(current, e.codePoint);
    } else if (c < 0x80) {
      current += static_cast<char>(c);
    } else {
      text::appendUtf8(current, cp437ToUnicode(c));
    }
  }
  focusSearchMatch(current, oldPos, oldColumns);
  // A letter is consumed even when nothing matches, while an unmatched digit is left for others to
  // handle.
  if (searchPos != oldPos || isLetter(c) || e.keyCode == KbCodePoint) {
    consumeEvent(e);
  }
}

// Jumps within the focused name to its extension; the focus stays.
void FileChoiceList::jumpToExtension(Event& e, const std::string& current, uint16_t oldPos,
                                     int oldColumns) {
  const size_t dot = current.find('.');
  // In "notes.txt" the dot is at 5, so searchPos becomes 6 and the next key continues in "txt". A
  // name without a dot puts the search back at its start.
  searchPos = static_cast<uint16_t>(dot == std::string::npos ? 0 : dot + 1);
  if (range > 0) {
    const int columns = text::displayWidth(std::string_view(current).substr(0, searchPos));
    // The cursor moves by the difference in columns, so it need not know where the item is drawn.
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
  // The count is in bytes of the found name, which may differ from the bytes typed because letter
  // case is folded.
  const size_t matched = searched.empty() ? 0 : text::matchFoldedAt(found, 0, searched);
  // firstFrom can answer an entry that merely sorts after the key, so a name that does not match
  // counts as no result. An emptied search accepts the first entry.
  if (index >= entries()->size() || (!searched.empty() && matched == 0)) {
    searchPos = oldPos;
    return;
  }
  searchPos = static_cast<uint16_t>(matched);
  const int columns = text::displayWidth(std::string_view(found).substr(0, matched));
  if (index != focused) {
    focusItem(index);
    // At least 1, because the height divides below.
    const int height = std::max<int>(size.y, 1);
    const int shownAt = index - firstShown;
    // Items run down each column: with a height of 5, the item 7 places after firstShown is in
    // column 1, row 2.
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
    // The wildcard applies to files only; directories stay listed so the user can still move
    // through them.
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
  // The root has no parent to go to. Elsewhere ".." is added by hand, since the loop skips names
  // with a leading dot, and it keeps the default date if its details cannot be read.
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
  // Sorting must come before newList, which focuses and broadcasts entry 0.
  collection->sortEntries();
  newList(collection);
  if (outOfMemory) {
    messageBox("Too many files.", WarningKind | OkButton);
  }
  // newList now owns the collection but keeps it alive, so it can still be read. This broadcast
  // goes straight to the owner's onEvent.
  if (std::optional<FileEntry> first = collection->at(0)) {
    broadcastEntry_ = std::move(*first);
    Event e = Event::broadcast(FileFocusedCmd, &broadcastEntry_);
    if (owner != nullptr) {
      owner->onEvent(e);
    }
  }
}

} // namespace qv
