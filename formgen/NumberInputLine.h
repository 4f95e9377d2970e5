// An input line for a whole number within limits. Its data record is the value
// as a signed 32-bit little-endian integer; confirming a form refuses a text
// that is not a decimal number or lies outside the limits (an empty text counts
// as 0). Its stored form is the input line's, then the two limits.
#pragma once

#include <span>

#include <quillview/dialogs/InputLine.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

inline constexpr std::string_view NumberRangeMessage = "Number must be from %D to %D.";

class NumberInputLine : public InputLine {
public:
  NumberInputLine(const Rect& bounds, uint16_t maxLength, int32_t minimum, int32_t maximum);
  explicit NumberInputLine(Stream& s);

  // 4.
  uint16_t dataLength() override;
  // The text read as a decimal number; a text that is not one gives the value of
  // its leading digits, or 0.
  void exportData(std::span<uint8_t> rec) override;
  // The value's decimal form becomes the text, all selected.
  void importData(std::span<const uint8_t> rec) override;
  // For any command but CancelCmd and ValidityCheckCmd: an empty text becomes "0";
  // a text that is not a number within the limits makes the line current, shows
  // the range message, selects the text and answers false.
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // The value of `text` when it is an optional sign and decimal digits that fit in
  // 32 bits; none otherwise.
  static std::optional<int32_t> parseNumber(std::string_view text);

  int32_t minimum = 0;
  int32_t maximum = 0;
};

} // namespace qv
