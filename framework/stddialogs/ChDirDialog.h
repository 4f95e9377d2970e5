// The change-directory dialog: the current directory as a small tree (the path
// from the root down, one line a level, then the subdirectories of the shown
// directory), a first line "Drives" that lists the host's roots, an input line,
// and Chdir, Revert and OK. Only OK changes the current directory; the tree
// only ever reads one directory, so a symbolic link loop cannot hang it.
//
// Tree lines show code page 437 text and keep the directory they stand for in
// the host's own bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/Dialog.h"
#include "dialogs/ListBox.h"
#include "objects/Collection.h"

namespace qv {

class Button;
class InputLine;

constexpr uint16_t ChangeDirCmd = 804;
constexpr uint16_t RevertCmd = 805;

// Options of the construction.
constexpr uint16_t ChDirNoLoad = 0x0001;
constexpr uint16_t ChDirHelpButton = 0x0002;

// The directory of the "Drives" line, and the tree's text for it.
inline constexpr std::string_view DrivesName = "Drives";

// Tree graphics, 3 characters each.
inline constexpr std::string_view PathGraphics = "\xC0\xC4\xC2";
inline constexpr std::string_view FirstSubGraphics = "\xC0\xC2\xC4";
inline constexpr std::string_view FurtherSubGraphics = " \xC3\xC4";
inline constexpr std::string_view LastDriveGraphics = " \xC0\xC4";

// One line of the tree.
struct DirEntry {
  std::string displayText; // graphics and the name shown
  std::string directory;   // the full path it stands for (host bytes), or "Drives"
};

class DirEntryCollection : public Collection {
public:
  DirEntryCollection(int16_t aLimit, int16_t aDelta) : Collection(aLimit, aDelta) {}
  // The collection's stored form, each item as two strings.
  explicit DirEntryCollection(Stream& s);

  // An overflow drops the line instead of ending the program.
  void error(int16_t code, int16_t info) override;
  // Items are DirEntry*, owned.
  void disposeItem(Item item) override;
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;

  // Appends a line; answers false (nothing added) when the collection is full.
  bool add(std::string_view displayText, std::string_view directory);
  const DirEntry* entryAt(int i);
};

class DirectoryTree : public ListBox {
public:
  DirectoryTree(const Rect& bounds, ScrollBar* vBar);
  // The ListBox's stored form; dir and cur are not stored.
  explicit DirectoryTree(Stream& s);

  // Also destroys its list.
  void destroy() override;
  void onEvent(Event& e) override;
  // While the tree has the focus its dialog's Chdir button is the default one.
  void changeState(uint16_t flag, bool on) override;
  std::string itemText(int i, int maxLength) override;
  // The current directory's (or drive's) line.
  bool isItemSelected(int i) override;

  // Rebuilds the tree for `path` (a host path, or "Drives").
  void newDirectory(const std::string& path);
  DirEntryCollection* entries() const;
  const DirEntry* focusedEntry() const;

  std::string dir;
  int16_t cur = 0;
};

class ChDirDialog : public Dialog {
public:
  ChDirDialog(uint16_t options, uint16_t historyId);
  // The Dialog's stored form and four subview references; then set up afresh.
  explicit ChDirDialog(Stream& s);

  uint16_t dataLength() override;
  void exportData(void* rec) override;
  void importData(const void* rec) override;
  void onEvent(Event& e) override;
  // OK makes the input line's path the current directory, or says
  // "Invalid directory." and refuses.
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // Shows the current directory in the tree and the input line.
  void setUp();
  // The host path for the input line's text.
  std::string typedDirectory() const;

  InputLine* dirInput = nullptr;
  DirectoryTree* dirList = nullptr;
  Button* okButton = nullptr;
  Button* chDirButton = nullptr;

private:
  void showDirectory(const std::string& path);
  std::string shownDirectory_; // the host bytes last put into the input line
};

// Registers DirEntryCollection (65), DirectoryTree (66) and ChDirDialog (67).
void registerChDirDialog();

} // namespace qv
