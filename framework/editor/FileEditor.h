// An editor bound to a disk file: its buffer lives in the buffer heap and grows
// and shrinks in 4 KB steps (with room to spare in large texts); it loads the file, saves it
// (keeping a ".BAK" copy when `KeepBackup` is set), saves under a new name, and asks to save
// changes before it lets its window close.
//
// A save never leaves a half-written file: the text goes to a new file in the
// same directory, which takes the file's place only when it is wholly written,
// and the ".BAK" copy is made before that. Killed at any moment, the name holds
// the old text or the new. A writable file in a folder that takes no new files
// is written in place. Line ends stay as the file has them. A file larger than
// the buffer heap can hold is refused, never cut. The stored form keeps 16-bit
// offsets: a selection past them is stored as none.
#pragma once

#include <string>

#include <quillview/editor/Editor.h>

namespace qv {

class FileEditor : public Editor {
public:
  // Reads `fileName` (a missing file is a new, empty text). An unreadable or too
  // large file leaves the editor not valid, after the prompt.
  FileEditor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
             PositionIndicator* indicator, const std::string& fileName);
  // The editor's stored form, the file name, the selection and the cursor; the
  // file itself is read again from disk.
  explicit FileEditor(Stream& s);

  void onEvent(Event& e) override;
  // ValidityCheckCmd: whether the file could be read. Otherwise, when modified,
  // asks whether to save: yes saves, no discards the changes, cancel refuses.
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;
  void releaseBuffer() override;
  void allocateBuffer() override;
  // Rounds up to 4 KB steps and moves the text after the gap to the new end;
  // false when the buffer heap cannot hold it. Past 64 KB a buffer keeps a
  // sixteenth to spare and shrinks only when far too large, so that typing and
  // moving do not copy the whole text.
  bool resizeBuffer(TextOffset newSize) override;
  void refreshCommands() override;

  // Reads the file into the buffer; false (after the prompt) when it cannot.
  bool readFile();
  // Saves under the file name, or asks for one when untitled.
  bool save();
  // Asks for a new name, then saves under it.
  bool saveAs();
  // Writes the text to the file; false after the prompt when it fails.
  bool saveFile();

  // Empty for an untitled editor; at most MaxFileNameLength characters.
  std::string fileName;
};

// The name in its full path form (absolute, "." and ".." resolved).
std::string fullFileName(const std::string& name);
// The name of the backup copy: directory + name + ".BAK" (a leading dot does not
// start an extension).
std::string backupFileName(const std::string& name);

} // namespace qv
