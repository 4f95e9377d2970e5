/*
 * Sizes, draws and hit-tests a framed vertical menu with one row per item, separators included.
 * boxBounds() fixes the rectangle before the base view is built; draw() and itemRect() then walk
 * the same item chain in the same order, so a change to the row layout must be made in all three.
 * The item tree is borrowed from the caller unless the box was loaded from a stream, in which case
 * destroy() frees it.
 */
#include <quillview/menus/DropDownMenu.h>

#include <algorithm>
#include <span>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TextRule.h>

namespace qv {

namespace {

// Frame rows of a box: two left cells, the fill cell, two right cells.
constexpr char FrameTop[] = " \xDA\xC4\xBF ";
constexpr char FrameBottom[] = " \xC0\xC4\xD9 ";
constexpr char FrameItem[] = " \xB3 \xB3 ";
constexpr char FrameSeparator[] = " \xC3\xC4\xB4 ";

constexpr uint8_t SubMenuMark = 0x10;

} // namespace

Rect DropDownMenu::boxBounds(const Rect& bounds, const Menu* m) {
  int width = 10;
  int height = 2;
  for (const MenuItem* p = m != nullptr ? m->items : nullptr; p != nullptr; p = p->next) {
    ++height;
    if (p->isSeparator()) {
      continue;
    }
    // The 6 covers two frame cells and one blank on each side. A 4-column name with a 2-column
    // param needs 4 + 6 + 2 + 2 = 14 columns.
    int w = tildeLength(p->name) + 6;
    if (p->opensSubMenu()) {
      w += 3;
    } else if (!p->param.empty()) {
      w += text::displayWidth(p->param) + 2;
    }
    width = std::max(width, w);
  }
  Rect r = bounds;
  // When the width does not fit, the right edge stays and the left one moves, even past
  // bounds.a.x: 70 to 80 with width 14 gives 66 to 80. The height is treated the same way below.
  if (r.a.x + width < r.b.x) {
    r.b.x = static_cast<int16_t>(r.a.x + width);
  } else {
    r.a.x = static_cast<int16_t>(r.b.x - width);
  }
  if (r.a.y + height < r.b.y) {
    r.b.y = static_cast<int16_t>(r.a.y + height);
  } else {
    r.a.y = static_cast<int16_t>(r.b.y - height);
  }
  return r;
}

DropDownMenu::DropDownMenu(const Rect& bounds, Menu* aMenu, MenuView* parent)
    : MenuView(boxBounds(bounds, aMenu)) {
  state |= Shadowed;
  options |= PreProcess;
  menu = aMenu;
  parentMenu = parent;
}

DropDownMenu::DropDownMenu(Stream& s) : MenuView(s), ownsMenu_(true) {}

void DropDownMenu::destroy() {
  if (ownsMenu_) {
    Menu* tree = menu;
    // Cleared first so that MenuView::destroy() does not find a pointer to the freed tree.
    menu = nullptr;
    freeMenu(tree);
  }
  MenuView::destroy();
}

void DropDownMenu::draw() {
  DrawBuffer b;
  const int width = drawWidth(size.x);
  if (width <= 0) {
    return;
  }
  uint8_t normal = lowByte(normalPair());
  auto frameRow = [&](const char* row, uint8_t lineColour) {
    b.putCell(0, static_cast<uint8_t>(row[0]), normal);
    b.putCell(1, static_cast<uint8_t>(row[1]), normal);
    // Guards the unsigned count, which would wrap for a width under 4.
    if (width > 4) {
      b.putRepeated(2, static_cast<uint8_t>(row[2]), lineColour, static_cast<uint16_t>(width - 4));
    }
    b.putCell(width - 2, static_cast<uint8_t>(row[3]), normal);
    b.putCell(width - 1, static_cast<uint8_t>(row[4]), normal);
  };

  int y = 0;
  frameRow(FrameTop, normal);
  writeCells(0, y++, width, 1, b.data());
  for (const MenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
    if (p->isSeparator()) {
      frameRow(FrameSeparator, normal);
    } else {
      uint16_t pair = itemPair(p);
      uint8_t colour = lowByte(pair);
      frameRow(FrameItem, colour);
      b.putTildeString(3, p->name, pair);
      if (p->opensSubMenu()) {
        b.putCell(width - 4, SubMenuMark, colour);
      } else if (!p->param.empty()) {
        // Leaves one blank before the frame: at width 14 a 2-column param starts at column 9 and
        // column 11 stays empty.
        b.putString(width - 3 - text::displayWidth(p->param), p->param, colour);
      }
      // In a box cut short by the screen, a wide character the frame or the
      // shortcut covers in part shows as a blank.
      b.putCell(width - 2, static_cast<uint8_t>(FrameItem[3]), normal);
      b.putCell(width - 1, static_cast<uint8_t>(FrameItem[4]), normal);
      mendWideCells(std::span<Cell>(b.data(), static_cast<size_t>(width)));
    }
    writeCells(0, y++, width, 1, b.data());
  }
  frameRow(FrameBottom, normal);
  writeCells(0, y, width, 1, b.data());
}

Rect DropDownMenu::itemRect(const MenuItem* item) {
  int y = 1;
  for (const MenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
    if (p == item) {
      return Rect(2, y, size.x - 2, y + 1);
    }
    // Separators advance y as well, since draw() gives them a row.
    ++y;
  }
  return Rect();
}

} // namespace qv
