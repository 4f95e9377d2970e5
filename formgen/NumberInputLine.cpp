/*
 * Converts between the text of an input line and a four-byte number in the form's data.
 * importData() writes the record's value out as text and exportData() reads the text back into
 * bytes. The limits play no part in either: validate() alone applies them, using parseNumber().
 */
#include "NumberInputLine.h"

#include <quillview/dialogs/MessageBox.h>
#include <quillview/objects/Stream.h>

#include <charconv>
#include <string>

namespace qv {

namespace {

// Shifting an unsigned copy gives the same bytes on any host: -123 is 0xFFFFFF85 and is stored as
// 85 FF FF FF.
void putLittle32(void* rec, int32_t value) {
  auto* bytes = static_cast<uint8_t*>(rec);
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
}

int32_t getLittle32(const void* rec) {
  const auto* bytes = static_cast<const uint8_t*>(rec);
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  }
  return static_cast<int32_t>(bits);
}

} // namespace

NumberInputLine::NumberInputLine(const Rect& bounds, uint16_t aMaxLength, int32_t aMinimum,
                                 int32_t aMaximum)
    : InputLine(bounds, aMaxLength), minimum(aMinimum), maximum(aMaximum) {}

NumberInputLine::NumberInputLine(Stream& s) : InputLine(s) {
  minimum = s.readI32();
  maximum = s.readI32();
}

void NumberInputLine::store(Stream& s) const {
  InputLine::store(s);
  s.writeI32(minimum);
  s.writeI32(maximum);
}

uint16_t NumberInputLine::dataLength() { return 4; }

std::optional<int32_t> NumberInputLine::parseNumber(std::string_view s) {
  // from_chars takes no '+', and answers out of range for what does not fit.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // With the plus sign gone, "+-5" would pass as -5, so a second sign is refused here.
    if (!s.empty() && s.front() == '-') {
      return std::nullopt;
    }
  }
  int32_t value = 0;
  const auto [end, failure] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be used up: "12a" stops at the letter and gives no value.
  if (s.empty() || failure != std::errc() || end != s.data() + s.size()) {
    return std::nullopt;
  }
  return value;
}

void NumberInputLine::exportData(std::span<uint8_t> rec) {
  if (rec.size() < dataLength()) {
    return;
  }
  int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  putLittle32(rec.data(), value);
}

void NumberInputLine::importData(std::span<const uint8_t> rec) {
  if (rec.size() < dataLength()) {
    return;
  }
  setText(std::to_string(getLittle32(rec.data())));
  selectAll(true);
}

bool NumberInputLine::validate(uint16_t command) {
  // Cancelling must work whatever the line holds, so the limits are not applied.
  if (command == CancelCmd || command == ValidityCheckCmd) {
    return InputLine::validate(command);
  }
  // The "0" still has to pass the limits: with a minimum of 1 an empty line is refused.
  if (text.empty()) {
    setText("0");
    selectAll(false);
  }
  const std::optional<int32_t> value = parseNumber(text);
  if (!value || *value < minimum || *value > maximum) {
    makeCurrent();
    messageBox(NumberRangeMessage, {minimum, maximum}, ErrorKind | OkButton);
    selectAll(true);
    return false;
  }
  return InputLine::validate(command);
}

} // namespace qv
