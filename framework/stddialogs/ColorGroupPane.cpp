// A stored group list is read with every count checked against the stream
// before anything is allocated for it.
#include <quillview/stddialogs/ColorGroupPane.h>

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

namespace {

// Most groups and items a stored pane may hold (each needs at least 3 bytes).
constexpr int MaxStoredColorEntries = 0x7FFF;

} // namespace

ColorGroupPane::ColorGroupPane(const Rect& bounds, ScrollBar* aVBar, ColorGroup* aGroups)
    : ListPane(bounds, 1, nullptr, aVBar), groups(aGroups) {
  setRange(groupCount(groups));
}

ColorGroupPane::ColorGroupPane(Stream& s) : ListPane(s) {
  const uint16_t groupTotal = s.readU16();
  // A refused count leaves the pane with no groups and an empty range.
  if (!s.checkCount(groupTotal, 3, MaxStoredColorEntries)) {
    range = 0;
    return;
  }
  // Points at the link to fill next, first the head and then each group's `next`, so groups keep
  // their stored order without a special first case.
  ColorGroup** groupSlot = &groups;
  for (uint16_t g = 0; g < groupTotal && s.ok(); ++g) {
    auto* group = new ColorGroup{s.readString(), nullptr, nullptr};
    *groupSlot = group;
    // The group is already linked here, so destroy can free it even if reading its items fails.
    groupSlot = &group->next;
    const uint16_t itemTotal = s.readU16();
    // Stops reading but keeps the groups so far, this one without items.
    if (!s.checkCount(itemTotal, 2, MaxStoredColorEntries)) {
      break;
    }
    ColorItem** itemSlot = &group->items;
    for (uint16_t i = 0; i < itemTotal && s.ok(); ++i) {
      auto* item = new ColorItem{s.readString(), 0, nullptr};
      item->index = s.readU8();
      *itemSlot = item;
      itemSlot = &item->next;
    }
  }
  // The stored range and focus must stay inside the groups that were read.
  range = static_cast<int16_t>(std::min<int>(range, groupCount(groups)));
  // If 5 groups were read for a stored range of 8 and focus of 6, the range becomes 5 and the
  // focus 0.
  if (focused >= range) {
    focused = 0;
  }
}

// The item pane borrows its items from this list, so it must not use them after this call.
void ColorGroupPane::destroy() {
  freeColorGroups(groups);
  groups = nullptr;
  ListPane::destroy();
}

void ColorGroupPane::store(Stream& s) const {
  // The counts precede their entries because the stream constructor checks each one before it
  // reads on.
  ListPane::store(s);
  s.writeU16(static_cast<uint16_t>(groupCount(groups)));
  for (const ColorGroup* g = groups; g != nullptr; g = g->next) {
    s.writeString(g->name);
    s.writeU16(static_cast<uint16_t>(ColorItemPane::itemCount(g->items)));
    for (const ColorItem* i = g->items; i != nullptr; i = i->next) {
      s.writeString(i->name);
      s.writeU8(i->index);
    }
  }
}

int ColorGroupPane::groupCount(const ColorGroup* g) {
  int n = 0;
  for (; g != nullptr; g = g->next) {
    ++n;
  }
  return n;
}

ColorGroup* ColorGroupPane::groupAt(int i) const {
  ColorGroup* g = groups;
  for (; g != nullptr && i > 0; --i) {
    g = g->next;
  }
  // Null for a negative index, which skips the loop, and for one past the end.
  return i == 0 ? g : nullptr;
}

std::string ColorGroupPane::itemText(int i, int) {
  const ColorGroup* g = i >= 0 ? groupAt(i) : nullptr;
  return g != nullptr ? g->name : std::string();
}

// The base class moves the focus first; then the group's items go out. A group without items sends
// null, which empties the item pane.
void ColorGroupPane::focusItem(int i) {
  ListPane::focusItem(i);
  ColorGroup* g = i >= 0 ? groupAt(i) : nullptr;
  if (g != nullptr) {
    sendMessage(owner, BroadcastEvent, NewColorItemCmd, static_cast<void*>(g->items));
  }
}

} // namespace qv
