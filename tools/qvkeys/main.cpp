// qvkeys: a debugging aid for the terminal host. It brings the device layer up on
// the real terminal and lists, newest at the bottom, every chunk of bytes the
// terminal sent and every event the event source made of them: key code in hex
// with a readable name and the shift state, or the mouse event with its position
// and buttons. Ctrl-C and the other control keys are keys here like any other,
// so it ends on a second Esc in a row or on q.
#include <cstdio>
#include <deque>
#include <string>

#include "devices/DrawBuffer.h"
#include "devices/Event.h"
#include "devices/EventSource.h"
#include "devices/Screen.h"
#include "devices/host/TerminalHost.h"

namespace {

using namespace qv;

std::string hex4(uint16_t v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", v);
  return buffer;
}

std::string hex2(uint8_t v) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", v);
  return buffer;
}

std::string functionKeyName(uint8_t scan) {
  struct Range {
    uint8_t first;
    uint8_t last;
    int number;
    const char* prefix;
  };
  static constexpr Range ranges[] = {
      {0x3B, 0x44, 1, ""},       {0x54, 0x5D, 1, "Shift-"}, {0x5E, 0x67, 1, "Ctrl-"},
      {0x68, 0x71, 1, "Alt-"},   {0x85, 0x86, 11, ""},      {0x87, 0x88, 11, "Shift-"},
      {0x89, 0x8A, 11, "Ctrl-"}, {0x8B, 0x8C, 11, "Alt-"},
  };
  for (const Range& r : ranges) {
    if (scan >= r.first && scan <= r.last) {
      return std::string(r.prefix) + "F" + std::to_string(r.number + scan - r.first);
    }
  }
  return "";
}

// A name a person recognises for a key code.
std::string keyName(uint16_t code) {
  struct Named {
    uint16_t code;
    const char* name;
  };
  static constexpr Named names[] = {
      {KbEsc, "Esc"},
      {KbEnter, "Enter"},
      {KbCtrlEnter, "Ctrl-Enter"},
      {KbTab, "Tab"},
      {KbShiftTab, "Shift-Tab"},
      {KbBack, "Backspace"},
      {KbSpace, "Space"},
      {KbAltSpace, "Alt-Space"},
      {KbCtrlIns, "Ctrl-Ins"},
      {KbShiftIns, "Shift-Ins"},
      {KbCtrlDel, "Ctrl-Del"},
      {KbShiftDel, "Shift-Del"},
      {KbHome, "Home"},
      {KbUp, "Up"},
      {KbPgUp, "PgUp"},
      {KbLeft, "Left"},
      {KbRight, "Right"},
      {KbEnd, "End"},
      {KbDown, "Down"},
      {KbPgDn, "PgDn"},
      {KbIns, "Ins"},
      {KbDel, "Del"},
      {KbCtrlLeft, "Ctrl-Left"},
      {KbCtrlRight, "Ctrl-Right"},
      {KbCtrlEnd, "Ctrl-End"},
      {KbCtrlPgDn, "Ctrl-PgDn"},
      {KbCtrlHome, "Ctrl-Home"},
      {KbCtrlPgUp, "Ctrl-PgUp"},
      {0x8D00, "Ctrl-Up"},
      {0x9100, "Ctrl-Down"},
      {0x9800, "Alt-Up"},
      {0xA000, "Alt-Down"},
      {0x9B00, "Alt-Left"},
      {0x9D00, "Alt-Right"},
      {0x1C00, "Alt-Enter"},
      {0x0E00, "Alt-Backspace"},
      {0xA500, "Alt-Tab"},
      {0x0300, "Ctrl-@"},
  };
  for (const Named& n : names) {
    if (n.code == code) {
      return n.name;
    }
  }
  const auto scan = static_cast<uint8_t>(code >> 8);
  const auto ch = static_cast<uint8_t>(code);
  if (ch == 0) {
    if (std::string f = functionKeyName(scan); !f.empty()) {
      return f;
    }
    if (const uint8_t c = altCharOf(code); c != 0) {
      return std::string("Alt-") + static_cast<char>(c);
    }
    return "?";
  }
  if (ch >= 1 && ch <= 26 && scan != 0) {
    return std::string("Ctrl-") + static_cast<char>('A' + ch - 1);
  }
  if (ch >= 0x20) {
    // The character itself, in the screen's code page.
    return std::string("'") + static_cast<char>(ch) + "'";
  }
  return "?";
}

std::string mouseKind(uint16_t what) {
  switch (what) {
  case MousePress: return "press";
  case MouseRelease: return "release";
  case MouseMotion: return "motion";
  case MouseRepeat: return "repeat";
  default: return "?";
  }
}

class KeyLog {
public:
  void add(std::string line) {
    lines_.push_back(std::move(line));
    while (lines_.size() > 512) {
      lines_.pop_front();
    }
    dirty_ = true;
  }

  void draw() {
    if (!dirty_ || screenBuffer == nullptr) {
      return;
    }
    dirty_ = false;
    const size_t width = screenWidth;
    const size_t height = screenHeight;
    std::span<uint16_t> screen(screenBuffer, width * height);
    auto row = [&](size_t y) { return screen.subspan(y * width, width); };
    putRepeated(row(0), ' ', 0x70, width);
    putString(row(0), "qvkeys: press keys or use the mouse; Esc Esc or q ends", 0x70);
    const size_t rows = height > 1 ? height - 1 : 0;
    const size_t first = lines_.size() > rows ? lines_.size() - rows : 0;
    for (size_t y = 0; y < rows; ++y) {
      std::span<uint16_t> r = row(y + 1);
      putRepeated(r, ' ', 0x07, width);
      if (first + y < lines_.size()) {
        const std::string& line = lines_[first + y];
        putString(r, line, line.starts_with("in ") ? 0x08 : 0x0F);
      }
    }
  }

  void touch() { dirty_ = true; }

private:
  std::deque<std::string> lines_;
  bool dirty_ = true;
};

} // namespace

int main() {
  TerminalHost terminal;
  KeyLog log;
  terminal.setInputObserver([&log](std::span<const uint8_t> bytes) {
    std::string line = "in   ";
    for (const uint8_t b : bytes) {
      if (line.size() > 200) {
        line += " ...";
        break;
      }
      line += hex2(b) + " ";
    }
    log.add(line);
  });
  installHost(&terminal);
  startDeviceLayer();
  openScreen();
  startEvents();

  int escapes = 0;
  bool done = false;
  while (!done) {
    if (updateScreenSize()) {
      log.touch();
    }
    Event e;
    pollMouseEvent(e);
    if (e.what == NoEvent) {
      pollKeyEvent(e);
    }
    if (e.what == NoEvent) {
      log.draw();
      terminal.idleWait();
      continue;
    }
    if (e.what == KeyPress) {
      const uint8_t shift = terminal.readShiftState();
      log.add("key  " + hex4(e.keyCode) + " " + keyName(e.keyCode) + "  shift " + hex2(shift));
      escapes = e.keyCode == KbEsc ? escapes + 1 : 0;
      done = escapes == 2 || e.charCode() == 'q';
    } else {
      const uint8_t shift = terminal.readShiftState();
      log.add("mouse " + mouseKind(e.what) + " at " + std::to_string(e.mouse.where.x) + "," +
              std::to_string(e.mouse.where.y) + " buttons " + hex2(e.mouse.buttons) +
              (e.mouse.isDouble ? " double" : "") + "  shift " + hex2(shift));
      escapes = 0;
    }
    log.draw();
  }

  stopEvents();
  closeScreen();
  endDeviceLayer();
  return 0;
}
