// The colour dialog and its parts. The grids draw raw screen attributes (each
// colour on black), never mapped through palettes: they show the colours
// themselves. A stored group list is read with every count checked against
// the stream before anything is allocated for it.
#include "stddialogs/ColorDialog.h"

#include <algorithm>
#include <cstring>

#include "devices/DrawBuffer.h"
#include "devices/EventSource.h"
#include "dialogs/Button.h"
#include "dialogs/Label.h"
#include "objects/Stream.h"
#include "views/Group.h"
#include "views/ScrollBar.h"

namespace qv {

namespace {

constexpr uint8_t GridBlank = 0x70;
constexpr uint8_t GridBlock = 0xDB;
constexpr uint8_t GridMarker = 8;
constexpr uint8_t MonoAttributes[] = {0x07, 0x0F, 0x01, 0x70, 0x09};
constexpr int MonoItems = 4;
// Most groups and items a stored pane may hold (each needs at least 3 bytes).
constexpr int MaxStoredColorEntries = 0x7FFF;

void notifyOwner(View* v, uint16_t command, int32_t info) {
  sendMessage(v->owner, BroadcastEvent, command, info);
}

} // namespace

ColorItem* makeColorItem(std::string_view name, uint8_t index, ColorItem* next) {
  return new ColorItem{std::string(name), index, next};
}

ColorGroup* makeColorGroup(std::string_view name, ColorItem* items, ColorGroup* next) {
  return new ColorGroup{std::string(name), items, next};
}

void freeColorGroups(ColorGroup* groups) {
  while (groups != nullptr) {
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

// --- ColorGrid ---------------------------------------------------------------------

ColorGrid::ColorGrid(const Rect& bounds, uint8_t aSelType, uint8_t aColor)
    : View(bounds), color(aColor), selType(aSelType) {
  options |= Selectable | FirstClick | Framed;
  eventMask |= BroadcastEvent;
}

ColorGrid::ColorGrid(Stream& s) : View(s) {
  color = s.readU8();
  selType = s.readU8();
}

void ColorGrid::store(Stream& s) const {
  View::store(s);
  s.writeU8(color);
  s.writeU8(selType);
}

uint8_t ColorGrid::maxColor() const { return selType == ForegroundSelector ? 15 : 7; }

void ColorGrid::draw() {
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  DrawBuffer row;
  row.putRepeated(0, ' ', GridBlank, static_cast<uint16_t>(width));
  int r = 0;
  for (; r < 4 && r < size.y; ++r) {
    for (int k = 0; k < 4; ++k) {
      const auto c = static_cast<uint8_t>(4 * r + k);
      // Whole cells: attribute 0 is a colour here, not "keep the attribute".
      const size_t x = static_cast<size_t>(k) * 3;
      for (size_t i = 0; i < 3; ++i) {
        row[x + i] = makeCell(GridBlock, c);
      }
      if (c == color) {
        row[x + 1] = makeCell(GridMarker, c == 0 ? GridBlank : c);
      }
    }
    writeCells(0, r, width, 1, row);
  }
  if (r < size.y) {
    writeRepeated(0, r, width, size.y - r, row);
  }
}

void ColorGrid::colorChanged() {
  notifyOwner(this, selType == ForegroundSelector ? ForegroundChangedCmd : BackgroundChangedCmd,
              color);
}

void ColorGrid::onEvent(Event& e) {
  View::onEvent(e);
  const uint8_t top = maxColor();
  if (e.what == MousePress) {
    const uint8_t old = color;
    do {
      if (coversPoint(e.mouse.where)) {
        const Point m = toLocal(e.mouse.where);
        color = static_cast<uint8_t>(std::clamp(m.y * 4 + m.x / 3, 0, static_cast<int>(top)));
      } else {
        color = old;
      }
      colorChanged();
      refresh();
    } while (awaitMouse(e, MouseMotion));
  } else if (e.what == KeyPress) {
    switch (controlToMotionKey(e.keyCode)) {
    case KbLeft: color = color > 0 ? color - 1 : top; break;
    case KbRight: color = color < top ? color + 1 : 0; break;
    case KbUp: color = color >= 4 ? color - 4 : color == 0 ? top : color + top - 4; break;
    case KbDown: color = color < top - 3 ? color + 4 : color == top ? 0 : color - top + 4; break;
    default: return;
    }
  } else if (e.what == BroadcastEvent && e.message.command == ColorSetCmd) {
    const uint8_t byte = e.message.infoByte;
    color = selType == BackgroundSelector ? (byte >> 4) & 0x0F : byte & 0x0F;
    refresh();
    return;
  } else {
    return;
  }
  refresh();
  colorChanged();
  consumeEvent(e);
}

// --- MonoChoice --------------------------------------------------------------------

MonoChoice::MonoChoice(const Rect& bounds)
    : ChoiceGroup(bounds, makeStringItem(
                              "Normal",
                              makeStringItem("Highlight",
                                             makeStringItem("Underline",
                                                            makeStringItem("Inverse", nullptr))))) {
  eventMask |= BroadcastEvent;
}

MonoChoice::MonoChoice(Stream& s) : ChoiceGroup(s) {}

void MonoChoice::draw() { drawBox(" ( ) ", 7); }

uint8_t MonoChoice::attributeOf(int i) { return i >= 0 && i < MonoItems ? MonoAttributes[i] : 0; }

bool MonoChoice::mark(int i) { return i >= 0 && i < MonoItems && MonoAttributes[i] == value; }

void MonoChoice::newColor() {
  notifyOwner(this, ForegroundChangedCmd, value & 0x0F);
  notifyOwner(this, BackgroundChangedCmd, (value >> 4) & 0x0F);
}

void MonoChoice::pressItem(int i) {
  value = attributeOf(i);
  newColor();
}

void MonoChoice::movedTo(int i) {
  value = attributeOf(i);
  newColor();
}

void MonoChoice::onEvent(Event& e) {
  ChoiceGroup::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == ColorSetCmd) {
    value = e.message.infoByte;
    refresh();
  }
}

// --- ColorSample -------------------------------------------------------------------

ColorSample::ColorSample(const Rect& bounds, std::string_view aText) : View(bounds), text(aText) {
  eventMask |= BroadcastEvent;
}

ColorSample::ColorSample(Stream& s) : View(s) { text = s.readString(); }

void ColorSample::store(Stream& s) const {
  View::store(s);
  s.writeString(text);
}

void ColorSample::draw() {
  const uint8_t attribute = color != nullptr && *color != 0 ? *color : errorAttr;
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  DrawBuffer row;
  row.putRepeated(0, ' ', attribute, static_cast<uint16_t>(width));
  if (!text.empty()) {
    for (int x = 0; x < width; x += static_cast<int>(text.size())) {
      const std::string_view piece =
          std::string_view(text).substr(0, static_cast<size_t>(width - x));
      row.putString(x, piece, attribute);
    }
  }
  writeRepeated(0, 0, width, size.y, row);
}

void ColorSample::setColor(uint8_t* byte) {
  color = byte;
  if (color != nullptr) {
    notifyOwner(this, ColorSetCmd, *color);
  }
  refresh();
}

void ColorSample::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what != BroadcastEvent || color == nullptr) {
    return;
  }
  const uint8_t info = e.message.infoByte;
  if (e.message.command == BackgroundChangedCmd) {
    *color = static_cast<uint8_t>((*color & 0x0F) | ((info << 4) & 0xF0));
  } else if (e.message.command == ForegroundChangedCmd) {
    *color = static_cast<uint8_t>((*color & 0xF0) | (info & 0x0F));
  } else {
    return;
  }
  refresh();
}

