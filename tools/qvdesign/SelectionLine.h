// One line of text above the status line: what the designer has selected.
#pragma once

#include <string>

#include <quillview/views/View.h>

namespace qv {

class SelectionLine : public View {
public:
  explicit SelectionLine(const Rect& r) : View(r) {}
  void draw() override;
  // The status line's colours.
  Palette palette() const override;
  std::string text;
};

} // namespace qv
