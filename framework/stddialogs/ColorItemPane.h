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

// Shows the items of one group at a time. The list must outlive its use here, since items are read
// again for text and focus.
class ColorItemPane : public ListPane {
public:
  ColorItemPane(const Rect& bounds, ScrollBar* vBar, ColorItem* items);
  // Reads the ListPane's form alone; items are not part of the stored form.
  explicit ColorItemPane(Stream& s);

  void focusItem(int i) override;
  std::string itemText(int i, int maxLength) override;
  void onEvent(Event& e) override;

  ColorItem* itemAt(int i) const;
  static int itemCount(const ColorItem* items);

  ColorItem* items = nullptr; // not owned
};

} // namespace qv
