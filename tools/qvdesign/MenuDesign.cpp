// Editing menu trees and status definitions, with undo and redo by stored forms.
#include "MenuDesign.h"

#include <cstdio>

#include <quillview/menus/Menu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/MemoryStream.h>

namespace qv {

namespace {

// The command a new item issues until it is given its own.
constexpr uint16_t NewItemCommand = 1000;

// The link that holds `item` in `menu`'s chain.
MenuItem** linkOf(Menu* menu, const MenuItem* item) {
  // Walks the links rather than the items: the answer is the address of the head pointer or of the
  // previous item's `next`. Writing through it unlinks the first item just like a later one. Null
  // means the item is not in this chain.
  for (MenuItem** p = &menu->items; *p != nullptr; p = &(*p)->next) {
    if (*p == item) {
      return p;
    }
  }
  return nullptr;
}

StatusEntry** linkOf(StatusRange* range, const StatusEntry* entry) {
  for (StatusEntry** p = &range->items; *p != nullptr; p = &(*p)->next) {
    if (*p == entry) {
      return p;
    }
  }
  return nullptr;
}

StatusRange** linkOf(StatusLine* line, const StatusRange* range) {
  for (StatusRange** p = &line->defs; *p != nullptr; p = &(*p)->next) {
    if (*p == range) {
      return p;
    }
  }
  return nullptr;
}

// Swaps the element at `*p` with the one after it in a singly linked chain.
template <class T> void swapWithNext(T** p) {
  // Turns a, b, c into b, a, c. Both elements must exist, which `linkToSwap` ensures by answering
  // null at the ends. The nodes stay where they are in memory, so pointers to them remain good.
  T* a = *p;
  T* b = a->next;
  a->next = b->next;
  b->next = a;
  *p = b;
}

// The link to swap with the one after it to move `element` of the chain at
// `head` by `delta`: its own to move it later, the one before it to move it
// earlier; none at that end of the chain.
template <class T> T** linkToSwap(T** head, const T* element, int delta) {
  // In A B C, moving C earlier gives the link that holds B, and the swap there makes A C B. Moving
  // A earlier finds `before` still null: there is nothing to pass.
  T** before = nullptr;
  for (T** p = head; *p != nullptr; p = &(*p)->next) {
    if (*p == element) {
      if (delta > 0) {
        return (*p)->next != nullptr ? p : nullptr;
      }
      return before;
    }
    before = p;
  }
  return nullptr;
}

// A new item of `kind` (an item, a separator or a sub-menu holding one item) before `following`.
MenuItem* newItem(MenuLineKind kind, MenuItem* following) {
  // The new item already points to `following`, so the caller has a single link left to set. A
  // sub-menu starts with one item, which gives the editor a line inside it to insert after.
  switch (kind) {
  case MenuLineKind::Separator: return makeSeparator(following);
  case MenuLineKind::SubMenu:
    return makeSubMenu("~N~ew menu", 0,
                       makeMenu(makeMenuItem("~N~ew item", "", 0, NewItemCommand, 0, nullptr)),
                       following);
  default: return makeMenuItem("~N~ew item", "", 0, NewItemCommand, 0, following);
  }
}

// Whether `line`, line `n` after an insertion after `at` (none: at the start), is the new one.
bool isInserted(const MenuLine& line, size_t n, const MenuLine* at, MenuLineKind kind) {
  // `at` describes the tree before the insertion, but its pointers are still good because
  // inserting frees nothing. The new item or entry is then whatever follows the old one directly.
  if (at == nullptr) {
    return n == 0;
  }
  if (at->item != nullptr) {
    return line.item == at->item->next;
  }
  if (at->entry != nullptr) {
    return line.entry == at->entry->next && line.entry != nullptr;
  }
  if (kind == MenuLineKind::Range) {
    return line.range == at->range->next && line.entry == nullptr;
  }
  // An entry added on a range's own line becomes the first of that range.
  return line.entry == at->range->items && line.entry != nullptr;
}

std::string hex(unsigned v) {
  char b[8];
  // Masked to 16 bits, the value takes four digits: 0x0D gives "000D".
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

} // namespace

MenuDesign::MenuDesign(BaseObject* object) : object_(object) {}

MenuDesign::~MenuDesign() {
  if (object_ != nullptr) {
    object_->destroy();
  }
}

// The class is asked of `object_` each time, so the answer stays right after `restore` puts
// another object there. After `release` both answers are null.
MenuBar* MenuDesign::menuBar() const { return dynamic_cast<MenuBar*>(object_); }
StatusLine* MenuDesign::statusLine() const { return dynamic_cast<StatusLine*>(object_); }

BaseObject* MenuDesign::release() {
  BaseObject* o = object_;
  object_ = nullptr;
  return o;
}

void MenuDesign::collect(Menu* m, int depth, std::vector<MenuLine>& out) const {
  if (m == nullptr) {
    return;
  }
  // Each item comes directly before the lines of its own sub-menu, one level deeper, so the list
  // reads like the tree fully opened. The lines hold bare pointers into the tree, good only until
  // the item is removed or the object is rebuilt.
  for (MenuItem* item = m->items; item != nullptr; item = item->next) {
    out.push_back(MenuLine{depth, m, item, nullptr, nullptr});
    if (!item->isSeparator() && item->opensSubMenu()) {
      collect(item->subMenu, depth + 1, out);
    }
  }
}

std::vector<MenuLine> MenuDesign::lines() const {
  std::vector<MenuLine> out;
  if (MenuBar* bar = menuBar()) {
    collect(bar->menu, 0, out);
  } else if (StatusLine* status = statusLine()) {
    for (StatusRange* r = status->defs; r != nullptr; r = r->next) {
      out.push_back(MenuLine{0, nullptr, nullptr, r, nullptr});
      for (StatusEntry* e = r->items; e != nullptr; e = e->next) {
        // An entry's line carries its range too. A line stands for the range itself only when
        // `entry` is null, so code that tells them apart has to test `entry` first.
        out.push_back(MenuLine{1, nullptr, nullptr, r, e});
      }
    }
  }
  return out;
}

std::string MenuDesign::describe(const MenuLine& line) const {
  std::string text(static_cast<size_t>(line.depth) * 2, ' ');
  if (line.item != nullptr) {
    const MenuItem& m = *line.item;
    if (m.isSeparator()) {
      return text + "----------";
    }
    text += m.name;
    if (m.opensSubMenu()) {
      text += " >";
    } else {
      // A new item one level down reads "  ~N~ew item  [] cmd 1000"; a key code or help context of
      // 0 is left out.
      text += "  [" + m.param + "] cmd " + std::to_string(m.command);
      if (m.keyCode != 0) {
        text += " key " + hex(m.keyCode);
      }
    }
    if (m.helpContext != 0) {
      text += " help " + std::to_string(m.helpContext);
    }
    if (m.disabled) {
      text += " disabled";
    }
  } else if (line.entry != nullptr) {
    const StatusEntry& e = *line.entry;
    text += (e.text.empty() ? "(hidden)" : e.text) + "  key " + hex(e.keyCode) + " cmd " +
            std::to_string(e.command);
  } else if (line.range != nullptr) {
    text += "Help contexts " + std::to_string(line.range->min) + " to " +
            std::to_string(line.range->max);
  }
  return text;
}

std::vector<uint8_t> MenuDesign::storedForm() const {
  MemoryStream stream;
  stream.writeObject(object_);
  return stream.bytes();
}

void MenuDesign::begin() {
  // The tree must still be whole here: it is written out as it stands, and that form is what undo
  // brings back. Callers finish their checks first, so a refused edit adds no step.
  history_.record(storedForm());
  modified_ = true;
  // A view's pointer into the tree would outlive the item an edit removes.
  if (MenuBar* bar = menuBar()) {
    bar->current = nullptr;
  }
}

bool MenuDesign::restore(const std::vector<uint8_t>& form) {
  MemoryStream stream(form);
  // Read before the old object is given up, so a form that gives no object leaves the design
  // unchanged.
  BaseObject* rebuilt = stream.readObject();
  if (rebuilt == nullptr) {
    return false;
  }
  BaseObject* old = object_;
  // Set before `replace` runs, so that the callee finds the rebuilt object in the design. From
  // here on, lines taken from the old tree are stale.
  object_ = rebuilt;
  if (replace) {
    replace(old, rebuilt);
  } else {
    old->destroy();
  }
  return true;
}

bool MenuDesign::undo() { return goTo(history_.undo(storedForm())); }

bool MenuDesign::redo() { return goTo(history_.redo(storedForm())); }

bool MenuDesign::goTo(const std::optional<std::vector<uint8_t>>& form) {
  if (!form) {
    return false;
  }
  modified_ = true;
  return restore(*form);
}

bool MenuDesign::setItem(int i, const std::string& name, const std::string& param, uint16_t keyCode,
                         uint16_t command, uint16_t helpContext, bool disabled) {
  const auto all = lines();
  if (i < 0 || i >= static_cast<int>(all.size()) || all[static_cast<size_t>(i)].item == nullptr) {
    return false;
  }
  MenuItem& m = *all[static_cast<size_t>(i)].item;
  if (m.isSeparator()) {
    return false;
  }
  begin();
  m.name = name.substr(0, MaxMenuTextLength);
  // A name is not left empty; "?" keeps the line visible.
  if (m.name.empty()) {
    m.name = "?";
  }
  m.helpContext = helpContext;
  m.disabled = disabled;
  // For an item that opens a sub-menu, the parameter, key and command passed in are ignored.
  if (!m.opensSubMenu()) {
    m.param = param.substr(0, MaxMenuTextLength);
    m.keyCode = keyCode;
    // A command of 0 means keep the one the item has.
    m.command = command != 0 ? command : m.command;
  }
  return true;
}

bool MenuDesign::setEntry(int i, const std::string& text, uint16_t keyCode, uint16_t command) {
  const auto all = lines();
  if (i < 0 || i >= static_cast<int>(all.size()) || all[static_cast<size_t>(i)].entry == nullptr) {
    return false;
  }
  begin();
  StatusEntry& e = *all[static_cast<size_t>(i)].entry;
  // Empty text is allowed and `describe` shows it as "(hidden)". Unlike in `setItem`, a command of
  // 0 is stored as given.
  e.text = text;
  e.keyCode = keyCode;
  e.command = command;
  return true;
}

bool MenuDesign::setRange(int i, uint16_t min, uint16_t max) {
  const auto all = lines();
  // An entry's line has a range as well, so `entry` is tested to keep an entry from changing the
  // limits of the range it stands in. Equal limits are accepted.
  if (i < 0 || i >= static_cast<int>(all.size()) || all[static_cast<size_t>(i)].entry != nullptr ||
      all[static_cast<size_t>(i)].range == nullptr || min > max) {
    return false;
  }
  begin();
  all[static_cast<size_t>(i)].range->min = min;
  all[static_cast<size_t>(i)].range->max = max;
  return true;
}

int MenuDesign::insertAfter(int i, MenuLineKind kind) {
  const auto all = lines();
  if (i >= static_cast<int>(all.size()) || i < -1) {
    return -1;
  }
  // Null for i = -1, which means the start. `at` points into `all`, so that list has to live until
  // the search below is over.
  const MenuLine* at = i >= 0 ? &all[static_cast<size_t>(i)] : nullptr;
  bool inserted = false;
  if (MenuBar* bar = menuBar()) {
    inserted = insertItem(*bar, at, kind);
  } else if (StatusLine* status = statusLine()) {
    inserted = insertStatus(*status, at, kind);
  }
  if (!inserted) {
    return -1;
  }
  // The new line follows line i, after whatever stood below line i's own item
  // only when that was a sub-menu: find it by walking the lines again.
  const auto now = lines();
  for (size_t n = 0; n < now.size(); ++n) {
    if (isInserted(now[n], n, at, kind)) {
      return static_cast<int>(n);
    }
  }
  return -1;
}

bool MenuDesign::insertItem(MenuBar& bar, const MenuLine* at, MenuLineKind kind) {
  if (kind == MenuLineKind::Entry || kind == MenuLineKind::Range) {
    return false;
  }
  if (bar.menu == nullptr) {
    bar.menu = new Menu;
  }
  // The new item joins the menu that line `at` is in. After a line that opens a sub-menu it
  // therefore comes behind that whole sub-menu, not inside it.
  Menu* menu = at != nullptr ? at->menu : bar.menu;
  MenuItem** link = at != nullptr ? &at->item->next : &menu->items;
  MenuItem* made = newItem(kind, *link);
  // `made` is not linked in yet, so the recorded form does not contain it.
  begin();
  *link = made;
  // A menu without a default item, such as one just created, takes its first item.
  if (menu->defaultItem == nullptr) {
    menu->defaultItem = menu->items;
  }
  return true;
}

bool MenuDesign::insertStatus(StatusLine& status, const MenuLine* at, MenuLineKind kind) {
  if (kind == MenuLineKind::Range) {
    // On an entry's line too, the link is that of the entry's range, so a new range is not put
    // among entries. Its limits, 0 to 0xFFFF, take in every 16-bit help context.
    StatusRange** link = at != nullptr ? &at->range->next : &status.defs;
    begin();
    *link = makeStatusRange(0, 0xFFFF, nullptr, *link);
    return true;
  }
  // An entry needs a range to stand in, so it is refused at the start of the list, where `at` is
  // null.
  if (kind == MenuLineKind::Entry && at != nullptr) {
    StatusEntry** link = at->entry != nullptr ? &at->entry->next : &at->range->items;
    begin();
    *link = makeStatusEntry("~F?~ New", 0, NewItemCommand, *link);
    return true;
  }
  return false;
}

bool MenuDesign::remove(int i) {
  const auto all = lines();
  if (i < 0 || i >= static_cast<int>(all.size())) {
    return false;
  }
  const MenuLine line = all[static_cast<size_t>(i)];
  if (line.item != nullptr) {
    MenuItem** link = linkOf(line.menu, line.item);
    if (link == nullptr) {
      return false;
    }
    begin();
    *link = line.item->next;
    // Done after the unlinking, so `items` is already the first of those left, or null if the menu
    // is now empty. Otherwise `defaultItem` would point to the deleted item.
    if (line.menu->defaultItem == line.item) {
      line.menu->defaultItem = line.menu->items;
    }
    if (!line.item->isSeparator() && line.item->opensSubMenu()) {
      freeMenu(line.item->subMenu);
    }
    delete line.item;
    return true;
  }
  if (line.entry != nullptr) {
    StatusEntry** link = linkOf(line.range, line.entry);
    if (link == nullptr) {
      return false;
    }
    begin();
    *link = line.entry->next;
    delete line.entry;
    return true;
  }
  StatusRange** link = linkOf(statusLine(), line.range);
  if (link == nullptr) {
    return false;
  }
  begin();
  *link = line.range->next;
  // Cut off from the ranges after it, which stay in the status line, before it is handed over to
  // be freed.
  line.range->next = nullptr;
  freeStatusRanges(line.range);
  return true;
}

int MenuDesign::move(int i, int delta) {
  const auto all = lines();
  if (i < 0 || i >= static_cast<int>(all.size()) || (delta != 1 && delta != -1)) {
    return -1;
  }
  const MenuLine line = all[static_cast<size_t>(i)];
  // Records the edit only when there is something to swap with, so a move refused at the end of a
  // chain adds no undo step.
  auto swapAt = [this](auto** link) {
    if (link == nullptr) {
      return false;
    }
    begin();
    swapWithNext(link);
    return true;
  };
  auto indexOf = [&](auto pred) {
    const auto now = lines();
    for (size_t n = 0; n < now.size(); ++n) {
      if (pred(now[n])) {
        return static_cast<int>(n);
      }
    }
    return -1;
  };
  if (line.item != nullptr) {
    // The swap stays within one chain: an item does not leave its menu this way, nor an entry its
    // range.
    if (!swapAt(linkToSwap(&line.menu->items, line.item, delta))) {
      return -1;
    }
    MenuItem* item = line.item;
    return indexOf([item](const MenuLine& l) { return l.item == item; });
  }
  if (line.entry != nullptr) {
    if (!swapAt(linkToSwap(&line.range->items, line.entry, delta))) {
      return -1;
    }
    StatusEntry* entry = line.entry;
    return indexOf([entry](const MenuLine& l) { return l.entry == entry; });
  }
  if (!swapAt(linkToSwap(&statusLine()->defs, line.range, delta))) {
    return -1;
  }
  StatusRange* range = line.range;
  // The range's entries move with it and carry the same `range`, so a null `entry` picks out its
  // own line.
  return indexOf([range](const MenuLine& l) { return l.range == range && l.entry == nullptr; });
}

} // namespace qv
