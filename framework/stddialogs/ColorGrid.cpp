// The grids draw raw screen attributes (each colour on black), never mapped
// through palettes: they show the colours themselves.
#include <quillview/stddialogs/ColorGrid.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Label.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

#include <quillview/stddialogs/ColorDialog.h>

namespace qv {

namespace {

constexpr uint8_t GridBlank = 0x70;
constexpr uint8_t GridBlock = 0xDB;
constexpr uint8_t GridMarker = 8;
// Sent to the owner rather than to a sibling, so a part needs no pointer to the others.
void notifyOwner(View* v, uint16_t command, int32_t info) {
  sendMessage(v->owner, BroadcastEvent, command, info);
}

} // namespace

ColorGrid::ColorGrid(const Rect& bounds, uint8_t aSelType, uint8_t aColor)
    : View(bounds), color(aColor), selType(aSelType) {
  options |= Selectable | FirstClick | Framed;
  eventMask |= BroadcastEvent;
}

ColorGrid::ColorGrid(Stream& s) : View(s) {
  color = s.readU8();
  selType = s.readU8();
}

void ColorGrid::store(Stream& s) const {
  View::store(s);
  s.writeU8(color);
  s.writeU8(selType);
}

// Besides limiting the mouse, this is the wrap-around point of the arrow keys.
uint8_t ColorGrid::maxColor() const { return selType == ForegroundSelector ? 15 : 7; }

void ColorGrid::draw() {
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  DrawBuffer row;
  row.putRepeated(0, ' ', GridBlank, static_cast<uint16_t>(width));
  int r = 0;
  for (; r < 4 && r < size.y; ++r) {
    for (int k = 0; k < 4; ++k) {
      // Colours run left to right, four a row: row 2, column 1 is colour 9.
      const auto c = static_cast<uint8_t>(4 * r + k);
      // Whole cells: attribute 0 is a colour here, not "keep the attribute".
      const size_t x = static_cast<size_t>(k) * 3;
      for (size_t i = 0; i < 3; ++i) {
        row[x + i] = makeCell(GridBlock, c);
      }
      // The middle cell marks the selection. Colour 0 takes GridBlank instead, as its own
      // attribute would draw the marker black on black.
      if (c == color) {
        row[x + 1] = makeCell(GridMarker, c == 0 ? GridBlank : c);
      }
    }
    writeCells(0, r, width, 1, row);
  }
  if (r < size.y) {
    writeRepeated(0, r, width, size.y - r, row);
  }
}

void ColorGrid::colorChanged() {
  notifyOwner(this, selType == ForegroundSelector ? ForegroundChangedCmd : BackgroundChangedCmd,
              color);
}

void ColorGrid::onEvent(Event& e) {
  View::onEvent(e);
  const uint8_t top = maxColor();
  if (e.what == MousePress) {
    // Kept so that dragging outside the grid brings back the colour from before the press.
    const uint8_t old = color;
    // Each pass broadcasts the colour, so the sample follows the drag before the button is
    // released.
    do {
      if (coversPoint(e.mouse.where)) {
        const Point m = toLocal(e.mouse.where);
        // Three cells make a colour: x 7, y 2 gives 2 * 4 + 7 / 3 = 10, which a background grid
        // limits to 7.
        color = static_cast<uint8_t>(std::clamp(m.y * 4 + m.x / 3, 0, static_cast<int>(top)));
      } else {
        color = old;
      }
      colorChanged();
      refresh();
    } while (awaitMouse(e, MouseMotion));
  } else if (e.what == KeyPress) {
    switch (controlToMotionKey(e.keyCode)) {
    case KbLeft: color = color > 0 ? color - 1 : top; break;
    case KbRight: color = color < top ? color + 1 : 0; break;
    // Leaving the top row goes to the bottom of the column to the left: with top 15, colour 2
    // becomes 2 + 15 - 4 = 13, and 0 becomes 15. Down is the exact reverse, 13 - 15 + 4 = 2.
    case KbUp: color = color >= 4 ? color - 4 : color == 0 ? top : color + top - 4; break;
    case KbDown: color = color < top - 3 ? color + 4 : color == top ? 0 : color - top + 4; break;
    default: return;
    }
  } else if (e.what == BroadcastEvent && e.message.command == ColorSetCmd) {
    const uint8_t byte = e.message.infoByte;
    // The background is the high half of the byte: 0x1E marks 1 in the background grid and 14 in
    // the foreground grid.
    color = selType == BackgroundSelector ? (byte >> 4) & 0x0F : byte & 0x0F;
    refresh();
    // Returns without colorChanged, which would echo the colour to its sender, and without
    // consuming the broadcast, which the other grid needs too.
    return;
  } else {
    return;
  }
  refresh();
  colorChanged();
  consumeEvent(e);
}

} // namespace qv
