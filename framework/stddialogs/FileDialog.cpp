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
#include <quillview/stddialogs/FileDialog.h>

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
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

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

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  return path;
}

} // namespace

std::string expandPath(const std::string& path) {
  std::string full = absolutePath(path);
  if (!path.empty() && path.back() == '/' && full != "/") {
    full += '/';
  }
  return full;
}

FileDialog* FileDialog::of(const View* v) {
  return v != nullptr ? dynamic_cast<FileDialog*>(v->owner) : nullptr;
}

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
  if (!exists && isWild(s)) {
    std::string dir, name, ext;
    splitFileName(s, dir, name, ext);
    if (!checkDirectory(dir)) {
      return false;
    }
    directory = withSlash(dir);
    wildCard = (name + ext).substr(0, StoredWildCardBytes - 1);
  } else if (exists || directoryExists(s)) {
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
