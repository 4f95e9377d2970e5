// A part of the colour dialog (see ColorDialog.h).
#pragma once

#include <span>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/stddialogs/ColorGroup.h>
#include <quillview/views/ListPane.h>

namespace qv {

class ColorGroupPane : public ListPane {
public:
  // One column with `vBar`; owns `groups`.
  ColorGroupPane(const Rect& bounds, ScrollBar* vBar, ColorGroup* groups);
  // The ListPane's form, then the groups and their items.
  explicit ColorGroupPane(Stream& s);

  void destroy() override;
  void focusItem(int i) override;
  std::string itemText(int i, int maxLength) override;
  void store(Stream& s) const override;

  ColorGroup* groupAt(int i) const;
  static int groupCount(const ColorGroup* groups);

  ColorGroup* groups = nullptr;
};

} // namespace qv
