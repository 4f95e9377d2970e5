// The file editor. Reading, writing and renaming go through the host's file
// services; nothing here touches a file descriptor directly.
#include <quillview/editor/FileEditor.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/editor/BufferHeap.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>

namespace qv {

namespace {

constexpr TextOffset BufferStep = 0x1000;
// Above this a buffer grows with room to spare.
constexpr TextOffset SlackFrom = 0x10000;

TextOffset roundUpToStep(uint64_t n) {
  return static_cast<TextOffset>((n + BufferStep - 1) / BufferStep * BufferStep);
}

// The size a buffer for `n` bytes is given.
TextOffset roomyBufferSize(TextOffset n) {
  return roundUpToStep(n > SlackFrom ? uint64_t{n} + n / 16 : n);
}

// Stored offsets are 16-bit.
uint16_t storedOffset(TextOffset p) { return static_cast<uint16_t>(p); }

bool tooLong(const std::string& name) {
  return name.size() > static_cast<size_t>(MaxFileNameLength);
}

// A NUL byte ends a host path early: such a name (from a damaged stream) would
// reach another file.
bool holdsNul(const std::string& name) { return name.find('\0') != std::string::npos; }

} // namespace

std::string fullFileName(const std::string& name) {
  if (name.empty()) {
    return name;
  }
  std::string path = name;
  if (path[0] != '/') {
    const std::string here = currentDirectory();
    if (here.empty()) {
      return name;
    }
    path = here + "/" + path;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    const size_t slash = std::min(path.find('/', i), path.size());
    const std::string part = path.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) {
    result += "/" + part;
  }
  return result.empty() ? "/" : result;
}

std::string backupFileName(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= base) {
    dot = name.size();
  }
  return name.substr(0, dot) + ".BAK";
}

FileEditor::FileEditor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
                       PositionIndicator* indicatorView, const std::string& name)
    : Editor(bounds, horizontal, vertical, indicatorView, 0, DeferBuffer{}) {
  setUpBuffer();
  fileName = fullFileName(name);
  if (valid && (tooLong(fileName) || holdsNul(fileName))) {
    editorPrompt(ReadErrorPrompt, const_cast<char*>(fileName.c_str()));
    valid = false;
  }
  if (valid) {
    valid = readFile();
  }
}

FileEditor::FileEditor(Stream& s) : Editor(s, DeferBuffer{}) {
  content.lock(); // until first exposed
  setUpBuffer();
  fileName = s.readString();
  if (valid && s.ok() && holdsNul(fileName)) {
    editorPrompt(ReadErrorPrompt, const_cast<char*>(fileName.c_str()));
    valid = false;
  }
  if (valid && s.ok()) {
    valid = readFile();
  }
  const TextOffset start = s.readU16();
  const TextOffset end = s.readU16();
  const TextOffset cursorAt = s.readU16();
  // The file may have changed since: a selection inside a character or a line
  // break would split it.
  const auto isBoundary = [this](TextOffset p) {
    return p == 0 || content.nextChar(content.prevChar(p)) == p;
  };
  if (valid && start <= end && end <= content.textLength && isBoundary(start) && isBoundary(end)) {
    content.setSelection(start, end, cursorAt == start);
    content.trackCursor(true);
  }
}

void FileEditor::store(Stream& s) const {
  Editor::store(s);
  s.writeString(fileName);
  const EditBuffer& c = content;
  // A selection the 16-bit fields cannot carry is stored as none at the start.
  const bool fits = c.selectionEnd <= 0xFFFF;
  s.writeU16(fits ? storedOffset(c.selectionStart) : 0);
  s.writeU16(fits ? storedOffset(c.selectionEnd) : 0);
  s.writeU16(fits ? storedOffset(c.cursorOffset) : 0);
}

void FileEditor::allocateBuffer() {
  // The heap hands out an empty buffer; reading the file gives it its size.
  content.bufferSize = 0;
  newBuffer(&content.buffer);
}

void FileEditor::releaseBuffer() { disposeBuffer(&content.buffer); }

bool FileEditor::resizeBuffer(TextOffset newSize) {
  EditBuffer& c = content;
  const TextOffset oldSize = c.bufferSize;
  TextOffset n = roomyBufferSize(newSize);
  if (newSize <= oldSize && oldSize <= roundUpToStep(uint64_t{n} + n / 8)) {
    return true; // big enough and not far too big
  }
  if (n > oldSize && !setBufferSize(&c.buffer, n)) {
    // Near the heap's capacity: no room to spare, just what is asked.
    n = roundUpToStep(newSize);
    if (n > oldSize && !setBufferSize(&c.buffer, n)) {
      return false;
    }
  }
  if (n == oldSize) {
    return true;
  }
  const size_t tail = static_cast<size_t>(c.textLength - c.cursorOffset) + c.deletedCount;
  std::memmove(c.buffer + n - tail, c.buffer + oldSize - tail, tail);
  if (n < oldSize) {
    setBufferSize(&c.buffer, n);
  }
  c.bufferSize = n;
  c.gapLength = n - c.textLength;
  return true;
}

