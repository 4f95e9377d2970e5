#include "dialogs/StaticText.h"

#include <algorithm>

#include "devices/DrawBuffer.h"
#include "devices/TextRule.h"
#include "dialogs/DialogCommands.h"
#include "objects/Stream.h"
#include "views/Group.h"

namespace qv {

namespace {

constexpr uint8_t staticTextPalette[] = {6};
// Normal, selected, shortcut, shortcut.
constexpr uint8_t labelPalette[] = {7, 8, 9, 9};

constexpr char CentreMark = 3;
constexpr char LineEnd = 13;
constexpr char LineFeed = 10;

} // namespace

StaticText::StaticText(const Rect& bounds, std::string_view text_) : View(bounds), text(text_) {}

StaticText::StaticText(Stream& s) : View(s) { text = s.readString(); }

void StaticText::store(Stream& s) const {
  View::store(s);
  s.writeString(text);
}

Palette StaticText::palette() const { return Palette(staticTextPalette); }

std::string StaticText::getText() const { return text; }

void StaticText::draw() {
  const uint8_t colour = mapColour(1);
  const std::string shown = getText();
  const std::string_view s = shown;
  const size_t l = s.size();
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  // Lines break between clusters and are measured in columns. A space that
  // carries a combining mark is part of the text, not a place to break.
  auto isSpace = [&](size_t p) { return s[p] == ' ' && text::nextBoundary(s, p) == p + 1; };
  auto after = [&](size_t p) { return text::nextBoundary(s, p); };
  size_t p = 0;
  bool centre = false;
  DrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
    if (p < l) {
      if (s[p] == CentreMark) {
        centre = true;
        ++p;
      }
      const size_t i = p;
      auto columns = [&](size_t to) { return text::displayWidth(s.substr(i, to - i)); };
      size_t j;
      do {
        j = p;
        while (p < l && isSpace(p)) {
          ++p;
        }
        while (p < l && !isSpace(p) && s[p] != LineEnd) {
          p = after(p);
        }
      } while (!(p >= l || columns(p) >= width || s[p] == LineEnd));
      if (columns(p) > width) {
        if (j > i) {
          p = j;
        } else {
          // One word wider than the line: cut it before the cluster that does not fit.
          p = i + text::offsetOfColumn(s.substr(i), width);
          if (p == i && width > 0) {
            p = after(i);
          }
        }
      }
      const int start = centre ? std::max((width - columns(p)) / 2, 0) : 0;
      if (p > i && start < width) {
        qv::putString(b.from(start).first(static_cast<size_t>(width - start)), s.substr(i, p - i),
                      colour);
      }
      while (p < l && isSpace(p)) {
        ++p;
      }
      if (p < l && s[p] == LineEnd) {
        centre = false;
        ++p;
        if (p < l && s[p] == LineFeed) {
          ++p;
        }
      }
    }
    writeCells(0, y, width, 1, b.data());
  }
}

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
    paramRecord = reinterpret_cast<const FormatArg*>(rec.data());
  }
}

std::string FormattedText::getText() const {
  if (text.empty()) {
    return {};
  }
  const size_t count = paramRecord != nullptr ? paramCount : 0;
  return formatText(text, std::span<const FormatArg>(paramRecord, count));
}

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
  const uint16_t pair = light ? colourPair(0x0402) : colourPair(0x0301);
  DrawBuffer b;
  b.putRepeated(0, ' ', static_cast<uint8_t>(pair),
                static_cast<uint16_t>(std::max<int>(size.x, 0)));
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
      light = link != nullptr && (link->state & Focused) != 0;
      refresh();
    }
    break;
  default: break;
  }
}

} // namespace qv