// --- ColorGroupPane ----------------------------------------------------------------

ColorGroupPane::ColorGroupPane(const Rect& bounds, ScrollBar* aVBar, ColorGroup* aGroups)
    : ListPane(bounds, 1, nullptr, aVBar), groups(aGroups) {
  setRange(groupCount(groups));
}

ColorGroupPane::ColorGroupPane(Stream& s) : ListPane(s) {
  const uint16_t groupTotal = s.readU16();
  if (!s.checkCount(groupTotal, 3, MaxStoredColorEntries)) {
    range = 0;
    return;
  }
  ColorGroup** groupSlot = &groups;
  for (uint16_t g = 0; g < groupTotal && s.ok(); ++g) {
    auto* group = new ColorGroup{s.readString(), nullptr, nullptr};
    *groupSlot = group;
    groupSlot = &group->next;
    const uint16_t itemTotal = s.readU16();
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
  if (focused >= range) {
    focused = 0;
  }
}

void ColorGroupPane::destroy() {
  freeColorGroups(groups);
  groups = nullptr;
  ListPane::destroy();
}

void ColorGroupPane::store(Stream& s) const {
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
  return i == 0 ? g : nullptr;
}

std::string ColorGroupPane::itemText(int i, int) {
  const ColorGroup* g = i >= 0 ? groupAt(i) : nullptr;
  return g != nullptr ? g->name : std::string();
}

void ColorGroupPane::focusItem(int i) {
  ListPane::focusItem(i);
  ColorGroup* g = i >= 0 ? groupAt(i) : nullptr;
  if (g != nullptr) {
    sendMessage(owner, BroadcastEvent, NewColorItemCmd, static_cast<void*>(g->items));
  }
}

// --- ColorItemPane -----------------------------------------------------------------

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
  ListPane::focusItem(i);
  const ColorItem* p = i >= 0 ? itemAt(i) : nullptr;
  if (p != nullptr) {
    sendMessage(owner, BroadcastEvent, NewColorIndexCmd, static_cast<int32_t>(p->index));
  }
}

