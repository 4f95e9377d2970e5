#include "FileViewer.h"

#include <algorithm>
#include <array>

#include "app/Application.h"
#include "app/Desktop.h"
#include "devices/DrawBuffer.h"
#include "devices/MemoryPool.h"
#include "devices/host/HostFiles.h"
#include "dialogs/MessageBox.h"
#include "objects/Stream.h"
#include "objects/TypeIds.h"
#include "views/ScrollBar.h"

namespace qv {

int16_t fileWindowCounter = 1;

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char EndOfFileMark = 26;
// Memory is looked at every this many lines.
constexpr size_t LowMemoryCheckLines = 64;

// Splits a file into lines as it arrives in pieces. A carriage return ends a
// line and a line feed right after it is skipped; a line feed alone ends a line
// too, as text files on this host are written that way. The end-of-file mark
// ends the text, and the line it ends is kept like a last line without a line
// end. Once the scroll bars' count of lines is reached, the splitter only looks
// whether any text follows, so a file that was cut says so.
class LineSplitter {
public:
  explicit LineSplitter(std::vector<std::string>& lines) : lines_(lines) {}

  // Takes the next piece; false once nothing more is wanted (the end mark, the
  // line count reached with more text after it, or memory running low).
  bool feed(const char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const char c = data[i];
      if (afterReturn_) {
        afterReturn_ = false;
        if (c == LineFeed) {
          continue;
        }
      }
      if (c == EndOfFileMark) {
        finish();
        return false;
      }
      if (lines_.size() >= MaxViewerLines) {
        cut_ = true;
        return false;
      }
      if (c == CarriageReturn || c == LineFeed) {
        afterReturn_ = c == CarriageReturn;
        if (!endLine()) {
          return false;
        }
        continue;
      }
      if (current_.size() < MaxViewerLineLength) {
        current_.push_back(c);
      }
      pending_ = true;
    }
    return true;
  }
  // The last line, when the text does not end with a line end.
  void finish() {
    if (pending_) {
      endLine();
    }
  }
  // Whether text was left unread because the line count was reached.
  bool cut() const { return cut_; }

private:
  bool endLine() {
    lines_.push_back(std::move(current_));
    current_.clear();
    pending_ = false;
    return lines_.size() % LowMemoryCheckLines != 0 || !lowMemory();
  }

  std::vector<std::string>& lines_;
  std::string current_;
  bool pending_ = false;
  bool afterReturn_ = false;
  bool cut_ = false;
};

} // namespace

FileViewer::FileViewer(const Rect& bounds, ScrollBar* hBar_, ScrollBar* vBar_,
                       const std::string& name)
    : ScrollingView(bounds, hBar_, vBar_) {
  growMode = TrackRight | TrackBottom;
  readFile(name);
}

FileViewer::FileViewer(Stream& s) : ScrollingView(s) {
  const std::string name = s.readString();
  if (s.ok()) {
    readFile(name);
  } else {
    fileName = name;
  }
}

void FileViewer::store(Stream& s) const {
  ScrollingView::store(s);
  s.writeString(fileName);
}

void FileViewer::readFile(const std::string& name) {
  isValid = true;
  cutAtLineLimit = false;
  fileName = name;
  lines.clear();
  lines.shrink_to_fit();

  HostFile file;
  // Only a regular file opens for reading: a device or pipe may never end, or wait
  // for a writer, or take the terminal's input.
  if (file.open(name, OpenMode::ReadOnly) != 0) {
    messageBox("Cannot open file %s.", {&fileName}, ErrorKind | OkButton);
    isValid = false;
    limit = Point(0, 0);
    return;
  }
  LineSplitter splitter(lines);
  std::array<char, 16384> buffer{};
  for (;;) {
    size_t got = 0;
    if (file.read(buffer.data(), buffer.size(), got) != 0 || got == 0) {
      splitter.finish();
      break;
    }
    if (!splitter.feed(buffer.data(), got)) {
      break;
    }
  }
  file.close();
  cutAtLineLimit = splitter.cut();

  size_t longest = 0;
  for (const std::string& l : lines) {
    longest = std::max(longest, l.size());
  }
  limit = Point(static_cast<int16_t>(longest), static_cast<int16_t>(lines.size()));
}

void FileViewer::draw() {
  const uint8_t colour = mapColour(1);
  DrawBuffer buffer;
  for (int i = 0; i < size.y; ++i) {
    buffer.putRepeated(0, ' ', colour, static_cast<uint16_t>(size.x));
    const int index = delta.y + i;
    if (index >= 0 && static_cast<size_t>(index) < lines.size()) {
      const std::string& text = lines[static_cast<size_t>(index)];
      if (delta.x >= 0 && static_cast<size_t>(delta.x) < text.size()) {
        const size_t shown =
            std::min(text.size() - static_cast<size_t>(delta.x), static_cast<size_t>(size.x));
        buffer.putString(0, std::string_view(text).substr(static_cast<size_t>(delta.x), shown),
                         colour);
      }
    }
    writeCells(0, i, size.x, 1, buffer);
  }
}

void FileViewer::changeState(uint16_t flag, bool on) {
  ScrollingView::changeState(flag, on);
  if (on && (flag & Exposed) != 0) {
    setLimit(limit.x, limit.y);
  }
}

bool FileViewer::validate(uint16_t) { return isValid; }

FileWindow::FileWindow(const std::string& fileName)
    : Window(theDesktop != nullptr ? theDesktop->extent() : Rect(0, 0, 80, 23), fileName,
             fileWindowCounter) {
  ++fileWindowCounter;
  options |= Tileable;
  ScrollBar* h = addStandardScrollBar(BarHandlesKeys);
  ScrollBar* v = addStandardScrollBar(VerticalBar | BarHandlesKeys);
  Rect r = extent();
  r.grow(-1, -1);
  addSubview(new FileViewer(r, h, v, fileName));
}

std::string FileWindow::titleText(int maxLength) {
  std::string text = Window::titleText(maxLength);
  const View* found = findSubview([](View* p) { return dynamic_cast<FileViewer*>(p) != nullptr; });
  const auto* viewer = static_cast<const FileViewer*>(found);
  if (viewer == nullptr || !viewer->cutAtLineLimit) {
    return text;
  }
  // The notice goes first: a long name gives up its beginning for it.
  const std::string notice = CutNotice;
  const auto room = static_cast<size_t>(std::max(maxLength, 0));
  if (text.size() + notice.size() > room && room > notice.size() + 2) {
    const size_t kept = room - notice.size() - 2;
    text = ".." + text.substr(text.size() > kept ? text.size() - kept : 0);
  }
  return text + notice;
}

void registerFileViewer() {
  static StreamRegistration records[] = {
      registrationFor<FileViewer>(FileViewerTypeId),
      registrationFor<FileWindow>(FileWindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
