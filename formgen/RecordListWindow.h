// The list window of a records database: a dialog listing the keys of its
// collection, one a row, that the forms editing those records refer to. It owns
// its collection. A form tells it of a saved record through `recordsChanged`.
// Not stored: the programs never write one.
#pragma once

#include "dialogs/Dialog.h"
#include "views/ListPane.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class RecordCollection;

class RecordListPane : public ListPane {
public:
  RecordListPane(const Rect& bounds, ScrollBar* vBar, RecordCollection* aCollection,
                 uint16_t aKeyWidth);

  // The key of record i: the number, or the text, cut to the key width.
  std::string itemText(int i, int maxLength) override;

  RecordCollection* collection = nullptr;
  uint16_t keyWidth = 0;
};

class RecordListWindow : public Dialog {
public:
  // A list pane over `aCollection` filling the window, its bar at the right edge.
  RecordListWindow(const Rect& bounds, std::string_view title, RecordCollection* aCollection,
                   uint16_t keyWidth);

  // Destroys the collection, then the window.
  void destroy() override;

  // The list takes the collection's new count, is redrawn, and the window is modified.
  void recordsChanged();

  RecordCollection* collection = nullptr;
  RecordListPane* listPane = nullptr;
  // Records were saved since the collection was last written.
  bool modified = false;
};

} // namespace qv
