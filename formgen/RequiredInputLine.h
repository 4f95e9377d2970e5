// An input line that must not be left empty: confirming a form with it empty
// brings it to the front, says so and refuses. Cancelling never asks.
#pragma once

#include <quillview/dialogs/InputLine.h>

#include <string_view>

namespace qv {

inline constexpr std::string_view RequiredFieldMessage = "This field cannot be empty.";

class RequiredInputLine : public InputLine {
public:
  using InputLine::InputLine;

  // For any command but CancelCmd and ValidityCheckCmd an empty text makes the line
  // current, shows RequiredFieldMessage and answers false.
  bool validate(uint16_t command) override;
};

} // namespace qv
