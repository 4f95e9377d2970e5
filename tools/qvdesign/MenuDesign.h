// The editing of a menu bar or a status line as a tree of lines: a menu's
// items with their sub-menus below them, indented, or a status line's ranges
// with their entries. Each change is an edit kept as the object's stored form
// before it, so undo and redo give back exactly what was stored; a change that
// rebuilds the object hands the old and the new one to `replace`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditHistory.h"

namespace qv {

class BaseObject;
class MenuBar;
class StatusLine;
struct Menu;
struct MenuItem;
struct StatusEntry;
struct StatusRange;

struct MenuLine {
  int depth = 0;
  Menu* menu = nullptr; // the menu holding `item`
  MenuItem* item = nullptr;
  StatusRange* range = nullptr; // a status range, or the range of `entry`
  StatusEntry* entry = nullptr;
};

// What `insertAfter` adds.
enum class MenuLineKind : uint8_t { Item, Separator, SubMenu, Entry, Range };

class MenuDesign {
public:
  // Takes ownership of `object`, a MenuBar or a StatusLine.
  explicit MenuDesign(BaseObject* object);
  ~MenuDesign();
  MenuDesign(const MenuDesign&) = delete;
  MenuDesign& operator=(const MenuDesign&) = delete;

  BaseObject* object() const { return object_; }
  MenuBar* menuBar() const;
  StatusLine* statusLine() const;
  BaseObject* release();

  std::vector<MenuLine> lines() const;
  // The line as the editor lists it: indented text, key text, command, help, flags.
  std::string describe(const MenuLine& line) const;

  // Edits of line `i`; false (no edit) for a line that is not of that sort.
  bool setItem(int i, const std::string& name, const std::string& param, uint16_t keyCode,
               uint16_t command, uint16_t helpContext, bool disabled);
  bool setEntry(int i, const std::string& text, uint16_t keyCode, uint16_t command);
  bool setRange(int i, uint16_t min, uint16_t max);
  // Adds after line `i` (-1: at the start) in the same menu or range; a sub-menu
  // comes with one item in it. Answers the new line's index, -1 when refused.
  int insertAfter(int i, MenuLineKind kind);
  // Removes line `i` with everything below it.
  bool remove(int i);
  // Swaps line `i` with its previous (-1) or next (+1) sibling; answers its new index.
  int move(int i, int delta);

  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  bool undo();
  bool redo();
  bool modified() const { return modified_; }
  void markSaved() { modified_ = false; }

  std::vector<uint8_t> storedForm() const;

  std::function<void(BaseObject* old, BaseObject* replacement)> replace;

private:
  void begin();
  bool restore(const std::vector<uint8_t>& form);
  // Restores `form` when there is one; answers whether there was and it restored.
  bool goTo(const std::optional<std::vector<uint8_t>>& form);
  void collect(Menu* m, int depth, std::vector<MenuLine>& out) const;
  // The two sorts of insertAfter: false, with nothing changed, for a kind the
  // object cannot hold there.
  bool insertItem(MenuBar& bar, const MenuLine* at, MenuLineKind kind);
  bool insertStatus(StatusLine& status, const MenuLine* at, MenuLineKind kind);

  BaseObject* object_ = nullptr;
  EditHistory<std::vector<uint8_t>> history_;
  bool modified_ = false;
};

} // namespace qv
