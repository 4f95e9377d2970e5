// A one-column list whose lines, choosing, focus moves and extra keys are given
// by its user: the designer's resource list and menu editor.
#pragma once

#include <functional>
#include <string>

#include <quillview/views/ListPane.h>

namespace qv {

class LinePane : public ListPane {
public:
  LinePane(const Rect& r, ScrollBar* bar) : ListPane(r, 1, nullptr, bar) {}

  std::string itemText(int i, int maxLength) override;
  // Enter, Space or a double click.
  void chooseItem(int i) override;
  void focusItem(int i) override;
  void onEvent(Event& e) override;

  std::function<std::string(int)> text;
  std::function<void(int)> chosen;
  std::function<void(int)> focusMoved;
  // Keys tried first while the pane has the focus; true when one was taken.
  std::function<bool(Event&)> keys;
};

} // namespace qv
