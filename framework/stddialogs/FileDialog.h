// The standard file dialog: a name input with its history, a two-column list
// of the matching files and the subdirectories of the shown directory, a pane
// with the details of the focused entry, and a column of buttons chosen by
// option bits. Typing a wildcard or a directory and pressing the default button
// moves the list there; a plain file name is checked and handed back as a full
// path of the host's own bytes.
//
// Paths are the host's ('/' separates, '/' is the root). Names show by the text
// rule. A name the dialog put into the input line (from the list, or the one it
// was given) means its own bytes while the line still holds it untouched; text
// the user typed means its UTF-8. What is shown is never looked up among the
// listed names, so two names that look alike never stand for each other. The
// dialog never changes the current directory.
#pragma once

#include <span>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/Dialog.h"
#include "dialogs/InputLine.h"
#include "dialogs/ListBox.h"
#include "stddialogs/FileEntry.h"
#include "stddialogs/FileNameLength.h"

namespace qv {

// Commands of the file dialog.
constexpr uint16_t FileOpenCmd = 800;
constexpr uint16_t FileReplaceCmd = 801;
constexpr uint16_t FileClearCmd = 802;
constexpr uint16_t FileInitCmd = 803;    // validation at start-up, no button
constexpr uint16_t FileFocusedCmd = 806; // broadcast: info = the focused FileEntry

// Options of the construction.
constexpr uint16_t WithOkButton = 0x0001;
constexpr uint16_t WithOpenButton = 0x0002;
constexpr uint16_t WithReplaceButton = 0x0004;
constexpr uint16_t WithClearButton = 0x0008;
constexpr uint16_t WithHelpButton = 0x0010;
constexpr uint16_t NoLoadDirectory = 0x0100;

// The dialog's data record is a length byte and MaxFileNameLength bytes.
constexpr uint16_t FileNameDataLength = MaxFileNameLength + 1;
// The wildcard's room in the stored form, length byte included.
constexpr uint16_t StoredWildCardBytes = 80;

class FileDialog;

// The name input: also fills itself from the list's focused entry while the
// user is not typing in it.
class FileNameInput : public InputLine {
public:
  FileNameInput(const Rect& bounds, uint16_t maxLength);
  explicit FileNameInput(Stream& s);

  void onEvent(Event& e) override;

  // Shows the name given by its own bytes (cut, at a character's end, to the
  // line's maximum), which the line then stands for until its text changes.
  void showName(std::string_view bytes);
  // The bytes of the name shown while the line still holds the text
  // showName gave it and the user has not edited it; none otherwise.
  std::optional<std::string> shownNameBytes() const;

private:
  std::string shownBytes_;
  std::string shownText_;
  bool showing_ = false;
};

class FileChoiceList : public ListBox {
public:
  // Two columns, scrolled by `bar` (a horizontal bar pages through the columns).
  FileChoiceList(const Rect& bounds, ScrollBar* bar);
  // The ListBox's stored form.
  explicit FileChoiceList(Stream& s);

  // Also destroys its list.
  void destroy() override;
  uint16_t dataLength() override;
  void exportData(std::span<uint8_t> rec) override;
  // Re-reads the directory; the record is ignored.
  void importData(std::span<const uint8_t> rec) override;
  void onEvent(Event& e) override;
  void focusItem(int i) override;
  // The name, with '/' appended for a directory (drawn by the text rule).
  std::string itemText(int i, int maxLength) override;
  // Also starts the incremental search afresh. A list of any other class is
  // destroyed and the box shows none.
  void newList(Collection* aList) override;

  // The entry to search for when `typed` has been typed.
  virtual FileEntry searchKey(std::string_view typed);

  // Lists the files matching `wildcard` (a path whose last part may hold '*'
  // and '?'; relative paths start at the current directory), then the
  // subdirectories, then ".." unless the directory is the root. Special files
  // (FIFOs, sockets, devices, links that lead nowhere) are not listed. An
  // unreadable directory lists as empty. When memory runs out the entries read
  // so far stay and "Too many files." is shown.
  void readDirectory(const std::string& wildcard);

