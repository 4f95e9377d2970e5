/*
 * Builds and frees singly linked lists of groups and items; the nodes come from new and link by
 * raw pointers, so a list is freed once, from its head.
 */
#include <quillview/stddialogs/ColorGroup.h>

namespace qv {

ColorItem* makeColorItem(std::string_view name, uint8_t index, ColorItem* next) {
  return new ColorItem{std::string(name), index, next};
}

ColorGroup* makeColorGroup(std::string_view name, ColorItem* items, ColorGroup* next) {
  return new ColorGroup{std::string(name), items, next};
}

void freeColorGroups(ColorGroup* groups) {
  while (groups != nullptr) {
    // Read first, since the node is gone after delete.
    ColorGroup* nextGroup = groups->next;
    ColorItem* item = groups->items;
    while (item != nullptr) {
      ColorItem* nextItem = item->next;
      delete item;
      item = nextItem;
    }
    delete groups;
    groups = nextGroup;
  }
}

} // namespace qv
