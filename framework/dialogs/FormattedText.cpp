/*
 * Produces its text anew at each getText from a pattern and the caller's parameter record, so
 * later changes to the record show at the next draw.
 */
#include <quillview/dialogs/FormattedText.h>

#include <quillview/objects/Stream.h>

namespace qv {

FormattedText::FormattedText(const Rect& bounds, std::string_view text_, uint16_t paramCount_)
    : StaticText(bounds, text_), paramCount(paramCount_) {}

FormattedText::FormattedText(Stream& s) : StaticText(s) { paramCount = s.readU16(); }

void FormattedText::store(Stream& s) const {
  StaticText::store(s);
  s.writeU16(paramCount);
}

uint16_t FormattedText::dataLength() {
  return static_cast<uint16_t>(paramCount * sizeof(FormatArg));
}

void FormattedText::importData(std::span<const uint8_t> rec) {
  // The text reads its arguments from the caller's record whenever it draws.
  if (rec.size() >= dataLength()) {
    // A record that is too short leaves the earlier pointer in place.
    paramRecord = reinterpret_cast<const FormatArg*>(rec.data());
  }
}

std::string FormattedText::getText() const {
  if (text.empty()) {
    return {};
  }
  // Before importData there is no record, so the pattern is formatted with an empty argument list.
  const size_t count = paramRecord != nullptr ? paramCount : 0;
  return formatText(text, std::span<const FormatArg>(paramRecord, count));
}

} // namespace qv