  // The entries shown (none before the first listing).
  FileEntryCollection* entries() const;
  // The focused entry, none on an empty list.
  std::optional<FileEntry> focusedEntry() const;

  uint16_t searchPos = 0;
  uint8_t shiftState = 0;

private:
  // The incremental search: key press `e` edits the searched name.
  void searchByKey(Event& e);
  void jumpToExtension(Event& e, const std::string& current, uint16_t oldPos, int oldColumns);
  void focusSearchMatch(const std::string& searched, uint16_t oldPos, int oldColumns);

  // The entry the last FileFocusedCmd carried: it lives as long as the broadcast.
  FileEntry broadcastEntry_;
};

// The pane with the shown directory and the details of the focused entry.
class FileDetailsLine : public View {
public:
  explicit FileDetailsLine(const Rect& bounds);
  explicit FileDetailsLine(Stream& s);

  void draw() override;
  // Entry 30 of the dialog palette (the information pane).
  Palette palette() const override;
  void onEvent(Event& e) override;

  // The details row for `entry` in a pane `width` columns wide, the name cut
  // and padded to its column by display width. A size wider than its column
  // takes its room from the name, never loses a digit.
  static std::string detailsText(const FileEntry& entry, int width = StandardDetailsWidth);
  static constexpr int StandardDetailsWidth = 47;

  FileEntry entry;
};

class FileDialog : public Dialog {
public:
  // `wildcard` and the name typed later are host paths (relative to the
  // current directory or absolute); `options` are the With... bits and
  // NoLoadDirectory.
  FileDialog(std::string_view wildcard, std::string_view title, std::string_view inputLabel,
             uint16_t options, uint16_t historyId);
  // The Dialog's stored form, the wildcard and the two subview references; the
  // directory is read afresh.
  explicit FileDialog(Stream& s);

  // The record: a length byte and the expanded file name, zero-padded to
  // FileNameDataLength bytes (a name longer than that is cut).
  void exportData(std::span<uint8_t> rec) override;
  // The input line takes the record's name; a wildcard moves the list there.
  void importData(std::span<const uint8_t> rec) override;
  void onEvent(Event& e) override;
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // The list reads the current directory with the wildcard; directory := that
  // directory with '/' appended.
  void readDirectory();
  // The input line's text as a full host path (see the expansion rules in
  // FileDialog.cpp).
  std::string expandedFileName();
  // A host path for text in the input line: the bytes of the name the dialog
  // put there while it stands untouched, else the UTF-8 of the text.
  std::string hostPathOf(std::string_view typed) const;
  // Whether `path` names an existing directory; otherwise tells the user
  // "Invalid drive or directory." and focuses the input line.
  bool checkDirectory(const std::string& path);

  FileNameInput* fileName = nullptr;
  FileChoiceList* fileList = nullptr;
  std::string wildCard;  // host bytes, at most 79
  std::string directory; // the directory shown, host bytes, ending in '/'

private:
  // The full host path that `typed` (input line text) names, before the
  // wildcard completes it.
  std::string fullPathOf(const std::string& typed) const;
};

// Whether `path` holds a wildcard character.
bool isWild(std::string_view path);
// The host's test of a file name: the directory part (if any) is an existing
// directory, the name is one the host accepts, the whole fits the record, and
// an existing entry of that name is a file (no FIFO, socket, device or link
// that leads nowhere).
bool isValidFilePath(const std::string& path);
// Splits `path` into the part up to its last '/', the name and the extension
// (from the name's last '.', unless the name starts with it).
void splitFileName(std::string_view path, std::string& dir, std::string& name, std::string& ext);

// Registers FileNameInput (60), FileEntryCollection (61), FileChoiceList (62),
// FileDetailsLine (63) and FileDialog (64).
void registerFileDialog();

} // namespace qv
