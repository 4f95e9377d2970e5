// The designer's preview of menus and status lines.
#include "PreviewGroup.h"

#include <string>

#include <quillview/views/Palette.h>

namespace qv {

PreviewGroup::PreviewGroup(const Rect& r) : Group(r) {
  // Never current, and drawn afresh each time: its views are replaced often.
  options &= static_cast<uint16_t>(~(Selectable | Buffered));
}

void PreviewGroup::onEvent(Event&) {}

void PreviewGroup::draw() {
  const std::string blank(static_cast<size_t>(size.x), ' ');
  for (int y = 0; y < size.y; ++y) {
    writeText(0, y, blank, mapColour(1));
  }
  Group::draw();
}

Palette PreviewGroup::palette() const {
  static constexpr uint8_t entries[] = {1};
  return Palette(entries);
}

} // namespace qv
