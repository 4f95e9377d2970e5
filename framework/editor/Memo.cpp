// The memo control.
#include <quillview/editor/Memo.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <quillview/objects/Stream.h>

namespace qv {

namespace {

constexpr uint8_t memoPaletteEntries[] = {26, 27};

} // namespace

// The size is capped before Editor sees it because dataLength() returns bufferSize + 2 in 16 bits,
// which would wrap to 0 at 65534.
Memo::Memo(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
           PositionIndicator* indicatorView, uint16_t bufferSize)
    : Editor(bounds, horizontal, vertical, indicatorView, std::min(bufferSize, MaxBufferSize)) {}

Memo::Memo(Stream& s) : Editor(s) {
  const uint16_t n = s.readU16();
  // The text goes to the tail of the buffer, behind the gap, and only then is its length set: with
  // a 4096-byte buffer and n = 100 it fills offsets 3996 to 4095. A failed read gives an empty
  // text, not a partial one.
  if (valid && n <= content.bufferSize) {
    s.read(content.buffer + content.bufferSize - n, n);
    content.setTextLength(s.ok() ? n : 0);
    return;
  }
  if (valid && !s.checkCount(n, 1, content.bufferSize)) {
    return; // a text longer than the buffer: the stream is in error
  }
  // No buffer: step over the text.
  std::array<uint8_t, 512> scratch{};
  // Reads at most 512 bytes at a time, so n = 1200 takes steps of 512, 512 and 176; a stream error
  // ends the loop early.
  for (uint16_t left = n; left > 0 && s.ok();) {
    const uint16_t chunk = std::min<uint16_t>(left, scratch.size());
    s.read(scratch.data(), chunk);
    left = static_cast<uint16_t>(left - chunk);
  }
}

void Memo::store(Stream& s) const {
  Editor::store(s);
  // The buffer holds at most MaxBufferSize bytes, so the length fits its field.
  const std::string text = content.text();
  s.writeU16(static_cast<uint16_t>(text.size()));
  s.write(text.data(), text.size());
}

uint16_t Memo::dataLength() { return static_cast<uint16_t>(content.bufferSize + 2); }

void Memo::exportData(std::span<uint8_t> rec) {
  if (rec.size() < dataLength()) {
    return;
  }
  uint8_t* out = rec.data();
  const std::string text = content.text();
  // Low byte first, the order importData() reads: a length of 300 becomes 0x2C, 0x01.
  out[0] = static_cast<uint8_t>(text.size() & 0xFF);
  out[1] = static_cast<uint8_t>(text.size() >> 8);
  std::copy(text.begin(), text.end(), out + 2);
  std::fill(out + 2 + text.size(), out + 2 + content.bufferSize, uint8_t{0});
}

void Memo::importData(std::span<const uint8_t> rec) {
  if (rec.size() < dataLength()) {
    return;
  }
  const uint8_t* in = rec.data();
  // The length in the record is capped at bufferSize, so the copy below stays inside both the
  // buffer and the record, whose size was checked above.
  const TextOffset n =
      std::min<TextOffset>(static_cast<uint16_t>(in[0] | (in[1] << 8)), content.bufferSize);
  if (content.buffer == nullptr) {
    return;
  }
  std::memcpy(content.buffer + content.bufferSize - n, in + 2, n);
  content.setTextLength(n);
}

void Memo::onEvent(Event& e) {
  if (e.what == KeyPress && e.keyCode == KbTab) {
    return; // the dialog moves the focus
  }
  Editor::onEvent(e);
}

Palette Memo::palette() const { return Palette(memoPaletteEntries); }

} // namespace qv
