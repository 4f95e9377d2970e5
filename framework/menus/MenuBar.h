// The one-line menu bar that stays in the application and owns the menu tree.
#pragma once

#include <quillview/menus/MenuView.h>

namespace qv {

class MenuBar : public MenuView {
public:
  // Grows to the right with its owner; sees keys before the focused view.
  MenuBar(const Rect& bounds, Menu* aMenu);
  explicit MenuBar(Stream& s);

  // Frees the whole menu tree, then the view.
  void destroy() override;
  void draw() override;
  Rect itemRect(const MenuItem* item) override;
};

} // namespace qv
