// The base of the views that show and run menus (MenuBar, DropDownMenu).
// A menu view runs its own modal loop (through its owner's execModal) while the
// user moves in it and answers one command, or 0 when nothing was chosen.
// Disabled items are drawn dimmed and never chosen. A drop-down box exists only
// while it runs; the bar owns the whole menu tree.
#pragma once

#include <cstdint>

#include <quillview/menus/Menu.h>
#include <quillview/views/View.h>

namespace qv {

class Stream;

class MenuView : public View {
public:
  // The View's construction; broadcasts are added to the event mask.
  explicit MenuView(const Rect& bounds);
  // The View's stored fields, then the menu tree.
  explicit MenuView(Stream& s);

  // The menu loop: answers the chosen command, 0 when nothing was chosen.
  uint16_t runModal() override;
  // The help context of the nearest highlighted item that has one, up the parent chain; 0 if none.
  uint16_t helpContext() override;
  Palette palette() const override;
  // While not running: opens on a click, an Alt+letter of an entry or MenuCmd; turns
  // shortcut keys of enabled items into commands; follows CommandsChangedCmd.
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // The rectangle `item` occupies, in own coordinates.
  virtual Rect itemRect(const MenuItem* item);
  // A new drop-down view for `subMenu` inside `bounds`, opened by `parent`.
  virtual MenuView* makeSubMenuView(const Rect& bounds, Menu* subMenu, MenuView* parent);

  // The first enabled command item, depth first over the whole tree, with shortcut `keyCode`.
  MenuItem* findHotKey(uint16_t keyCode) const;
  // The first enabled item of this menu (not its sub-menus) whose hot letter is `ch`,
  // compared in upper case; none for character 0.
  MenuItem* findItem(uint8_t ch) const;
  // The first enabled item of this menu whose hot letter key press `e` types
  // (any character, without regard to case).
  MenuItem* findTypedItem(const Event& e) const;
  // Brings the disabled flags of `m`'s tree up to the command set; true when one changed.
  static bool updateMenu(Menu* m);

  // A one-line view behaves as a bar, whatever its class.
  bool isBarLike() const { return size.y == 1; }
  // The end of the parent chain.
  MenuView* topMenu();

  MenuView* parentMenu = nullptr;
  Menu* menu = nullptr;
  MenuItem* current = nullptr;

protected:
  // Colour pairs of the four looks of an item.
  uint16_t itemPair(const MenuItem* item) const;
  uint16_t normalPair() const;
  // A line is built in one DrawBuffer: a view wider than that (only a loaded one can
  // be) is drawn as wide as the buffer, never read beyond it.
  static int drawWidth(int width);
  static uint8_t lowByte(uint16_t pair) { return static_cast<uint8_t>(pair & 0xFF); }

private:
  // How one event of the menu loop ends: go on, choose the current item, or leave.
  enum class LoopAction : uint8_t { None, Select, Return };
  struct LoopState {
    // Open (or choose) the highlighted item without waiting for Enter or a release.
    bool autoSelect = false;
    uint16_t result = 0;
  };
  LoopAction loopEvent(Event& e, LoopState& loop);
  LoopAction loopMouse(const Event& e, LoopState& loop);
  LoopAction loopKey(Event& e, LoopState& loop);
  LoopAction loopLetter(const Event& e, LoopState& loop);
  LoopAction loopCommand(const Event& e, LoopState& loop);
  void openCurrent(const Event& e, LoopAction action, LoopState& loop);
  void trackMouse(const Event& e);
  bool mouseInOwner(const Event& e) const;
  bool mouseInParentMenus(const Event& e) const;
  void step(bool forward);
  void openFrom(Event& e);
};

// Registers MenuBar (40), DropDownMenu (41) and StatusLine (42) with the streams.
void registerMenuTypes();

} // namespace qv
