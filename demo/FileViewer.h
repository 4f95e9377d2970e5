// The file viewer: a text file shown read-only in a window as large as the
// desktop, scrollable both ways. The viewer reads the whole file into lines when
// it is made, and again when it is loaded from a stream (only the name is
// stored). A file that cannot be opened is reported in a message box and leaves
// the viewer invalid, so its window never reaches the desktop.
//
// Any file may be shown: binary bytes appear as screen characters, lines longer
// than 255 characters are cut, and reading stops quietly when memory runs low.
// Reading also stops at the number of lines a scroll bar can count (32,767);
// the window's title then says that the file was cut there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/ScrollingView.h"
#include "views/Window.h"

namespace qv {

// The number the next file window gets; starts at 1 and never goes down.
extern int16_t fileWindowCounter;

// The longest line kept, in characters.
constexpr size_t MaxViewerLineLength = 255;
// The most lines kept: what a scroll bar can count.
constexpr size_t MaxViewerLines = 32767;
// Added to the title of a window whose file has more lines than that.
constexpr char CutNotice[] = " (cut at 32,767 lines)";

class FileViewer : public ScrollingView {
public:
  // Follows the owner's right and bottom edges and reads `fileName`.
  FileViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, const std::string& fileName);
  // The ScrollingView's stored form and the file name; the file is read again.
  explicit FileViewer(Stream& s);

  // Line dy + i at row i, from column dx, in colour 1.
  void draw() override;
  // Once exposed, hands the text's size to the scroll bars again.
  void changeState(uint16_t flag, bool on) override;
  // Answers whether the file could be opened.
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // Reads `name` into lines (a message box when it cannot be opened) and sets the limit.
  void readFile(const std::string& name);

  std::string fileName;
  std::vector<std::string> lines; // an empty line is an empty string
  bool isValid = false;
  // Whether the file has more lines than MaxViewerLines (not stored: a load reads
  // the file again).
  bool cutAtLineLimit = false;
};

class FileWindow : public Window {
public:
  // Covers the desktop, titled with the name, numbered from fileWindowCounter,
  // tileable, with both scroll bars and a viewer on `fileName`.
  explicit FileWindow(const std::string& fileName);
  explicit FileWindow(Stream& s) : Window(s) {}

  // The title, and CutNotice after it when the viewer could not hold the whole
  // file; a name too long for both within `maxLength` loses its beginning.
  std::string titleText(int maxLength) override;
};

// Registers FileViewer (10080) and FileWindow (10081); later calls do nothing.
void registerFileViewer();

} // namespace qv