void ColorItemPane::onEvent(Event& e) {
  ListPane::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == NewColorItemCmd) {
    items = static_cast<ColorItem*>(e.message.infoPtr);
    setRange(itemCount(items));
    focusItem(0);
    refresh();
  }
}

// --- ColorDialog -------------------------------------------------------------------

ColorDialog::ColorDialog(std::string_view palette, ColorGroup* groupList)
    : Dialog(Rect(0, 0, 61, 18), "Colors") {
  options |= CenterX | CenterY;
  const size_t length = std::min<size_t>(palette.size(), ColorPaletteDataLength - 1);
  pal[0] = static_cast<uint8_t>(length);
  std::memcpy(pal.data() + 1, palette.data(), length);

  auto* groupBar = new ScrollBar(Rect(18, 3, 19, 14));
  addSubview(groupBar);
  groups = new ColorGroupPane(Rect(3, 3, 18, 14), groupBar, groupList);
  addSubview(groups);
  addSubview(new Label(Rect(2, 2, 8, 3), "~G~roup", groups));

  auto* itemBar = new ScrollBar(Rect(41, 3, 42, 14));
  addSubview(itemBar);
  auto* itemPane = new ColorItemPane(Rect(21, 3, 41, 14), itemBar,
                                     groupList != nullptr ? groupList->items : nullptr);
  addSubview(itemPane);
  addSubview(new Label(Rect(20, 2, 25, 3), "~I~tem", itemPane));

  forSel = new ColorGrid(Rect(45, 3, 57, 7), ForegroundSelector, 0);
  addSubview(forSel);
  forLabel = new Label(Rect(45, 2, 57, 3), "~F~oreground", forSel);
  addSubview(forLabel);
  bakSel = new ColorGrid(Rect(45, 9, 57, 11), BackgroundSelector, 0);
  addSubview(bakSel);
  bakLabel = new Label(Rect(45, 8, 57, 9), "~B~ackground", bakSel);
  addSubview(bakLabel);

  display = new ColorSample(Rect(44, 12, 58, 14), "Text ");
  addSubview(display);

  monoSel = new MonoChoice(Rect(44, 3, 59, 8));
  monoSel->hide();
  addSubview(monoSel);
  monoLabel = new Label(Rect(43, 2, 49, 3), "~C~olor", monoSel);
  monoLabel->hide();
  addSubview(monoLabel);

  if (groupList != nullptr && groupList->items != nullptr) {
    attachEntry(groupList->items->index);
  }
  addSubview(new Button(Rect(36, 15, 46, 17), "O~K~", OkCmd, IsDefault));
  addSubview(new Button(Rect(48, 15, 58, 17), "Cancel", CancelCmd, 0));
  selectNextSubview(false);
}

