// A part of the colour dialog (see ColorDialog.h).
#pragma once

#include <span>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/dialogs/ChoiceGroup.h>

namespace qv {

// The four attributes of a monochrome screen, drawn like radio buttons; the
// value is an attribute byte.
class MonoChoice : public ChoiceGroup {
public:
  explicit MonoChoice(const Rect& bounds);
  explicit MonoChoice(Stream& s);

  void draw() override;
  void onEvent(Event& e) override;
  bool mark(int i) override;
  void pressItem(int i) override;
  void movedTo(int i) override;

  // The attribute of item i (0 outside the table).
  static uint8_t attributeOf(int i);
  // Tells the dialog both nibbles of the value.
  void newColor();
};

} // namespace qv
