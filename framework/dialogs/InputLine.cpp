#include "dialogs/InputLine.h"

#include <algorithm>
#include <cstring>

#include "devices/DrawBuffer.h"
#include "devices/EventSource.h"
#include "devices/host/Host.h"
#include "objects/Stream.h"

namespace qv {

namespace {

// Normal, normal, selected, arrows.
constexpr uint8_t inputLinePalette[] = {19, 19, 20, 21};
constexpr uint8_t RightArrow = 0x10;
constexpr uint8_t LeftArrow = 0x11;
constexpr uint8_t CtrlY = 25;

int16_t to16(int v) { return static_cast<int16_t>(v); }

} // namespace

std::string inputLineClipboard;

InputLine::InputLine(const Rect& bounds, uint16_t maxLength_)
    : View(bounds), maxLength(std::min(maxLength_, MaxInputLength)) {
  state |= CursorShown;
  options |= Selectable | FirstClick;
}

InputLine::InputLine(Stream& s) : View(s) {
  maxLength = std::min(s.readU16(), MaxInputLength);
  cursor = s.readI16();
  scroll = s.readI16();
  selectionStart = s.readI16();
  selectionEnd = s.readI16();
  text = s.readString();
  if (text.size() > maxLength) {
    text.resize(maxLength);
  }
  keepPositionsInText();
}

void InputLine::store(Stream& s) const {
  View::store(s);
  s.writeU16(maxLength);
  s.writeI16(cursor);
  s.writeI16(scroll);
  s.writeI16(selectionStart);
  s.writeI16(selectionEnd);
  s.writeString(text);
}

void InputLine::keepPositionsInText() {
  auto clampToText = [&](int16_t v) { return to16(std::clamp<int>(v, 0, length())); };
  cursor = clampToText(cursor);
  scroll = clampToText(scroll);
  selectionStart = clampToText(selectionStart);
  selectionEnd = std::max(clampToText(selectionEnd), selectionStart);
}

uint16_t InputLine::dataLength() { return static_cast<uint16_t>(maxLength + 1); }

Palette InputLine::palette() const { return Palette(inputLinePalette); }

bool InputLine::canScroll(int delta) const {
  if (delta < 0) {
    return scroll > 0;
  }
  if (delta > 0) {
    return length() - scroll + 2 > size.x;
  }
  return false;
}

void InputLine::draw() {
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  const uint8_t colour = (state & Focused) != 0 ? mapColour(2) : mapColour(1);
  DrawBuffer b;
  b.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
  const int shown = std::clamp(length() - scroll, 0, std::max(width - 2, 0));
  if (shown > 0) {
    b.putBytes(1, text.data() + scroll, colour, static_cast<uint16_t>(shown));
  }
  if (canScroll(1)) {
    b.putCell(width - 1, RightArrow, mapColour(4));
  }
  if ((state & Selected) != 0) {
    if (canScroll(-1)) {
      b.putCell(0, LeftArrow, mapColour(4));
    }
    const int l = std::max(selectionStart - scroll, 0);
    const int r = std::min(selectionEnd - scroll, width - 2);
    for (int x = l; x < r; ++x) {
      b.putAttribute(x + 1, mapColour(3));
    }
  }
  writeRepeated(0, 0, width, size.y, b.data());
  moveCursor(cursor - scroll + 1, 0);
}

void InputLine::selectAll(bool enable) {
  cursor = 0;
  scroll = 0;
  selectionStart = 0;
  selectionEnd = enable ? to16(length()) : to16(0);
  refresh();
}

void InputLine::setText(std::string_view s) {
  text.assign(s.substr(0, maxLength));
  selectAll(true);
}

int InputLine::mousePosition(const Event& e) const {
  const int x = std::max<int>(toLocal(e.mouse.where).x, 1);
  return std::clamp(x + scroll - 1, 0, length());
}

int InputLine::mouseDelta(const Event& e) const {
  const int x = toLocal(e.mouse.where).x;
  if (x <= 0) {
    return -1;
  }
  return x >= size.x - 1 ? 1 : 0;
}

void InputLine::deleteSelection() {
  if (selectionStart != selectionEnd) {
    text.erase(static_cast<size_t>(selectionStart),
               static_cast<size_t>(selectionEnd - selectionStart));
    cursor = selectionStart;
  }
}

void InputLine::copySelection() const {
  // Copying nothing keeps what the clipboard holds.
  if (selectionStart < selectionEnd) {
    inputLineClipboard = text.substr(static_cast<size_t>(selectionStart),
                                     static_cast<size_t>(selectionEnd - selectionStart));
    if (Host* h = host(); h != nullptr) {
      h->setSystemClipboard(inputLineClipboard); // so other programs can paste it
    }
  }
}

void InputLine::paste() {
  deleteSelection();
  std::string fitting;
  for (char ch : inputLineClipboard) {
    if (length() + static_cast<int>(fitting.size()) >= maxLength) {
      break;
    }
    if (static_cast<uint8_t>(ch) >= ' ') {
      fitting.push_back(ch);
    }
  }
  text.insert(static_cast<size_t>(cursor), fitting);
  cursor = to16(cursor + static_cast<int>(fitting.size()));
}

bool InputLine::handleKey(uint16_t keyCode) {
  switch (controlToMotionKey(keyCode)) {
  case KbShiftDel:
    copySelection();
    deleteSelection();
    return true;
  case KbShiftIns: paste(); return true;
  case KbBack:
    if (cursor > 0) {
      text.erase(static_cast<size_t>(cursor - 1), 1);
      --cursor;
      if (scroll > 0) {
        --scroll;
      }
    }
    return true;
  case KbLeft:
    if (cursor > 0) {
      --cursor;
    }
    return true;
  case KbRight:
    if (cursor < length()) {
      ++cursor;
    }
    return true;
  case KbHome: cursor = 0; return true;
  case KbEnd: cursor = to16(length()); return true;
  case KbIns: changeState(CursorBlock, (state & CursorBlock) == 0); return true;
  case KbDel:
    if (selectionStart == selectionEnd && cursor < length()) {
      selectionStart = cursor;
      selectionEnd = to16(cursor + 1);
    }
    deleteSelection();
    return true;
  default: break;
  }
  const uint8_t c = static_cast<uint8_t>(keyCode & 0xFF);
  if (c >= ' ') {
    if ((state & CursorBlock) != 0) {
      if (cursor < length()) {
        text.erase(static_cast<size_t>(cursor), 1);
      }
    } else {
      deleteSelection();
    }
    if (length() < maxLength) {
      if (scroll > cursor) {
        scroll = cursor;
      }
      text.insert(text.begin() + cursor, static_cast<char>(c));
      ++cursor;
    }
    return true;
  }
  if (c == CtrlY) {
    text.clear();
    cursor = 0;
    return true;
  }
  return false;
}

void InputLine::onEvent(Event& e) {
  View::onEvent(e);
  if ((state & Selected) == 0) {
    return;
  }
  switch (e.what) {
  case MousePress: {
    const int delta = mouseDelta(e);
    if (canScroll(delta)) {
      do {
        if (canScroll(delta)) {
          scroll = to16(scroll + delta);
          refresh();
        }
      } while (awaitMouse(e, MouseRepeat));
    } else if (e.mouse.isDouble != 0) {
      selectAll(true);
    } else {
      const int anchor = mousePosition(e);
      do {
        if (e.what == MouseRepeat) {
          const int d = mouseDelta(e);
          if (canScroll(d)) {
            scroll = to16(scroll + d);
          }
        }
        cursor = to16(mousePosition(e));
        selectionStart = to16(std::min<int>(anchor, cursor));
        selectionEnd = to16(std::max<int>(anchor, cursor));
        refresh();
      } while (awaitMouse(e, MouseMotion | MouseRepeat));
    }
    consumeEvent(e);
    break;
  }
  case KeyPress:
    if (e.keyCode == KbCtrlIns) {
      // Copying leaves the line and its selection as they are.
      copySelection();
      consumeEvent(e);
      break;
    }
    if (!handleKey(e.keyCode)) {
      return;
    }
    selectionStart = 0;
    selectionEnd = 0;
    if (scroll > cursor) {
      scroll = cursor;
    }
    if (scroll < cursor - size.x + 2) {
      scroll = to16(cursor - size.x + 2);
    }
    refresh();
    consumeEvent(e);
    break;
  default: break;
  }
}

void InputLine::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  if (flag == Selected || (flag == Active && (state & Selected) != 0)) {
    selectAll(on);
  }
}

void InputLine::exportData(void* rec) {
  auto* bytes = static_cast<uint8_t*>(rec);
  std::memset(bytes, 0, maxLength + 1u);
  bytes[0] = static_cast<uint8_t>(length());
  std::memcpy(bytes + 1, text.data(), text.size());
}

void InputLine::importData(const void* rec) {
  const auto* bytes = static_cast<const uint8_t*>(rec);
  // A length byte beyond maxLength would reach past the record: keep what fits.
  const size_t n = std::min<size_t>(bytes[0], maxLength);
  text.assign(reinterpret_cast<const char*>(bytes + 1), n);
  selectAll(true);
}

} // namespace qv
