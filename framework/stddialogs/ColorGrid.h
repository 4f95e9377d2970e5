// A part of the colour dialog (see ColorDialog.h).
#pragma once

#include <span>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/View.h>

namespace qv {

// Selector kinds of a ColorGrid.
constexpr uint8_t BackgroundSelector = 0;
constexpr uint8_t ForegroundSelector = 1;

class ColorGrid : public View {
public:
  // Selectable, first click, framed; receives broadcasts.
  ColorGrid(const Rect& bounds, uint8_t selType, uint8_t color);
  // The View's form, color, selType.
  explicit ColorGrid(Stream& s);

  void draw() override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // The highest colour the grid offers: 15 for a foreground, 7 for a background selector.
  uint8_t maxColor() const;
  // Tells the dialog the selected colour.
  void colorChanged();

  uint8_t color = 0;
  uint8_t selType = ForegroundSelector;
};

} // namespace qv