ColorDialog::ColorDialog(Stream& s) : Dialog(s) {
  display = dynamic_cast<ColorSample*>(readSubviewRef(s));
  groups = dynamic_cast<ColorGroupPane*>(readSubviewRef(s));
  forLabel = dynamic_cast<Label*>(readSubviewRef(s));
  forSel = dynamic_cast<ColorGrid*>(readSubviewRef(s));
  bakLabel = dynamic_cast<Label*>(readSubviewRef(s));
  bakSel = dynamic_cast<ColorGrid*>(readSubviewRef(s));
  monoLabel = dynamic_cast<Label*>(readSubviewRef(s));
  monoSel = dynamic_cast<MonoChoice*>(readSubviewRef(s));
  pal[0] = s.readU8();
  s.read(pal.data() + 1, pal[0]);
}

void ColorDialog::store(Stream& s) const {
  Dialog::store(s);
  writeSubviewRef(s, display);
  writeSubviewRef(s, groups);
  writeSubviewRef(s, forLabel);
  writeSubviewRef(s, forSel);
  writeSubviewRef(s, bakLabel);
  writeSubviewRef(s, bakSel);
  writeSubviewRef(s, monoLabel);
  writeSubviewRef(s, monoSel);
  s.writeU8(pal[0]);
  s.write(pal.data() + 1, pal[0]);
}

uint16_t ColorDialog::dataLength() { return ColorPaletteDataLength; }

void ColorDialog::exportData(std::span<uint8_t> rec) {
  if (rec.size() < ColorPaletteDataLength) {
    return;
  }
  std::memcpy(rec.data(), pal.data(), static_cast<size_t>(pal[0]) + 1);
}

void ColorDialog::attachEntry(int index) {
  if (display == nullptr) {
    return;
  }
  // Entry 0 is the length byte, and entries past the length are not handed
  // back: an item naming one of them edits nothing.
  display->setColor(
      index >= 1 && index <= static_cast<int>(pal[0]) ? &pal[static_cast<size_t>(index)] : nullptr);
}

void ColorDialog::importData(std::span<const uint8_t> rec) {
  if (rec.size() < ColorPaletteDataLength) {
    return;
  }
  const uint8_t* bytes = rec.data();
  pal.fill(0);
  std::memcpy(pal.data(), bytes, static_cast<size_t>(bytes[0]) + 1);
  attachEntry(1);
  if (groups != nullptr && groups->range > 0) {
    groups->focusItem(0);
  }
  if (showMarkers) {
    for (View* v : {static_cast<View*>(forSel), static_cast<View*>(forLabel),
                    static_cast<View*>(bakSel), static_cast<View*>(bakLabel)}) {
      if (v != nullptr) {
        v->hide();
      }
    }
    for (View* v : {static_cast<View*>(monoSel), static_cast<View*>(monoLabel)}) {
      if (v != nullptr) {
        v->show();
      }
    }
  }
  if (groups != nullptr) {
    groups->makeCurrent();
  }
}

void ColorDialog::onEvent(Event& e) {
  Dialog::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == NewColorIndexCmd) {
    attachEntry(e.message.infoByte);
  }
}

void registerColorDialog() {
  static StreamRegistration registrations[] = {
      registrationFor<ColorGrid>(ColorGridTypeId),
      registrationFor<MonoChoice>(MonoChoiceTypeId),
      registrationFor<ColorSample>(ColorSampleTypeId),
      registrationFor<ColorGroupPane>(ColorGroupPaneTypeId),
      registrationFor<ColorItemPane>(ColorItemPaneTypeId),
      registrationFor<ColorDialog>(ColorDialogTypeId),
  };
  registerTypes(registrations);
}

} // namespace qv
