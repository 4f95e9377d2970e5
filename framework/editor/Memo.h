// The editor as a dialog control: its text travels in the dialog's data record
// (a 16-bit length, then bufferSize bytes of text), and Tab is left to the dialog
// so that it moves the focus. So its buffer stays within MaxBufferSize bytes.
#pragma once

#include <span>

#include <quillview/editor/Editor.h>

namespace qv {

class Memo : public Editor {
public:
  Memo(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical, PositionIndicator* indicator,
       uint16_t bufferSize);
  // The editor's stored form, then the text (16-bit length and bytes). A memo
  // that got no buffer skips the text so that what follows still loads.
  explicit Memo(Stream& s);

  // bufferSize + 2 (bufferSize is at most MaxBufferSize).
  uint16_t dataLength() override;
  // The text length, the text, then zero bytes up to bufferSize.
  void exportData(std::span<uint8_t> rec) override;
  // Takes the record's text (at most bufferSize bytes of it) as the new text.
  void importData(std::span<const uint8_t> rec) override;
  void onEvent(Event& e) override;
  Palette palette() const override;
  void store(Stream& s) const override;
};

} // namespace qv
