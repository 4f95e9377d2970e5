#include "RecordListWindow.h"

#include "RecordCollection.h"
#include "views/ScrollBar.h"

namespace qv {

RecordListPane::RecordListPane(const Rect& bounds, ScrollBar* aVBar, RecordCollection* aCollection,
                               uint16_t aKeyWidth)
    : ListPane(bounds, 1, nullptr, aVBar), collection(aCollection), keyWidth(aKeyWidth) {
  setRange(collection != nullptr ? collection->count : 0);
}

std::string RecordListPane::itemText(int i, int maxLength) {
  if (collection == nullptr || i < 0 || i >= collection->count) {
    return {};
  }
  const auto* record = static_cast<const uint8_t*>(collection->itemAt(static_cast<int16_t>(i)));
  std::string key;
  if (collection->keyKind == IntegerKey) {
    key = std::to_string(readLittleInt32(record));
  } else {
    const size_t room = collection->itemSize > 0 ? collection->itemSize - 1u : 0u;
    key.assign(reinterpret_cast<const char*>(record + 1), std::min<size_t>(record[0], room));
  }
  const size_t width = keyWidth > 0 ? keyWidth : key.size();
  key.resize(std::min<size_t>(key.size(), width));
  key.resize(std::min<size_t>(key.size(), static_cast<size_t>(std::max(maxLength, 0))));
  return key;
}

RecordListWindow::RecordListWindow(const Rect& bounds, std::string_view aTitle,
                                   RecordCollection* aCollection, uint16_t keyWidth)
    : Dialog(bounds, aTitle), collection(aCollection) {
  Rect r = extent();
  auto* bar = new ScrollBar(Rect(r.b.x - 2, r.a.y + 1, r.b.x - 1, r.b.y - 1));
  addSubview(bar);
  r.grow(-1, -1);
  r.b.x = static_cast<int16_t>(r.b.x - 1);
  listPane = new RecordListPane(r, bar, collection, keyWidth);
  addSubview(listPane);
}

void RecordListWindow::destroy() {
  if (collection != nullptr) {
    collection->destroy();
    collection = nullptr;
  }
  listPane->collection = nullptr;
  Dialog::destroy();
}

void RecordListWindow::recordsChanged() {
  listPane->setRange(collection != nullptr ? collection->count : 0);
  listPane->refresh();
  modified = true;
}

} // namespace qv
