// The designer's lists.
#include "LinePane.h"

#include <algorithm>

namespace qv {

std::string LinePane::itemText(int i, int maxLength) {
  std::string line = text ? text(i) : std::string();
  if (static_cast<int>(line.size()) > maxLength) {
    line.resize(static_cast<size_t>(std::max(maxLength, 0)));
  }
  return line;
}

void LinePane::chooseItem(int i) {
  if (chosen) {
    chosen(i);
  }
}

void LinePane::focusItem(int i) {
  ListPane::focusItem(i);
  // Called after the base class has handled the move, so the callback runs with that work done.
  if (focusMoved) {
    focusMoved(i);
  }
}

void LinePane::onEvent(Event& e) {
  if (e.what == KeyPress && (state & Focused) != 0) {
    if (keys && keys(e)) {
      consumeEvent(e);
      return;
    }
    // In an empty list `range` is 0, so Enter chooses nothing and goes on to the base class like
    // other keys.
    if (e.keyCode == KbEnter && focused < range) {
      chooseItem(focused);
      consumeEvent(e);
      return;
    }
  }
  ListPane::onEvent(e);
}

} // namespace qv
