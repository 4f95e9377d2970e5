// The named groups of named palette entries the colour dialog edits.
#pragma once

#include <span>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct ColorItem {
  std::string name;
  uint8_t index = 0; // the palette index it edits, from 1
  ColorItem* next = nullptr;
};

struct ColorGroup {
  std::string name;
  ColorItem* items = nullptr;
  ColorGroup* next = nullptr;
};

// Builders, nested innermost first:
//   makeColorGroup("Menus", makeColorItem("Normal", 2, makeColorItem("Disabled", 3, nullptr)),
//                  makeColorGroup("Desktop", makeColorItem("Color", 1, nullptr), nullptr))
ColorItem* makeColorItem(std::string_view name, uint8_t index, ColorItem* next);
ColorGroup* makeColorGroup(std::string_view name, ColorItem* items, ColorGroup* next);
// Frees a group list with all its items.
void freeColorGroups(ColorGroup* groups);

} // namespace qv
