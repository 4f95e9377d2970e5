/*
 * Draws a caption and passes clicks and hot-letter presses on to the control it is linked to.
 * Focus broadcasts make it copy that control's Focused flag into `light`, from which draw() picks
 * colours and markers. StaticText keeps and stores the caption, and the link is written after it,
 * so loading has to read them in that order.
 */
#include <quillview/dialogs/Label.h>

#include <algorithm>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>

namespace qv {

namespace {

// Normal, selected, shortcut, shortcut.
constexpr uint8_t labelPalette[] = {7, 8, 9, 9};

} // namespace

Label::Label(const Rect& bounds, std::string_view text_, View* link_)
    : StaticText(bounds, text_), link(link_) {
  options |= PreProcess | PostProcess;
  eventMask |= BroadcastEvent;
}

Label::Label(Stream& s) : StaticText(s) { readPeerRef(s, link); }

void Label::store(Stream& s) const {
  StaticText::store(s);
  writePeerRef(s, link);
}

Palette Label::palette() const { return Palette(labelPalette); }

void Label::draw() {
  // The low byte of the pair also colours the blanks.
  const uint16_t pair = light ? colourPair(0x0402) : colourPair(0x0301);
  DrawBuffer b;
  b.putRepeated(0, ' ', static_cast<uint8_t>(pair),
                static_cast<uint16_t>(std::max<int>(size.x, 0)));
  // Column 0 is kept for the marker, so a label 10 columns wide has 9 cells for its text.
  if (size.x > 1) {
    qv::putTildeString(b.from(1).first(static_cast<size_t>(
                           std::min<int>(size.x - 1, static_cast<int>(DrawBuffer::size()) - 1))),
                       text, pair);
  }
  if (showMarkers) {
    b.putChar(0, light ? markerChars[0] : markerChars[4]);
  }
  writeCells(0, 0, std::min<int>(size.x, static_cast<int>(DrawBuffer::size())), 1, b.data());
}

void Label::focusLink(Event& e) {
  // Without a link the event is still consumed.
  if (link != nullptr) {
    link->makeCurrent();
  }
  consumeEvent(e);
}

void Label::onEvent(Event& e) {
  View::onEvent(e);
  switch (e.what) {
  case MousePress: focusLink(e); break;
  case KeyPress: {
    const bool postPhase = owner != nullptr && owner->phase == PhasePostProcess;
    if (matchesHotLetter(e, text, postPhase)) {
      focusLink(e);
    }
    break;
  }
  case BroadcastEvent:
    if (e.message.command == FocusGainedCmd || e.message.command == FocusLostCmd) {
      // The link's state is read afresh, so it does not matter which view the broadcast concerns.
      light = link != nullptr && (link->state & Focused) != 0;
      refresh();
    }
    break;
  default: break;
  }
}

} // namespace qv
