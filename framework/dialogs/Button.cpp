/*
 * Draws a push button and turns clicks, keys and broadcasts into one press, which posts or
 * broadcasts the button's command. Input arrives in onEvent, which tracks the mouse with raised
 * and pressed redraws and then calls press(). The default look is shared between buttons through
 * grab and release broadcasts sent to the owner: focus changes reach makeDefault, and the button
 * flagged IsDefault answers by giving up or resuming the look.
 */
#include <quillview/dialogs/Button.h>

#include <algorithm>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>

namespace qv {

namespace {

// Normal, default, selected, disabled, shortcut (three times), shadow.
constexpr uint8_t buttonPalette[] = {10, 11, 12, 13, 14, 14, 14, 15};
constexpr size_t MaxTitle = 80;

} // namespace

Button::Button(const Rect& bounds, std::string_view title_, uint16_t command_, uint8_t flags_)
    : View(bounds), title(wholeClustersPrefix(title_, MaxTitle)), command(command_), flags(flags_),
      amDefault((flags_ & IsDefault) != 0) {
  options |= Selectable | FirstClick | PreProcess | PostProcess;
  eventMask |= BroadcastEvent;
  if (!isCommandEnabled(command)) {
    state |= Disabled;
  }
}

// Fields are read in the order store() writes them, after the base class part. Disabled is written
// both ways because the bit that came with the base state may not fit the current command set.
Button::Button(Stream& s) : View(s) {
  title = s.readString();
  command = s.readU16();
  flags = s.readU8();
  amDefault = s.readU8() != 0;
  if (isCommandEnabled(command)) {
    state &= ~Disabled;
  } else {
    state |= Disabled;
  }
}

void Button::store(Stream& s) const {
  View::store(s);
  s.writeString(title);
  s.writeU16(command);
  s.writeU8(flags);
  s.writeU8(amDefault ? 1 : 0);
}

Palette Button::palette() const { return Palette(buttonPalette); }

void Button::draw() { drawState(false); }

void Button::drawTitle(Cell* row, int s, int offset, uint16_t colour, bool down) const {
  int l = 1;
  if ((flags & LeftJustify) == 0) {
    // With s = 11 and a title length of 4 this gives (11 - 4 - 1) / 2 = 3, so a raised caption
    // starts at cell 4. A caption too long for the face is held at 1.
    l = std::max((s - tildeLength(title) - 1) / 2, 1);
  }
  std::span<Cell> cells(row, DrawBuffer::size());
  const size_t start = static_cast<size_t>(offset) + static_cast<size_t>(l);
  // A subspan that starts past the end of the row is undefined, so such a caption is left out.
  if (start < cells.size()) {
    putTildeString(cells.subspan(start), title, colour);
  }
  if (showMarkers && !down) {
    // Markers come in pairs, c for the left edge and c + 1 for the right; selected wins over
    // default.
    const int c = (state & Selected) != 0 ? 0 : amDefault ? 2 : 4;
    row[0] = makeCell(markerChars[c], cellAttribute(row[0]));
    if (static_cast<size_t>(s) < cells.size()) {
      row[s] = makeCell(markerChars[c + 1], cellAttribute(row[s]));
    }
  }
}

// The low byte of each colour pair picks the face's palette entry and the high byte the
// shortcut's: 0x0703 joins entry 3, selected, with entry 7. Disabled overrides the other looks,
// and the selected and default ones need an active button.
void Button::drawState(bool down) {
  uint16_t colour;
  if ((state & Disabled) != 0) {
    colour = colourPair(0x0404);
  } else {
    colour = colourPair(0x0501);
    if ((state & Active) != 0) {
      if ((state & Selected) != 0) {
        colour = colourPair(0x0703);
      } else if (amDefault) {
        colour = colourPair(0x0602);
      }
    }
  }
  const uint8_t shadow = mapColour(8);
  const int width = size.x;
  if (width <= 0 || size.y <= 0) {
    return;
  }
  // The row buffer holds one line of the widest screen; cells beyond it are
  // never read.
  const int shown = std::min<int>(width, static_cast<int>(DrawBuffer::size()));
  const int s = width - 1;
  // Heights 2 and 3 put the caption on row 0, height 4 on row 1; height 1 gives -1, which matches
  // no row.
  const int t = size.y / 2 - 1;
  const uint8_t bottom = size.y >= 2 && !down && !showMarkers ? 0xDF : ' ';
  // Only rows inside the owner's clip can show: a stored button may be far
  // taller than any screen.
  const Rect clipped = clipRect();
  // The last row is excluded because it is drawn separately after the loop.
  const int rowEnd = std::min<int>(clipped.b.y, size.y - 1);
  DrawBuffer b;
  for (int y = std::max<int>(clipped.a.y, 0); y < rowEnd; ++y) {
    b.putRepeated(0, ' ', static_cast<uint8_t>(colour), static_cast<uint16_t>(width));
    b.putAttribute(0, shadow);
    int offset;
    if (down) {
      b.putAttribute(1, shadow);
      offset = 2;
    } else {
      b.putAttribute(s, shadow);
      if (!showMarkers) {
        b.putChar(s, y == 0 ? 0xDC : 0xDB);
      }
      offset = 1;
    }
    if (y == t && !title.empty()) {
      drawTitle(b.data(), s, offset, colour, down);
    }
    if (showMarkers && !down) {
      b.putChar(1, '[');
      b.putChar(s - 1, ']');
    }
    // A caption wider than the face: the shadow or a marker covering a wide
    // character in part leaves a blank.
    mendWideCells(std::span<Cell>(b.data(), static_cast<size_t>(shown)));
    writeCells(0, y, shown, 1, b.data());
  }
  b.putRepeated(0, ' ', shadow, 2);
  b.putRepeated(2, bottom, shadow, static_cast<uint16_t>(std::max(width - 2, 0)));
  writeCells(0, size.y - 1, shown, 1, b.data());
}

void Button::onEvent(Event& e) {
  Rect clickArea = extent();
  clickArea.a.x += 1;
  clickArea.b.x -= 1;
  clickArea.b.y -= 1;
  // A press on the margin or shadow is consumed before the base class handles events.
  if (e.what == MousePress && !clickArea.contains(toLocal(e.mouse.where))) {
    consumeEvent(e);
  }
  View::onEvent(e);
  switch (e.what) {
  case MousePress: {
    // The pressed face sits one column further right, so tracking accepts one more column than the
    // first press did.
    clickArea.b.x += 1;
    bool down = false;
    do {
      const bool inside = clickArea.contains(toLocal(e.mouse.where));
      // Redraws happen only when the pointer crosses the edge. Since down starts false, a press
      // inside draws the pressed face on the first pass.
      if (inside != down) {
        down = !down;
        drawState(down);
      }
    } while (awaitMouse(e, MouseMotion));
    // Releasing outside leaves down false, which cancels the press with the raised face already
    // drawn.
    if (down) {
      press();
      drawState(false);
    }
    consumeEvent(e);
    break;
  }
  case KeyPress: {
    const bool postPhase = owner != nullptr && owner->phase == PhasePostProcess;
    if (matchesHotLetter(e, title, postPhase) || ((state & Focused) != 0 && e.charCode() == ' ')) {
      press();
      consumeEvent(e);
    }
    break;
  }
  case BroadcastEvent:
    switch (e.message.command) {
    case DefaultCmd:
      // A disabled default button stays unpressed, as it does for clicks and keys.
      if (amDefault && (state & Disabled) == 0) {
        press();
        consumeEvent(e);
      }
      break;
    case GrabDefaultCmd:
    case ReleaseDefaultCmd:
      // Only the IsDefault button answers: it drops the look on a grab and resumes it on a
      // release.
      if ((flags & IsDefault) != 0) {
        amDefault = e.message.command == ReleaseDefaultCmd;
        refresh();
      }
      break;
    case CommandsChangedCmd:
      changeState(Disabled, !isCommandEnabled(command));
      // changeState() here redraws for Selected and Active but not for Disabled, hence the
      // explicit refresh.
      refresh();
      break;
    default: break;
    }
    break;
  default: break;
  }
}

void Button::press() {
  // Histories are asked first, so this request goes out ahead of the command itself.
  sendMessage(owner, BroadcastEvent, RecordHistoryCmd, static_cast<void*>(nullptr));
  if ((flags & BroadcastOnPress) != 0) {
    sendMessage(owner, BroadcastEvent, command, static_cast<void*>(this));
  } else {
    postEvent(Event::command(command, this));
  }
}

void Button::makeDefault(bool enable) {
  if ((flags & IsDefault) != 0) {
    return;
  }
  sendMessage(owner, BroadcastEvent, enable ? GrabDefaultCmd : ReleaseDefaultCmd,
              static_cast<void*>(this));
  // The broadcast does not set this: its handler skips buttons without IsDefault, this one
  // included.
  amDefault = enable;
  refresh();
}

void Button::changeState(uint16_t flag, bool on) {
  View::changeState(flag, on);
  if ((flag & (Selected | Active)) != 0) {
    refresh();
  }
  if ((flag & Focused) != 0) {
    makeDefault(on);
  }
}

} // namespace qv
