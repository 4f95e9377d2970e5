// Menus as plain data: a chain of items per menu, each item issuing a command
// or opening a sub-menu, built bottom-up with nested builder calls. The menu
// tree owns its items, names, params and sub-menus; `freeMenu` releases a
// whole tree. Nothing here draws or reads events: the menu views do that.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Commands of the menus and the help hook.
constexpr uint16_t MenuCmd = 3;
constexpr uint16_t HelpCmd = 9;

// Builders cut names and params to this many characters.
constexpr size_t MaxMenuTextLength = 31;

struct Menu;

struct MenuItem {
  MenuItem* next = nullptr;
  // The text shown, "~" around the hot letter; empty marks a separator.
  std::string name;
  // 0: the item opens `subMenu`.
  uint16_t command = 0;
  // Kept equal to "command not enabled" by updateMenu.
  bool disabled = false;
  uint16_t keyCode = 0;
  uint16_t helpContext = 0;
  // Shortcut name shown right-aligned (command items only).
  std::string param;
  // The menu this item opens (command 0 only); owned by the item.
  Menu* subMenu = nullptr;

  bool isSeparator() const { return name.empty(); }
  bool opensSubMenu() const { return command == 0; }
};

struct Menu {
  MenuItem* items = nullptr;
  // The item highlighted when the menu opens; remembers the last one used.
  MenuItem* defaultItem = nullptr;
};

// An item issuing `command`; answers `next` unchanged (making nothing) when the
// name is empty or the command is 0. Name and param are cut to 31 characters.
MenuItem* makeMenuItem(std::string_view name, std::string_view param, uint16_t keyCode,
                       uint16_t command, uint16_t helpContext, MenuItem* next);
// An item opening `menu`; answers `next` unchanged when the name is empty or menu is none.
MenuItem* makeSubMenu(std::string_view name, uint16_t helpContext, Menu* menu, MenuItem* next);
// A separator line.
MenuItem* makeSeparator(MenuItem* next);
// A menu whose items and default item are `first`.
Menu* makeMenu(MenuItem* first);
// Frees the menu, its items and every sub-menu below; none does nothing.
void freeMenu(Menu* menu);

} // namespace qv
