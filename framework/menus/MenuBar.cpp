/*
 * Lays the named items of a menu out on one row and maps an item back to its cells for mouse
 * tracking and box placement. draw() and itemRect() each compute positions from column 1, so their
 * widths must agree. The bar owns its tree however it was built, so destroy() frees it
 * unconditionally.
 */
#include <quillview/menus/MenuBar.h>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TextRule.h>

namespace qv {

MenuBar::MenuBar(const Rect& bounds, Menu* aMenu) : MenuView(bounds) {
  growMode = TrackRight;
  options |= PreProcess;
  menu = aMenu;
}

MenuBar::MenuBar(Stream& s) : MenuView(s) {}

void MenuBar::destroy() {
  Menu* tree = menu;
  menu = nullptr;
  freeMenu(tree);
  MenuView::destroy();
}

void MenuBar::draw() {
  DrawBuffer b;
  const int width = drawWidth(size.x);
  if (width <= 0) {
    return;
  }
  b.putRepeated(0, ' ', lowByte(normalPair()), static_cast<uint16_t>(width));
  int x = 1;
  for (const MenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
    if (p->isSeparator()) {
      continue;
    }
    int l = tildeLength(p->name);
    if (x + l < width) {
      uint16_t pair = itemPair(p);
      b.putCell(x, ' ', lowByte(pair));
      b.putTildeString(x + 1, p->name, pair);
      b.putCell(x + l + 1, ' ', lowByte(pair));
    }
    // Advances even past an item too wide to draw, keeping step with itemRect(); names 4 and 5
    // columns wide start at 1 and 7.
    x += l + 2;
  }
  writeCells(0, 0, width, 1, b.data());
}

Rect MenuBar::itemRect(const MenuItem* item) {
  int x = 1;
  for (const MenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
    int l = p->isSeparator() ? 0 : tildeLength(p->name) + 2;
    if (p == item) {
      return Rect(x, 0, x + l, 1);
    }
    x += l;
  }
  return Rect();
}

} // namespace qv
