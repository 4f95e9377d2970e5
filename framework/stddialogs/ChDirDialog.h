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
#include <string>

#include <quillview/dialogs/Dialog.h>
#include <quillview/stddialogs/DirectoryTree.h>

namespace qv {

class Button;
class InputLine;

constexpr uint16_t ChangeDirCmd = 804;
constexpr uint16_t RevertCmd = 805;

// Options of the construction.
constexpr uint16_t ChDirNoLoad = 0x0001;
constexpr uint16_t ChDirHelpButton = 0x0002;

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
