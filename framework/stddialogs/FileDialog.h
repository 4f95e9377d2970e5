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

#include <quillview/dialogs/Dialog.h>
#include <quillview/stddialogs/FileChoiceList.h>
#include <quillview/stddialogs/FileDetailsLine.h>
#include <quillview/stddialogs/FileNameInput.h>
#include <quillview/stddialogs/FileNameLength.h>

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
  // The file dialog `v` is in, or none.
  static FileDialog* of(const View* v);

  FileNameInput* fileName = nullptr;
  FileChoiceList* fileList = nullptr;
  std::string wildCard;  // host bytes, at most 79
  std::string directory; // the directory shown, host bytes, ending in '/'

private:
  // The full host path that `typed` (input line text) names, before the
  // wildcard completes it.
  std::string fullPathOf(const std::string& typed) const;
};

// A path for the host: absolutePath, keeping a trailing '/' that names a directory.
std::string expandPath(const std::string& path);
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
