// Frame drawing (line masks, title, number, icons) and its mouse handling.
#include <quillview/views/Frame.h>

#include <algorithm>
#include <string>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Window.h>

namespace qv {

namespace {

constexpr uint8_t FramePalette[] = {1, 1, 2, 2, 3};

// Line masks for a row's first cell, the cells between and its last cell.
struct RowMasks {
  uint8_t left, middle, right;
};
// Top, middle and bottom rows, passive (single lines) and active (double).
constexpr RowMasks PassiveTop = {0x06, 0x0A, 0x0C};
// A middle mask of 0 gives a blank, which clears the inside of the frame.
constexpr RowMasks PassiveMiddle = {0x05, 0x00, 0x05};
constexpr RowMasks PassiveBottom = {0x03, 0x0A, 0x09};
// The line masks are the passive ones plus FrameDoubleLines, which moves the lookup to the second
// half of FrameChars: 0x06 gives 0xDA, 0x16 gives 0xC9.
constexpr RowMasks ActiveTop = {0x16, 0x1A, 0x1C};
constexpr RowMasks ActiveMiddle = {0x15, 0x00, 0x15};
constexpr RowMasks ActiveBottom = {0x13, 0x1A, 0x19};

constexpr int RowCells = static_cast<int>(DrawBuffer::size());

void setCell(DrawBuffer& row, int x, uint8_t c, uint8_t attr) {
  if (x >= 0 && x < RowCells) {
    row[static_cast<size_t>(x)] = makeCell(c, attr);
  }
}

// Changes the character only and keeps the attribute already in the cell, so the cell must have
// been filled before.
void setCharacter(DrawBuffer& row, int x, uint8_t c) {
  if (x >= 0 && x < RowCells) {
    row[static_cast<size_t>(x)] = makeCell(c, cellAttribute(row[static_cast<size_t>(x)]));
  }
}

// A tilde string with whole cells, so an attribute of 0 is still written.
void putIcon(DrawBuffer& row, int x, std::string_view s, uint16_t pair) {
  bool high = false;
  for (char ch : s) {
    // A tilde switches between the pair's low and high byte and takes no cell: "[~\xFE~]" fills
    // three cells, the middle one in the high colour.
    if (ch == '~') {
      high = !high;
      continue;
    }
    setCell(row, x++, static_cast<uint8_t>(ch),
            static_cast<uint8_t>(high ? pair >> 8 : pair & 0xFF));
  }
}

} // namespace

Frame::Frame(const Rect& bounds) : View(bounds) {
  growMode = TrackRight | TrackBottom;
  eventMask |= BroadcastEvent;
}

Frame::Frame(Stream& s) : View(s) {}

Palette Frame::palette() const { return Palette(FramePalette); }

Window* Frame::window() const { return dynamic_cast<Window*>(owner); }

// Collects a line mask for each cell first and looks up characters only at the end, so that lines
// meeting in one cell combine by OR into a junction.
void Frame::buildRow(DrawBuffer& row, int y, uint8_t left, uint8_t middle, uint8_t right,
                     uint8_t colour) const {
  int w = std::min<int>(size.x, RowCells);
  if (w <= 0) {
    return;
  }
  std::array<uint8_t, DrawBuffer::size()> mask;
  mask[0] = left;
  std::fill(mask.begin() + 1, mask.begin() + w, middle);
  mask[static_cast<size_t>(w - 1)] = right;
  if (owner != nullptr) {
    for (View* p = owner->firstSubview(); p != nullptr && p != this; p = p->nextSibling()) {
      if ((p->options & Framed) == 0 || (p->state & Visible) == 0) {
        continue;
      }
      // The subview's border lies just outside its bounds: d is -1 on the row above it, size.y on
      // the row below it.
      int d = y - p->origin.y;
      uint16_t value;
      if (d == -1) {
        // The low byte is the mask at the left end, the high byte the line between the ends, and
        // their XOR the right end: 0x06 ^ 0x0A is 0x0C, down and left.
        value = 0x0A06;
      } else if (d >= 0 && d < p->size.y) {
        value = 0x0005;
      } else if (d == p->size.y) {
        value = 0x0A03;
      } else {
        continue;
      }
      // Clamped so that a - 1 and b stay within the row. A subview over columns 5 to 14 has its
      // ends at 4 and 15.
      int a = std::max<int>(p->origin.x, 1);
      int b = std::min<int>(p->origin.x + p->size.x, w - 1);
      if (a >= b) {
        continue;
      }
      uint8_t low = static_cast<uint8_t>(value & 0xFF);
      uint8_t high = static_cast<uint8_t>(value >> 8);
      mask[static_cast<size_t>(a - 1)] |= low;
      // On the passive top edge 0x0A | 0x0C makes 0x0E, the T-junction 0xC2; on the active one
      // 0x1E gives 0xD1.
      mask[static_cast<size_t>(b)] |= static_cast<uint8_t>(low ^ high);
      if (high != 0) {
        for (int i = a; i < b; ++i) {
          mask[static_cast<size_t>(i)] |= high;
        }
      }
    }
  }
  for (int i = 0; i < w; ++i) {
    row[static_cast<size_t>(i)] = makeCell(FrameChars[mask[static_cast<size_t>(i)] & 0x1F], colour);
  }
}

// Draws the top row with number, title and icons, then the middle rows, then the bottom row, all
// through one buffer. Each row is rebuilt before its extras go on top.
void Frame::draw() {
  Window* win = window();
  uint8_t flags = win != nullptr ? win->flags : 0;
  uint16_t framePair;
  uint8_t titleColour;
  bool doubleLines = false;
  if ((state & Active) == 0) {
    framePair = colourPair(0x0101);
    titleColour = static_cast<uint8_t>(colourPair(2));
  } else if ((state & Dragging) != 0) {
    framePair = colourPair(0x0505);
    titleColour = static_cast<uint8_t>(colourPair(5));
  } else {
    // The low byte (3) colours the lines, the high byte (5) the part of an icon between tildes.
    framePair = colourPair(0x0503);
    titleColour = static_cast<uint8_t>(colourPair(4));
    doubleLines = true;
  }
  const uint8_t frameColour = static_cast<uint8_t>(framePair & 0xFF);
  const RowMasks& top = doubleLines ? ActiveTop : PassiveTop;
  const RowMasks& middle = doubleLines ? ActiveMiddle : PassiveMiddle;
  const RowMasks& bottom = doubleLines ? ActiveBottom : PassiveBottom;
  const int w = size.x;
  const bool active = (state & Active) != 0;

  // Columns offered to titleText: a 40-column window with a close icon and a number leaves 40 - 10
  // - 6 - 4 = 20.
  int maxTitle = w - 10;
  if ((flags & (CanClose | CanZoom)) != 0) {
    maxTitle -= 6;
  }
  DrawBuffer row;
  buildRow(row, 0, top.left, top.middle, top.right, frameColour);
  if (win != nullptr && win->number >= 1 && win->number <= 9) {
    maxTitle -= 4;
    // With a zoom icon in columns w - 5 to w - 3, the number moves left to w - 7.
    setCharacter(row, (flags & CanZoom) != 0 ? w - 7 : w - 3,
                 static_cast<uint8_t>('0' + win->number));
  }
  std::string t = win != nullptr ? win->titleText(maxTitle) : std::string();
  if (!t.empty()) {
    // The title is text (UTF-8 by the text rule), cut by columns, never inside a cluster.
    const int room = std::max(std::min(text::displayWidth(t), w - 10), 0);
    const std::string_view shown = std::string_view(t).substr(0, text::offsetOfColumn(t, room));
    const int l = text::displayWidth(shown);
    int s = (w - l) / 2;
    setCell(row, s - 1, ' ', titleColour);
    // In a window wider than the buffer the centred title may end past it, and subspan needs a
    // range inside; setCell checks its own column.
    if (s >= 0 && s + l <= RowCells) {
      putString(std::span<Cell>(row.cells).subspan(static_cast<size_t>(s), static_cast<size_t>(l)),
                shown, titleColour);
    }
    setCell(row, s + l, ' ', titleColour);
  }
  // The icon columns here must match the ones onEvent tests. A flag can be set only when win
  // exists, so win needs no check below.
  if (active) {
    if ((flags & CanClose) != 0) {
      putIcon(row, 2, "[~\xFE~]", framePair);
    }
    if ((flags & CanZoom) != 0) {
      putIcon(row, w - 5, "[~\x18~]", framePair);
      Point min, max;
      win->sizeRange(min, max);
      // At its largest size the window shows 0x12 in place of the arrow, in the icon's colour.
      if (win->size == max) {
        setCharacter(row, w - 4, 0x12);
      }
    }
  }
  const int shown = std::min(w, RowCells);
  writeRepeated(0, 0, shown, 1, row.data());
  // Only the rows inside the owner's clip can show: a stored frame may be thousands
  // of rows tall.
  const Rect clipped = clipRect();
  const int middleEnd = std::min<int>(clipped.b.y, size.y - 1);
  // Starts at 1 and stops before size.y - 1, as the top and bottom rows are drawn apart. Each row
  // is built anew because the subviews' borders differ from row to row.
  for (int y = std::max<int>(clipped.a.y, 1); y < middleEnd; ++y) {
    buildRow(row, y, middle.left, middle.middle, middle.right, frameColour);
    writeRepeated(0, y, shown, 1, row.data());
  }
  buildRow(row, size.y - 1, bottom.left, bottom.middle, bottom.right, frameColour);
  if (active && (flags & CanResize) != 0) {
    putIcon(row, w - 2, "~\xC4\xD9~", framePair);
  }
  writeRepeated(0, size.y - 1, shown, 1, row.data());
}

// Needs a window, which onEvent has checked. The mode is added to the window's own dragMode for
// this call only, and a window without an owner gets nearly the whole 16-bit range as limits.
void Frame::dragWindow(Event& e, uint8_t mode) {
  Window* win = window();
  Rect limits =
      win->owner != nullptr ? win->owner->extent() : Rect(-0x7FFF, -0x7FFF, 0x7FFF, 0x7FFF);
  Point min, max;
  win->sizeRange(min, max);
  win->trackDrag(e, static_cast<uint8_t>(win->dragMode | mode), limits, min, max);
  consumeEvent(e);
}

void Frame::onEvent(Event& e) {
  View::onEvent(e);
  Window* win = window();
  if (e.what != MousePress || (state & Active) == 0 || win == nullptr) {
    return;
  }
  Point p = toLocal(e.mouse.where);
  const int w = size.x;
  const uint8_t flags = win->flags;
  if (p.y == 0) {
    uint16_t command = 0;
    // Tested before zoom, so a double click on the close icon closes the window.
    if ((flags & CanClose) != 0 && p.x >= 2 && p.x <= 4) {
      command = CloseCmd;
    } else if ((flags & CanZoom) != 0 &&
               (e.mouse.isDouble != 0 || (p.x >= w - 5 && p.x <= w - 3))) {
      command = ZoomCmd; // a double click anywhere on the top row zooms
    }
    if (command != 0) {
      postEvent(Event::command(command, static_cast<View*>(win)));
      consumeEvent(e);
    } else if ((flags & CanMove) != 0) {
      dragWindow(e, MoveByDrag);
    }
  } else if (p.x >= w - 2 && p.y >= size.y - 1 && (flags & CanResize) != 0) {
    dragWindow(e, ResizeByDrag);
  }
}

void Frame::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  // Both flags choose the colours and the line style in draw.
  if ((flag & (Active | Dragging)) != 0) {
    refresh();
  }
}

} // namespace qv