bool FileEditor::readFile() {
  bool ok = false;
  TextOffset length = 0;
  HostFile file;
  // Only a regular file opens for reading, so a pipe or a device is an error here.
  const int openError = file.open(fileName, OpenMode::ReadOnly);
  int64_t fileSize = 0;
  if (openError == ENOENT) {
    ok = true; // a new file
  } else if (openError != 0 || file.size(fileSize) != 0) {
    // Anything but a missing file is an error: taking an unreadable file as new
    // would let a save write over it.
    editorPrompt(ReadErrorPrompt, const_cast<char*>(fileName.c_str()));
  } else if (fileSize < 0 || static_cast<uint64_t>(fileSize) > uint64_t{bufferHeapCapacity} * 16 ||
             !resizeBuffer(static_cast<TextOffset>(fileSize))) {
    editorPrompt(OutOfMemoryPrompt, nullptr);
  } else {
    length = static_cast<TextOffset>(fileSize);
    size_t got = 0;
    uint8_t* at = content.buffer + content.bufferSize - length;
    if (file.read(at, length, got) != 0 || got != length) {
      editorPrompt(ReadErrorPrompt, const_cast<char*>(fileName.c_str()));
      length = 0;
    } else {
      ok = true;
    }
  }
  file.close();
  content.setTextLength(ok ? length : 0);
  return ok;
}

bool FileEditor::save() { return fileName.empty() ? saveAs() : saveFile(); }

bool FileEditor::saveAs() {
  char name[MaxFileNameLength + 1] = {};
  std::memcpy(name, fileName.data(), std::min<size_t>(fileName.size(), MaxFileNameLength));
  if (editorPrompt(SaveAsPrompt, name) == CancelCmd) {
    return false;
  }
  name[MaxFileNameLength] = 0;
  const std::string chosen = fullFileName(name);
  if (tooLong(chosen)) {
    editorPrompt(CreateErrorPrompt, const_cast<char*>(chosen.c_str()));
    return false;
  }
  fileName = chosen;
  sendMessage(owner, BroadcastEvent, TitleChangedCmd, static_cast<void*>(this));
  const bool saved = saveFile();
  if (isClipboard()) {
    fileName.clear();
  }
  return saved;
}

bool FileEditor::saveFile() {
  void* info = const_cast<char*>(fileName.c_str());
  if (!valid) {
    // The file could not be read: writing the empty text would destroy it.
    editorPrompt(WriteErrorPrompt, info);
    return false;
  }
  FileInfo existing;
  const bool exists = statFile(fileName, existing) == 0;
  if (exists && !existing.isRegular) {
    // A directory or a device is never renamed away or replaced by a file.
    editorPrompt(CreateErrorPrompt, info);
    return false;
  }
  // Through a symbolic link the file it leads to is written (and backed up);
  // the link stays a link.
  std::string target = exists ? physicalPath(fileName) : std::string();
  if (target.empty()) {
    target = fileName;
  }
  SafeFileWriter::Options saving;
  // A writable file in a folder that takes no new files is still saved, in place.
  saving.inPlaceFallback = true;
  const std::string backup = backupFileName(target);
  if ((editorFlags & KeepBackup) != 0 && backup != target && !tooLong(backup)) {
    saving.backup = backup;
  }
  SafeFileWriter writer(target, saving);
  HostFile file;
  if (writer.open(file) != 0) {
    editorPrompt(CreateErrorPrompt, info);
    return false;
  }
  const EditBuffer& c = content;
  size_t written = 0;
  bool ok = file.write(c.buffer, c.cursorOffset, written) == 0 && written == c.cursorOffset;
  const size_t tail = c.textLength - c.cursorOffset;
  ok = ok && file.write(c.buffer + c.cursorOffset + c.gapLength, tail, written) == 0 &&
       written == tail;
  if (!ok) {
    writer.discard(file);
  }
  // The text stays modified in memory until a save has wholly succeeded.
  if (!ok || writer.commit(file) != 0) {
    editorPrompt(WriteErrorPrompt, info);
    return false;
  }
  content.modified = false;
  content.update(UpdateCursor);
  return true;
}

bool FileEditor::validate(uint16_t command) {
  if (command == ValidityCheckCmd) {
    return valid;
  }
  if (!content.modified) {
    return true;
  }
  const uint16_t answer =
      fileName.empty() ? editorPrompt(SaveUntitledPrompt, nullptr)
                       : editorPrompt(SaveChangesPrompt, const_cast<char*>(fileName.c_str()));
  switch (answer) {
  case YesCmd: return save();
  case NoCmd: content.modified = false; return true;
  default: return false;
  }
}

void FileEditor::onEvent(Event& e) {
  Editor::onEvent(e);
  if (e.what == CommandEvent) {
    if (e.message.command == SaveCmd) {
      save();
      consumeEvent(e);
    } else if (e.message.command == SaveAsCmd) {
      saveAs();
      consumeEvent(e);
    }
  }
}

void FileEditor::refreshCommands() {
  Editor::refreshCommands();
  setCommandState(SaveCmd, true);
  setCommandState(SaveAsCmd, true);
}

} // namespace qv
