// Builders of the menu tree, and its release.
#include <quillview/menus/Menu.h>

#include <quillview/devices/host/TextRule.h>
#include <quillview/views/View.h>

namespace qv {

namespace {

// Cut between characters, never inside one.
std::string cut(std::string_view text) {
  if (text.size() <= MaxMenuTextLength) {
    return std::string(text);
  }
  // The limit counts bytes. Searching back from 32 lets a boundary at 31 itself count; a two-byte
  // character at offsets 30 and 31 is dropped whole, leaving 30 bytes.
  return std::string(text.substr(0, text::previousBoundary(text, MaxMenuTextLength + 1)));
}

} // namespace

MenuItem* makeMenuItem(std::string_view name, std::string_view param, uint16_t keyCode,
                       uint16_t command, uint16_t helpContext, MenuItem* next) {
  if (name.empty() || command == 0) {
    // Answering next keeps the chain of nested calls whole when an item is dropped. Command 0 must
    // not pass, as it would make opensSubMenu() true with no sub-menu to open.
    return next;
  }
  auto* item = new MenuItem;
  item->next = next;
  item->name = cut(name);
  item->command = command;
  item->disabled = !View::isCommandEnabled(command);
  item->keyCode = keyCode;
  item->helpContext = helpContext;
  item->param = cut(param);
  return item;
}

MenuItem* makeSubMenu(std::string_view name, uint16_t helpContext, Menu* menu, MenuItem* next) {
  if (name.empty() || menu == nullptr) {
    return next;
  }
  auto* item = new MenuItem;
  item->next = next;
  item->name = cut(name);
  item->helpContext = helpContext;
  // The command stays 0, which is what marks the item as opening a menu.
  item->subMenu = menu;
  return item;
}

MenuItem* makeSeparator(MenuItem* next) {
  auto* item = new MenuItem;
  item->next = next;
  return item;
}

Menu* makeMenu(MenuItem* first) {
  auto* menu = new Menu;
  menu->items = first;
  menu->defaultItem = first;
  return menu;
}

void freeMenu(Menu* menu) {
  if (menu == nullptr) {
    return;
  }
  MenuItem* item = menu->items;
  while (item != nullptr) {
    // Read before the item is deleted below.
    MenuItem* following = item->next;
    // Separators have command 0 too, so opensSubMenu() alone does not tell them apart.
    if (!item->isSeparator() && item->opensSubMenu()) {
      freeMenu(item->subMenu);
    }
    delete item;
    item = following;
  }
  delete menu;
}

} // namespace qv
