/*
 * Shows the strings of a collection and tracks whether the box must destroy that collection
 * itself. Only loading from a stream sets `ownsList_`; exportData() and newList() clear it, and
 * destroy() frees the list only while it is set. importData() goes through newList(), which frees
 * a replaced list whatever the flag says.
 */
#include <quillview/dialogs/ListBox.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <quillview/objects/Collection.h>
#include <quillview/objects/Stream.h>

namespace qv {

ListBox::ListBox(const Rect& bounds, int aColumnCount, ScrollBar* aVBar)
    : ListPane(bounds, aColumnCount, nullptr, aVBar) {
  setRange(0);
}

ListBox::ListBox(Stream& s) : ListPane(s) {
  BaseObject* object = s.readObject();
  list = dynamic_cast<Collection*>(object);
  if (object != nullptr && list == nullptr) {
    // An object of another type is freed here because no member would hold it.
    qv::destroy(object);
    s.invalidData(0);
  }
  ownsList_ = list != nullptr;
  // The stored range must not reach past the loaded list.
  const int n = list != nullptr ? list->count : 0;
  // A stored range of 10 with a list of 7 becomes 7, and 0 without a list.
  range = std::min(range, n);
}

void ListBox::destroy() {
  if (ownsList_ && list != nullptr) {
    list->destroy();
    list = nullptr;
  }
  ListPane::destroy();
}

void ListBox::store(Stream& s) const {
  ListPane::store(s);
  s.writeObject(list);
}

uint16_t ListBox::dataLength() { return ListBoxDataLength; }

void ListBox::exportData(std::span<uint8_t> rec) {
  if (rec.size() < ListBoxDataLength) {
    return;
  }
  uint8_t* bytes = rec.data();
  const auto selection = static_cast<uint16_t>(std::clamp<int32_t>(focused, 0, UINT16_MAX));
  // This copies the pointer, not the collection; with 8-byte pointers the selection follows at
  // byte 8.
  std::memcpy(bytes, &list, ListBoxListBytes);
  std::memcpy(bytes + ListBoxListBytes, &selection, sizeof selection);
  ownsList_ = false;
}

void ListBox::importData(std::span<const uint8_t> rec) {
  if (rec.size() < ListBoxDataLength) {
    return;
  }
  const uint8_t* bytes = rec.data();
  Collection* newOne = nullptr;
  uint16_t selection = 0;
  std::memcpy(&newOne, bytes, ListBoxListBytes);
  std::memcpy(&selection, bytes + ListBoxListBytes, sizeof selection);
  newList(newOne);
  // This must follow newList(), which sets the range and moves the focus to item 0.
  focusItem(selection);
  refresh();
}

std::string ListBox::itemText(int i, int) {
  if (list == nullptr || i < 0 || i >= list->count) {
    return {};
  }
  return std::string(StringCollection::textOf(list->itemAt(static_cast<int16_t>(i))));
}

void ListBox::newList(Collection* aList) {
  // Passing the list already shown keeps it alive and only counts its items again.
  if (list != nullptr && list != aList) {
    list->destroy();
  }
  list = aList;
  ownsList_ = false;
  setRange(list != nullptr ? list->count : 0);
  if (range > 0) {
    focusItem(0);
  }
  refresh();
}

} // namespace qv
