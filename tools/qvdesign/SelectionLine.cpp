// The designer's selection line.
#include "SelectionLine.h"

#include <quillview/views/Palette.h>

namespace qv {

void SelectionLine::draw() {
  std::string shown = text;
  // With a width of 10, a 2-character text gains eight blanks and a 14-character one loses four
  // characters.
  shown.resize(static_cast<size_t>(size.x), ' ');
  writeText(0, 0, shown, mapColour(1));
}

Palette SelectionLine::palette() const {
  static constexpr uint8_t entries[] = {2};
  return Palette(entries);
}

} // namespace qv
