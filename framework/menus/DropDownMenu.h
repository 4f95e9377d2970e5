// The framed drop-down box a menu bar opens, nested to any depth. It exists
// only while it runs.
#pragma once

#include <quillview/menus/MenuView.h>

namespace qv {

class DropDownMenu : public MenuView {
public:
  // Sized from the menu and placed inside `bounds` (pushed left or up to fit its
  // right and bottom edges), shadowed.
  DropDownMenu(const Rect& bounds, Menu* aMenu, MenuView* parent);
  // A loaded box owns the menu it read.
  explicit DropDownMenu(Stream& s);

  void destroy() override;
  void draw() override;
  Rect itemRect(const MenuItem* item) override;

  // The rectangle a box for `m` takes when given `bounds`.
  static Rect boxBounds(const Rect& bounds, const Menu* m);

private:
  bool ownsMenu_ = false;
};

} // namespace qv
