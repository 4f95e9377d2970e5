// The file viewer: a text file shown read-only in a window as large as the
// desktop, scrollable both ways. The viewer reads the whole file into lines when
// it is made, and again when it is loaded from a stream (only the name is
// stored). A file that cannot be opened is reported in a message box and leaves
// the viewer invalid, so its window never reaches the desktop.
//
// Any file may be shown: binary bytes appear as screen characters, lines longer
// than 255 characters are cut, and reading stops quietly when memory runs low or
// the number of lines reaches what a scroll bar can count.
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
