// A static text whose pattern is filled in from a record of parameters the
// caller keeps alive.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <quillview/devices/TextFormat.h>
#include <quillview/dialogs/StaticText.h>

namespace qv {

class FormattedText : public StaticText {
public:
  FormattedText(const Rect& bounds, std::string_view text, uint16_t paramCount);
  // The stored form; the parameter record stays none until importData.
  explicit FormattedText(Stream& s);

  // The size of the parameter record: paramCount items.
  uint16_t dataLength() override;
  // Keeps the address of `rec`, an array of paramCount FormatArg items; the values
  // are not copied, so the record must outlive the view's showing it.
  void importData(std::span<const uint8_t> rec) override;
  std::string getText() const override;
  void store(Stream& s) const override;

  uint16_t paramCount = 0;
  const FormatArg* paramRecord = nullptr;
};

} // namespace qv
