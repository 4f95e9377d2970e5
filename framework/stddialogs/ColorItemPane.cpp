/*
 * Lists the items of the focused group and reports the focused item's palette index to the owner.
 * Its list is replaced whenever a NewColorItemCmd broadcast arrives, and focusing the first new
 * item at once passes the change on to the dialog's sample.
 */
#include <quillview/stddialogs/ColorItemPane.h>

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

ColorItemPane::ColorItemPane(const Rect& bounds, ScrollBar* aVBar, ColorItem* aItems)
    : ListPane(bounds, 1, nullptr, aVBar), items(aItems) {
  setRange(itemCount(items));
}

ColorItemPane::ColorItemPane(Stream& s) : ListPane(s) {
  // Items arrive by broadcast; until then there is nothing to show.
  range = 0;
  focused = 0;
}

int ColorItemPane::itemCount(const ColorItem* i) {
  int n = 0;
  for (; i != nullptr; i = i->next) {
    ++n;
  }
  return n;
}

ColorItem* ColorItemPane::itemAt(int i) const {
  ColorItem* p = items;
  for (; p != nullptr && i > 0; --i) {
    p = p->next;
  }
  return i == 0 ? p : nullptr;
}

std::string ColorItemPane::itemText(int i, int) {
  const ColorItem* p = i >= 0 ? itemAt(i) : nullptr;
  return p != nullptr ? p->name : std::string();
}

void ColorItemPane::focusItem(int i) {
  // The focus moves before the broadcast goes out; an index without an item sends nothing.
  ListPane::focusItem(i);
  const ColorItem* p = i >= 0 ? itemAt(i) : nullptr;
  if (p != nullptr) {
    sendMessage(owner, BroadcastEvent, NewColorIndexCmd, static_cast<int32_t>(p->index));
  }
}

void ColorItemPane::onEvent(Event& e) {
  ListPane::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == NewColorItemCmd) {
    // Borrowed from the group pane, and null for an empty group. Then the range is 0 and focusItem
    // finds no item, so the sample keeps its previous entry.
    items = static_cast<ColorItem*>(e.message.infoPtr);
    setRange(itemCount(items));
    focusItem(0);
    refresh();
  }
}

} // namespace qv
