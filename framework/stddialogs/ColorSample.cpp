/*
 * Shows a text in the attribute of one palette byte and edits that byte in place. The byte belongs
 * to whoever calls setColor and must stay valid while attached; setColor announces its value, and
 * later colour broadcasts change half of it each.
 */
#include <quillview/stddialogs/ColorSample.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Label.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

#include <quillview/stddialogs/ColorDialog.h>

namespace qv {

namespace {

void notifyOwner(View* v, uint16_t command, int32_t info) {
  sendMessage(v->owner, BroadcastEvent, command, info);
}

} // namespace

ColorSample::ColorSample(const Rect& bounds, std::string_view aText) : View(bounds), text(aText) {
  eventMask |= BroadcastEvent;
}

ColorSample::ColorSample(Stream& s) : View(s) { text = s.readString(); }

void ColorSample::store(Stream& s) const {
  View::store(s);
  s.writeString(text);
}

void ColorSample::draw() {
  // With no byte attached, or with attribute 0, the text appears in errorAttr.
  const uint8_t attribute = color != nullptr && *color != 0 ? *color : errorAttr;
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  DrawBuffer row;
  row.putRepeated(0, ' ', attribute, static_cast<uint16_t>(width));
  if (!text.empty()) {
    // Repeats the text across the row, cutting the last piece: "Text " in 14 columns gives pieces
    // of 5, 5 and 4. An empty text would never advance x, hence the test above.
    for (int x = 0; x < width; x += static_cast<int>(text.size())) {
      const std::string_view piece =
          std::string_view(text).substr(0, static_cast<size_t>(width - x));
      row.putString(x, piece, attribute);
    }
  }
  writeRepeated(0, 0, width, size.y, row);
}

void ColorSample::setColor(uint8_t* byte) {
  color = byte;
  // Detaching sends nothing, so the grids keep their marks.
  if (color != nullptr) {
    notifyOwner(this, ColorSetCmd, *color);
  }
  refresh();
}

void ColorSample::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what != BroadcastEvent || color == nullptr) {
    return;
  }
  const uint8_t info = e.message.infoByte;
  // Each command replaces its own half: with 0x1E, background 4 gives 0x4E and foreground 7 gives
  // 0x17.
  if (e.message.command == BackgroundChangedCmd) {
    *color = static_cast<uint8_t>((*color & 0x0F) | ((info << 4) & 0xF0));
  } else if (e.message.command == ForegroundChangedCmd) {
    *color = static_cast<uint8_t>((*color & 0xF0) | (info & 0x0F));
  } else {
    return;
  }
  refresh();
}

} // namespace qv
