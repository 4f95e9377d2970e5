// The designer's list windows.
#include "ListWindow.h"

#include "LinePane.h"
#include <quillview/views/ScrollBar.h>

namespace qv {

ListWindow::ListWindow(const Rect& r, const std::string& caption) : Window(r, caption, 0) {
  flags = 0; // they stay where the designer puts them
  Rect inside = extent();
  inside.grow(-1, -1);
  auto* bar = new ScrollBar(Rect(inside.b.x, inside.a.y, inside.b.x + 1, inside.b.y));
  addSubview(bar);
  pane = new LinePane(inside, bar);
  addSubview(pane);
}

} // namespace qv
