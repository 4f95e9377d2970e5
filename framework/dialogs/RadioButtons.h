// A cluster in which exactly one choice is on; the value is its index.
#pragma once

#include <span>

#include <quillview/dialogs/ChoiceGroup.h>

namespace qv {

class RadioButtons : public ChoiceGroup {
public:
  using ChoiceGroup::ChoiceGroup;

  void draw() override;
  // Also moves the cursor to the chosen item.
  void importData(std::span<const uint8_t> rec) override;
  bool mark(int i) override;
  void pressItem(int i) override;
  void movedTo(int i) override;
};

} // namespace qv
