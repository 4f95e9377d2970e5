// A cluster in which each of up to 16 choices may be on: bit i of the value.
#pragma once

#include <quillview/dialogs/ChoiceGroup.h>

namespace qv {

class CheckBoxes : public ChoiceGroup {
public:
  using ChoiceGroup::ChoiceGroup;

  void draw() override;
  bool mark(int i) override;
  void pressItem(int i) override;
};

} // namespace qv
