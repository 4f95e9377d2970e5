#include <quillview/dialogs/StaticText.h>

#include <algorithm>
#include <string_view>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {

constexpr uint8_t staticTextPalette[] = {6};

constexpr char CentreMark = 3;
constexpr char LineEnd = 13;
constexpr char LineFeed = 10;

// Lines break between clusters and are measured in columns. A space that
// carries a combining mark is part of the text, not a place to break.
bool isBreakSpace(std::string_view s, size_t p) {
  return s[p] == ' ' && text::nextBoundary(s, p) == p + 1;
}

size_t skipSpaces(std::string_view s, size_t p) {
  while (p < s.size() && isBreakSpace(s, p)) {
    ++p;
  }
  return p;
}

int columnsBetween(std::string_view s, size_t from, size_t to) {
  return text::displayWidth(s.substr(from, to - from));
}

// The end of the line that starts at `i`: whole words while they fit in
// `width`, else the one word too wide for a line cut where it stops fitting.
size_t lineEnd(std::string_view s, size_t i, int width) {
  const size_t l = s.size();
  size_t p = i;
  size_t j;
  do {
    j = p;
    p = skipSpaces(s, p);
    while (p < l && !isBreakSpace(s, p) && s[p] != LineEnd) {
      p = text::nextBoundary(s, p);
    }
  } while (!(p >= l || columnsBetween(s, i, p) >= width || s[p] == LineEnd));
  if (columnsBetween(s, i, p) <= width) {
    return p;
  }
  if (j > i) {
    return j;
  }
  p = i + text::offsetOfColumn(s.substr(i), width);
  if (p == i && width > 0) {
    p = text::nextBoundary(s, i);
  }
  return p;
}

// Where the line after one ending at `p` starts: past the spaces, and past the
// line end (with its line feed) that closes a paragraph, which also ends centring.
size_t nextLineStart(std::string_view s, size_t p, bool& centre) {
  const size_t l = s.size();
  p = skipSpaces(s, p);
  if (p < l && s[p] == LineEnd) {
    centre = false;
    ++p;
    if (p < l && s[p] == LineFeed) {
      ++p;
    }
  }
  return p;
}

} // namespace

StaticText::StaticText(const Rect& bounds, std::string_view text_) : View(bounds), text(text_) {}

StaticText::StaticText(Stream& s) : View(s) { text = s.readString(); }

void StaticText::store(Stream& s) const {
  View::store(s);
  s.writeString(text);
}

Palette StaticText::palette() const { return Palette(staticTextPalette); }

std::string StaticText::getText() const { return text; }

void StaticText::draw() {
  const uint8_t colour = mapColour(1);
  const std::string shown = getText();
  const std::string_view s = shown;
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  size_t p = 0;
  bool centre = false;
  DrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
    if (p < s.size()) {
      if (s[p] == CentreMark) {
        centre = true;
        ++p;
      }
      const size_t i = p;
      p = lineEnd(s, i, width);
      const int start = centre ? std::max((width - columnsBetween(s, i, p)) / 2, 0) : 0;
      if (p > i && start < width) {
        qv::putString(b.from(start).first(static_cast<size_t>(width - start)), s.substr(i, p - i),
                      colour);
      }
      p = nextLineStart(s, p, centre);
    }
    writeCells(0, y, width, 1, b.data());
  }
}

} // namespace qv
