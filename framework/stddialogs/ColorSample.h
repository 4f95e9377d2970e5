// A part of the colour dialog (see ColorDialog.h).
#pragma once

#include <span>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/View.h>

namespace qv {

class ColorSample : public View {
public:
  ColorSample(const Rect& bounds, std::string_view text);
  // The View's form and the text; no byte is attached.
  explicit ColorSample(Stream& s);

  void draw() override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // Edits `byte` from now on (none: nothing); tells the selectors its value.
  virtual void setColor(uint8_t* byte);

  uint8_t* color = nullptr;
  std::string text;
};

} // namespace qv
