// The change-directory dialog: the current directory as a small tree (the path
// from the root down, one line a level, then the subdirectories of the shown
// directory), a first line "Drives" that lists the host's roots, an input line,
// and Chdir, Revert and OK. Only OK changes the current directory; the tree
// only ever reads one directory, so a symbolic link loop cannot hang it.
//
// Tree lines keep their graphics as code page 437 bytes and their names and
// directories as the host's own bytes; names show by the text rule. A
// directory the dialog put into the input line means its own bytes until the
// user edits the line; typed text means its UTF-8.
#pragma once

#include <span>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The tree's lines, for a directory of any number of subdirectories: one buffer
// of texts and compact line records. A subdirectory's line keeps only its own
// name and refers to the line of the directory it is in for the rest of its
// path, so the lines cost what their names do. The base's array stays empty
// (`count` 0): reach the lines through size() and entryAt().
class DirEntryCollection : public Collection {
public:
  DirEntryCollection(int16_t aLimit, int16_t aDelta);
  // The collection's stored form, each item as two strings.
  explicit DirEntryCollection(Stream& s);

  void destroy() override;
  // Items are DirEntry*, taken (and freed) by insert.
  void disposeItem(Item item) override;
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;
  // Appends a DirEntry* as a line and frees it.
  void insert(Item item) override;
  // count, limit, delta, then each line as two strings. The count is a 16-bit
  // field: beyond 32767 lines the first 32767 are stored.
  void store(Stream& stream) const override;
  void load(Stream& stream) override;

  // Appends a line; answers false (nothing added) when memory runs out.
  bool add(std::string_view displayText, std::string_view directory);
  // Appends the line `indent` blanks deep, then `graphics`, then `shown`,
  // standing for the directory of line `parent` (none: -1) followed by `name`.
  bool addLine(int indent, std::string_view graphics, std::string_view shown, int parent,
               std::string_view name);
  // The last line's branch closes: its first 0xC0 is followed by two 0xC4, or
  // else its first 0xC3 becomes 0xC0 (in the graphics only).
  void closeLastBranch();

  int size() const { return static_cast<int>(lines_.size()); }
  // Line i, none outside 0 .. size() - 1.
  std::optional<DirEntry> entryAt(int i) const;
  std::string displayTextAt(int i) const;
  // Line i as the screen shows it: its graphics as their glyphs' UTF-8, then
  // the name as it stands.
  std::string shownTextAt(int i) const;
  std::string directoryAt(int i) const;

private:
  struct Line {
    uint32_t textAt = 0;
    uint32_t nameAt = 0;
    int32_t parent = -1;
    uint16_t textLength = 0;
    uint16_t nameLength = 0;
    uint16_t indent = 0;
    uint8_t graphicsLength = 0;
    char graphics[3] = {};
  };
  bool addText(std::string_view text, uint32_t& at);

  std::string texts_;
  std::vector<Line> lines_;
  int16_t initialLimit_ = 0; // what the stored limit field grows from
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
  // The current directory's (or root's) line.
  bool isItemSelected(int i) override;
  // The range follows the lines; a list of any other class is destroyed.
  void newList(Collection* aList) override;

  // Rebuilds the tree for `path` (a host path, or "Drives").
  void newDirectory(const std::string& path);
  DirEntryCollection* entries() const;
  std::optional<DirEntry> focusedEntry() const;

  std::string dir;
  int32_t cur = 0;
};

class ChDirDialog : public Dialog {
public:
  ChDirDialog(uint16_t options, uint16_t historyId);
  // The Dialog's stored form and four subview references; then set up afresh.
  explicit ChDirDialog(Stream& s);

  uint16_t dataLength() override;
  void exportData(std::span<uint8_t> rec) override;
  void importData(std::span<const uint8_t> rec) override;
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
  std::string shownText_;      // the line's text they became
  bool edited_ = false;        // the user changed the line since
};

// Registers DirEntryCollection (65), DirectoryTree (66) and ChDirDialog (67).
void registerChDirDialog();

} // namespace qv
