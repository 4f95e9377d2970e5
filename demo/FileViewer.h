// The file viewer: a text file shown read-only in a window as large as the
// desktop, scrollable both ways, with find and go-to-line. Only the name is
// stored; loading reads the file again. A file that cannot be opened is
// reported in a message box and leaves the viewer invalid, so its window never
// reaches the desktop.
//
// Any file of any size that fits in memory may be shown, lines of any length
// included: the text is held once (FileViewerText) and read as far as the
// screen needs, the rest in steps while the program is idle. Lines are shown by
// the text rule (UTF-8 as its characters, other bytes as cp437 glyphs) with
// tabs every 8 columns; a wide character cut by an edge shows as a blank.
// Positions are 64-bit: the scroll bars only mirror them, clamped to what a
// bar holds (viewerBarValue), so keys and find reach every line whatever a bar counts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FileViewerText.h"
#include <quillview/devices/DrawBuffer.h>
#include <quillview/views/ScrollingView.h>
#include <quillview/views/Window.h>

namespace qv {

// The number the next file window gets; starts at 1 and never goes down.
extern int16_t fileWindowCounter;

// The viewer's commands, given by the demo's status line while a viewer is focused.
constexpr uint16_t FileViewerFindCmd = 1040;
constexpr uint16_t FileViewerFindNextCmd = 1041;
constexpr uint16_t FileViewerGoToLineCmd = 1042;
// Broadcast while idle: one viewer still reading its file reads a step and
// consumes it, so the sender knows more is to come.
constexpr uint16_t FileViewerReadCmd = 1043;

// Help contexts of the viewer's dialogs.
constexpr uint16_t FileViewerFindHelpContext = 50;
constexpr uint16_t FileViewerGoToLineHelpContext = 51;

// Tab stops are every this many columns.
constexpr int FileViewerTabWidth = 8;

// `v` as a scroll bar holds it: clamped to the bar's value type.
int viewerBarValue(int64_t v);

// The display width of `line`, tabs expanded.
int64_t viewerLineWidth(std::string_view line);
// The column at which byte `offset` of `line` is shown, tabs expanded.
int64_t viewerColumnOf(std::string_view line, size_t offset);

class FileViewer : public ScrollingView {
public:
  // Follows the owner's right and bottom edges and reads `fileName`.
  FileViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, const std::string& fileName);
  // The ScrollingView's stored form and the file name; the file is read again and
  // the stored position kept.
  explicit FileViewer(Stream& s);

  void applyBounds(const Rect& r) override;
  // The lines from topLine, from column leftColumn, in colour 1; a found text in
  // colour 2; after the last line, the notice of what was cut, in colour 2.
  void draw() override;
  // Once exposed, hands the text's size to the scroll bars again.
  void changeState(uint16_t flag, bool on) override;
  // Scroll keys (on 64-bit positions), find, find next, go to line, reading steps.
  void onEvent(Event& e) override;
  // Takes a position a bar was moved to; a bar showing the clamped position changes nothing.
  void syncToBars() override;
  // Answers whether the file could be opened.
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // Reads `name` (a message box when it cannot be opened) and shows its top.
  void readFile(const std::string& name);

  // Lines shown: the text's lines, and the notice's line when something was cut.
  int64_t shownLines() const;
  // The columns the horizontal bar ranges over: the longest line in bytes, or a
  // wider line already shown.
  int64_t widthLimit() const;
  // Moves the view to column `column` and line `line` (0-based), kept in range.
  void scrollToPosition(int64_t column, int64_t line);
  // Shows line `number` (1-based; past the end, the last line) at the top.
  void goToLine(int64_t number);
  // Finds `what` after the found text (or from the top line shown) with the
  // MatchCase and WholeWords options in `flags`; the match is shown and marked.
  // False when the text holds no further match.
  bool findNext(std::string_view what, uint16_t flags);
  // The find dialog, then findNext; "Search string not found." when there is none.
  void find();
  void searchAgain();
  // The go-to-line dialog, then goToLine.
  void askLineNumber();

  std::string fileName;
  FileViewerText text;
  bool isValid = false;
  int64_t topLine = 0;
  int64_t leftColumn = 0;
  // The found text: its line (-1 for none), byte offset and length.
  int64_t foundLine = -1;
  size_t foundOffset = 0;
  size_t foundLength = 0;

private:
  // Leaves the view of the last lines found from the file's end: the whole text
  // is read and the position becomes a line number again.
  void leaveTail();
  void drawLine(std::span<Cell> row, std::string_view line, bool hasFound);
  void updateBars();
  void keepDelta();
  bool scrollByKey(uint16_t keyCode);
  // Columns of the widest line now on the screen.
  int64_t widestOnScreen() const;
  void showFound();
  int64_t widestShown_ = 0;
  // Ctrl-PgDn before the file was read whole shows its last lines, found from its
  // end, until anything else is asked for or the reading ends.
  bool showingTail_ = false;
  std::vector<std::string_view> tailLines_;
};

class FileWindow : public Window {
public:
  // Covers the desktop, titled with the name, numbered from fileWindowCounter,
  // tileable, with both scroll bars and a viewer on `fileName`.
  explicit FileWindow(const std::string& fileName);
  explicit FileWindow(Stream& s) : Window(s) {}
};

// Registers FileViewer (10080) and FileWindow (10081); later calls do nothing.
void registerFileViewer();

} // namespace qv
