// What the menu bar and drop-down boxes share: the menu loop, hot letters and
// shortcut keys, and the stored form of the menu tree. The loop never chooses
// a disabled item and never waits: every event comes through fetchEvent.
#include <quillview/menus/MenuView.h>

#include <algorithm>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/menus/DropDownMenu.h>
#include <quillview/menus/HotLetter.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>

namespace qv {

namespace {

constexpr uint8_t MenuPaletteEntries[] = {2, 3, 4, 5, 6, 7};

// Colour index pairs: normal / hot letter.
constexpr uint16_t NormalIndexes = 0x0301;
constexpr uint16_t SelectedIndexes = 0x0604;
constexpr uint16_t DisabledIndexes = 0x0202;
constexpr uint16_t SelectedDisabledIndexes = 0x0505;

// Stored form of the tree.
constexpr uint8_t ItemMarker = 0xFF;
constexpr uint8_t MenuEnd = 0x00;
// Sub-menus nest no deeper than this in a stream, and a stored menu holds no more
// items than the tallest screen shows, so hostile data cannot exhaust the stack
// or overflow a box's 16-bit height.
constexpr int MaxStoredMenuDepth = 32;
constexpr int MaxStoredMenuItems = MaxScreenHeight;

uint8_t upperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

void storeMenu(Stream& s, const Menu* m) {
  for (const MenuItem* p = m != nullptr ? m->items : nullptr; p != nullptr; p = p->next) {
    s.writeU8(ItemMarker);
    s.writeString(p->name);
    s.writeU16(p->command);
    s.writeU8(p->disabled ? 1 : 0);
    s.writeU16(p->keyCode);
    s.writeU16(p->helpContext);
    if (!p->isSeparator()) {
      if (p->command != 0) {
        s.writeString(p->param);
      } else {
        storeMenu(s, p->subMenu);
      }
    }
  }
  s.writeU8(MenuEnd);
}

// Always answers a complete tree (possibly short) so that a failed load can free it.
Menu* loadMenu(Stream& s, int depth) {
  Menu* m = makeMenu(nullptr);
  if (depth > MaxStoredMenuDepth) {
    s.invalidData(depth);
    return m;
  }
  MenuItem** tail = &m->items;
  int count = 0;
  for (;;) {
    uint8_t marker = s.readU8();
    if (marker == MenuEnd || !s.ok()) {
      break;
    }
    if (marker != ItemMarker || ++count > MaxStoredMenuItems) {
      s.invalidData(marker != ItemMarker ? marker : count);
      break;
    }
    auto* item = new MenuItem;
    *tail = item;
    tail = &item->next;
    item->name = s.readString();
    item->command = s.readU16();
    item->disabled = s.readU8() != 0;
    item->keyCode = s.readU16();
    item->helpContext = s.readU16();
    if (!item->isSeparator()) {
      if (item->command != 0) {
        item->param = s.readString();
      } else {
        item->subMenu = loadMenu(s, depth + 1);
      }
    }
  }
  m->defaultItem = m->items;
  return m;
}

// The item after p, wrapping from the last to the first.
MenuItem* following(const Menu* m, const MenuItem* p) {
  return p->next != nullptr ? p->next : m->items;
}

MenuItem* findHotKeyIn(const Menu* m, uint16_t keyCode) {
  if (m == nullptr) {
    return nullptr;
  }
  for (MenuItem* p = m->items; p != nullptr; p = p->next) {
    if (p->isSeparator()) {
      continue;
    }
    if (p->opensSubMenu()) {
      if (MenuItem* found = findHotKeyIn(p->subMenu, keyCode)) {
        return found;
      }
    } else if (!p->disabled && p->keyCode != 0 && p->keyCode == keyCode) {
      return p;
    }
  }
  return nullptr;
}

} // namespace

// --- MenuView ------------------------------------------------------------------

MenuView::MenuView(const Rect& bounds) : View(bounds) { eventMask |= BroadcastEvent; }

MenuView::MenuView(Stream& s) : View(s) { menu = loadMenu(s, 0); }

void MenuView::store(Stream& s) const {
  View::store(s);
  storeMenu(s, menu);
}

Palette MenuView::palette() const { return Palette(MenuPaletteEntries); }

MenuView* MenuView::topMenu() {
  MenuView* p = this;
  while (p->parentMenu != nullptr) {
    p = p->parentMenu;
  }
  return p;
}

Rect MenuView::itemRect(const MenuItem*) { return Rect(); }

MenuView* MenuView::makeSubMenuView(const Rect& bounds, Menu* subMenu, MenuView* parent) {
  return new DropDownMenu(bounds, subMenu, parent);
}

int MenuView::drawWidth(int width) { return std::min(width, static_cast<int>(DrawBuffer::size())); }

uint16_t MenuView::normalPair() const { return colourPair(NormalIndexes); }

uint16_t MenuView::itemPair(const MenuItem* item) const {
  bool highlighted = item == current;
  if (item->disabled) {
    return colourPair(highlighted ? SelectedDisabledIndexes : DisabledIndexes);
  }
  return colourPair(highlighted ? SelectedIndexes : NormalIndexes);
}

MenuItem* MenuView::findHotKey(uint16_t keyCode) const { return findHotKeyIn(menu, keyCode); }

MenuItem* MenuView::findItem(uint8_t ch) const {
  if (ch == 0 || menu == nullptr) {
    return nullptr;
  }
  ch = upperAscii(ch);
  for (MenuItem* p = menu->items; p != nullptr; p = p->next) {
    if (!p->isSeparator() && !p->disabled && hotLetterByte(p->name) == ch) {
      return p;
    }
  }
  return nullptr;
}

MenuItem* MenuView::findTypedItem(const Event& e) const {
  for (MenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
    if (!p->isSeparator() && !p->disabled && typesHotLetter(e, p->name)) {
      return p;
    }
  }
  return nullptr;
}

bool MenuView::updateMenu(Menu* m) {
  bool changed = false;
  for (MenuItem* p = m != nullptr ? m->items : nullptr; p != nullptr; p = p->next) {
    if (p->isSeparator()) {
      continue;
    }
    if (p->opensSubMenu()) {
      changed = updateMenu(p->subMenu) || changed;
    } else {
      bool enabled = isCommandEnabled(p->command);
      if (p->disabled == enabled) {
        p->disabled = !enabled;
        changed = true;
      }
    }
  }
  return changed;
}

uint16_t MenuView::helpContext() {
  for (MenuView* p = this; p != nullptr; p = p->parentMenu) {
    if (p->current != nullptr && !p->current->isSeparator() && p->current->helpContext != 0) {
      return p->current->helpContext;
    }
  }
  return 0;
}

void MenuView::trackMouse(const Event& e) {
  Point p = toLocal(e.mouse.where);
  current = nullptr;
  for (MenuItem* item = menu->items; item != nullptr; item = item->next) {
    if (itemRect(item).contains(p)) {
      current = item;
      return;
    }
  }
}

bool MenuView::mouseInOwner(const Event& e) const {
  if (parentMenu == nullptr || !parentMenu->isBarLike() || parentMenu->current == nullptr) {
    return false;
  }
  Point p = parentMenu->toLocal(e.mouse.where);
  return parentMenu->itemRect(parentMenu->current).contains(p);
}

bool MenuView::mouseInParentMenus(const Event& e) const {
  for (MenuView* p = parentMenu; p != nullptr; p = p->parentMenu) {
    if (p->coversPoint(e.mouse.where)) {
      return true;
    }
  }
  return false;
}

// Moves to the next (or previous) named item; a menu without one keeps its item.
void MenuView::step(bool forward) {
  if (current == nullptr) {
    return;
  }
  MenuItem* start = current;
  do {
    if (forward) {
      current = following(menu, current);
    } else {
      MenuItem* p = current;
      while (following(menu, p) != current) {
        p = following(menu, p);
      }
      current = p;
    }
  } while (current->isSeparator() && current != start);
}

MenuView::LoopAction MenuView::loopEvent(Event& e, LoopState& loop) {
  switch (e.what) {
  case MousePress:
  case MouseRelease:
  case MouseMotion: return loopMouse(e, loop);
  case KeyPress: return loopKey(e, loop);
  case CommandEvent: return loopCommand(e, loop);
  default: return LoopAction::None;
  }
}

MenuView::LoopAction MenuView::loopMouse(const Event& e, LoopState& loop) {
  if (e.what == MousePress) {
    if (!coversPoint(e.mouse.where) && !mouseInOwner(e)) {
      return LoopAction::Return;
    }
    trackMouse(e);
    if (isBarLike()) {
      loop.autoSelect = true;
    }
    return LoopAction::None;
  }
  if (e.what == MouseRelease) {
    trackMouse(e);
    if (mouseInOwner(e)) {
      current = menu->defaultItem;
      return LoopAction::None;
    }
    return current != nullptr && !current->isSeparator() ? LoopAction::Select : LoopAction::Return;
  }
  if (e.mouse.buttons != 0) {
    trackMouse(e);
    if (!coversPoint(e.mouse.where) && !mouseInOwner(e) && mouseInParentMenus(e)) {
      return LoopAction::Return;
    }
  }
  return LoopAction::None;
}

MenuView::LoopAction MenuView::loopKey(Event& e, LoopState& loop) {
  const uint16_t key = controlToMotionKey(e.keyCode);
  switch (key) {
  case KbUp:
  case KbDown:
    if (!isBarLike()) {
      step(key == KbDown);
    } else if (key == KbDown) {
      loop.autoSelect = true;
    }
    return LoopAction::None;
  case KbLeft:
  case KbRight:
    if (parentMenu != nullptr) {
      return LoopAction::Return;
    }
    step(key == KbRight);
    return LoopAction::None;
  case KbHome:
  case KbEnd:
    if (!isBarLike()) {
      current = menu->items;
      if (key == KbEnd) {
        step(false);
      }
    }
    return LoopAction::None;
  case KbEnter:
    if (isBarLike()) {
      loop.autoSelect = true;
    }
    return LoopAction::Select;
  case KbEsc:
    // Inside a box opened from the bar, Esc goes on to the bar, which closes too.
    if (parentMenu == nullptr || !parentMenu->isBarLike()) {
      consumeEvent(e);
    }
    return LoopAction::Return;
  default: return loopLetter(e, loop);
  }
}

// An Alt+letter names an entry of the bar; a plain letter an item of this menu;
// any other key may be an item's shortcut.
MenuView::LoopAction MenuView::loopLetter(const Event& e, LoopState& loop) {
  MenuView* target = this;
  MenuItem* item = nullptr;
  if (const uint8_t ch = altCharOf(e.keyCode); ch != 0) {
    target = topMenu();
    item = target->findItem(ch);
  } else {
    item = findTypedItem(e);
  }
  if (item == nullptr) {
    MenuItem* hot = topMenu()->findHotKey(e.keyCode);
    if (hot != nullptr && isCommandEnabled(hot->command)) {
      loop.result = hot->command;
      return LoopAction::Return;
    }
    return LoopAction::None;
  }
  if (target == this) {
    if (isBarLike()) {
      loop.autoSelect = true;
    }
    current = item;
    return LoopAction::Select;
  }
  // Another bar entry: close down to the bar, which opens it.
  return parentMenu != target || parentMenu->current != item ? LoopAction::Return
                                                             : LoopAction::None;
}

MenuView::LoopAction MenuView::loopCommand(const Event& e, LoopState& loop) {
  if (e.message.command != MenuCmd) {
    return LoopAction::Return;
  }
  loop.autoSelect = false;
  return parentMenu != nullptr ? LoopAction::Return : LoopAction::None;
}

// Opens the current item's sub-menu and runs it, or chooses its command.
void MenuView::openCurrent(const Event& e, LoopAction action, LoopState& loop) {
  if (!current->opensSubMenu()) {
    if (action == LoopAction::Select) {
      loop.result = current->command;
    }
    return;
  }
  // The box sees the press or drag that opened it.
  if ((e.what & (MousePress | MouseMotion)) != 0) {
    postEvent(e);
  }
  Rect r = itemRect(current);
  r.a.x = static_cast<int16_t>(r.a.x + origin.x);
  r.a.y = static_cast<int16_t>(r.b.y + origin.y);
  r.b = owner != nullptr ? owner->size : Point(r.a.x, r.a.y);
  if (isBarLike()) {
    r.a.x = static_cast<int16_t>(r.a.x - 1);
  }
  MenuView* box = topMenu()->makeSubMenuView(r, current->subMenu, this);
  loop.result = owner != nullptr ? owner->execModal(box) : 0;
  qv::destroy(box);
}

uint16_t MenuView::runModal() {
  current = menu != nullptr ? menu->defaultItem : nullptr;
  if (menu == nullptr) {
    return 0;
  }
  LoopState loop;
  LoopAction action = LoopAction::None;
  Event e;
  // Show the highlight before waiting for the first event: an idle host may
  // sleep until input arrives.
  MenuItem* shown = current;
  refresh();
  do {
    fetchEvent(e);
    action = loopEvent(e, loop);
    if (shown != current) {
      shown = current;
      refresh();
    }
    if ((action == LoopAction::Select || (action == LoopAction::None && loop.autoSelect)) &&
        current != nullptr && !current->isSeparator()) {
      openCurrent(e, action, loop);
    }
    if (loop.result != 0 && isCommandEnabled(loop.result)) {
      action = LoopAction::Return;
      consumeEvent(e);
    }
  } while (action != LoopAction::Return);

  // What ended the loop goes on to the menu below, or as a command to the application.
  if (e.what != NoEvent && (parentMenu != nullptr || e.what == CommandEvent)) {
    postEvent(e);
  }
  if (current != nullptr) {
    menu->defaultItem = current;
    current = nullptr;
    refresh();
  }
  return loop.result;
}

// Runs this (idle) view modally, starting with the event that opened it.
void MenuView::openFrom(Event& e) {
  postEvent(e);
  uint16_t command = owner != nullptr ? owner->execModal(this) : 0;
  if (command != 0 && isCommandEnabled(command)) {
    postEvent(Event::command(command));
  }
  consumeEvent(e);
}

void MenuView::onEvent(Event& e) {
  if (menu == nullptr) {
    return;
  }
  switch (e.what) {
  case MousePress: openFrom(e); break;
  case KeyPress:
    if (findItem(altCharOf(e.keyCode)) != nullptr) {
      openFrom(e);
    } else if (MenuItem* hot = findHotKey(e.keyCode);
               hot != nullptr && isCommandEnabled(hot->command)) {
      postEvent(Event::command(hot->command));
      consumeEvent(e);
    }
    break;
  case CommandEvent:
    if (e.message.command == MenuCmd) {
      openFrom(e);
    }
    break;
  case BroadcastEvent:
    if (e.message.command == CommandsChangedCmd && updateMenu(menu)) {
      refresh();
    }
    break;
  default: break;
  }
}

} // namespace qv
