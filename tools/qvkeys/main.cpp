// qvkeys: a debugging aid for the terminal host. It brings the device layer up on
// the real terminal and lists, newest at the bottom, every chunk of bytes the
// terminal sent and every event the event source made of them: key code in hex
// with a readable name and the shift state, or the mouse event with its position
// and buttons. Ctrl-C and the other control keys are keys here like any other,
// so it ends on a second Esc in a row or on q. A line says what the terminal was
// found to offer (its name, the keyboard mode, REP, synchronized output) whenever
// that changes. F2 copies the event line before it to the terminal's clipboard; with
// QV_KEYS_LOG=FILE every line also goes to FILE.
//
// `qvkeys --frames SEED COUNT FILE` checks the flush on the real terminal instead:
// it draws COUNT changing frames (windows, scattered cells, rows moving up and
// down, blank row ends), flushing each, writes the last frame's text to FILE and
// waits for q. What the terminal shows must then equal FILE.
//
// `qvkeys --memo` shows a dialog with a memo and an input line instead, and prints
// what they hold when it closes (Ctrl-I inserts a tab in the memo, Tab moves on).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/Event.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/editor/Memo.h>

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
      {0x9400, "Ctrl-Tab"},
      {0x0100, "Alt-Esc"},
      {KbCtrlBack, "Ctrl-Backspace"},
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

// What the terminal was found to offer, one line.
std::string terminalSummary(const TerminalHost& terminal) {
  const TerminalCapabilities& caps = terminal.capabilities();
  const TerminalFeatures& f = caps.features();
  const char* keyboard = terminal.keyboardProtocol() == KeyboardProtocol::Kitty ? "kitty"
                         : terminal.keyboardProtocol() == KeyboardProtocol::ModifyOtherKeys
                             ? "modifyOtherKeys"
                             : "legacy";
  return std::string("terminal ") + (caps.version().empty() ? "(no name)" : caps.version()) +
         (caps.roundClosed() ? "" : " (unanswered)") + "  keyboard " + keyboard + "  rep " +
         (f.repeat ? "on" : "off") + "  sync " + (f.synchronizedOutput ? "on" : "off");
}

std::string mouseKind(const Event& e) {
  switch (e.what) {
  case MousePress: return "press";
  case MouseRelease: return "release";
  case MouseMotion: return "motion";
  case MouseRepeat: return "repeat";
  case MouseWheel:
    return (e.mouse.wheel & WheelUp)     ? "wheel up"
           : (e.mouse.wheel & WheelDown) ? "wheel down"
           : (e.mouse.wheel & WheelLeft) ? "wheel left"
                                         : "wheel right";
  default: return "?";
  }
}

class KeyLog {
public:
  // Every line also goes to `file` (QV_KEYS_LOG), for scripts that cannot read the screen.
  explicit KeyLog(const char* file) : file_(file != nullptr ? std::fopen(file, "w") : nullptr) {}
  ~KeyLog() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  KeyLog(const KeyLog&) = delete;
  KeyLog& operator=(const KeyLog&) = delete;

  void add(std::string line) {
    if (file_ != nullptr) {
      std::fprintf(file_, "%s\n", line.c_str());
      std::fflush(file_);
    }
    if (!line.starts_with("in ")) {
      last_ = line;
    }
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
    std::span<Cell> screen(screenBuffer, width * height);
    auto row = [&](size_t y) { return screen.subspan(y * width, width); };
    putRepeated(row(0), ' ', 0x70, static_cast<uint16_t>(width));
    putString(row(0),
              "qvkeys: press keys or use the mouse; F2 copies the line above; Esc Esc or q ends",
              0x70);
    const size_t rows = height > 1 ? height - 1 : 0;
    const size_t first = lines_.size() > rows ? lines_.size() - rows : 0;
    for (size_t y = 0; y < rows; ++y) {
      std::span<Cell> r = row(y + 1);
      putRepeated(r, ' ', 0x07, static_cast<uint16_t>(width));
      if (first + y < lines_.size()) {
        const std::string& line = lines_[first + y];
        putString(r, line, line.starts_with("in ") ? 0x08 : 0x0F);
      }
    }
  }

  void touch() { dirty_ = true; }
  const std::string& lastEvent() const { return last_; }

private:
  std::FILE* file_;
  std::string last_;
  std::deque<std::string> lines_;
  bool dirty_ = true;
};

// Characters every terminal shows one cell wide: ASCII, shades, blocks and box lines.
uint8_t drawable(std::mt19937& random) {
  const auto r = static_cast<uint32_t>(random() % 3);
  return static_cast<uint8_t>(r == 0 ? 0x20 + random() % 0x5F : 0xB0 + random() % 0x30);
}

// The terminal's cells as the frames check draws them, with its random numbers.
struct FrameCells {
  std::span<Cell> cells;
  int w;
  int h;
  std::mt19937& random;

  struct CellRef {
    Cell& cell;
    // A 16-bit picture cell: cp437 character low, attribute high.
    void operator=(uint16_t v) {
      cell = makeCell(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8));
    }
    void operator=(Cell v) { cell = v; }
  };
  CellRef at(int x, int y) const { return CellRef{cells[static_cast<size_t>(y) * w + x]}; }
};

// A window: a box of one character below a top row of double lines.
void drawWindow(FrameCells& f, uint16_t attribute) {
  std::mt19937& random = f.random;
  const int x0 = static_cast<int>(random() % f.w), y0 = static_cast<int>(random() % f.h);
  const int x1 = std::min(f.w, x0 + 1 + static_cast<int>(random() % 30));
  const int y1 = std::min(f.h, y0 + 1 + static_cast<int>(random() % 10));
  const uint8_t c = drawable(random);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      f.at(x, y) = static_cast<uint16_t>(attribute | (y == y0 ? 0xCD : c));
    }
  }
}

void scatterCells(FrameCells& f, uint16_t attribute) {
  std::mt19937& random = f.random;
  for (int k = static_cast<int>(random() % 8); k >= 0; --k) {
    f.at(static_cast<int>(random() % f.w), static_cast<int>(random() % f.h)) =
        static_cast<uint16_t>(attribute | drawable(random));
  }
}

// The rows of a band move up or down; the rows moved in from outside it are new.
void moveBand(FrameCells& f, int step) {
  std::mt19937& random = f.random;
  const int top = static_cast<int>(random() % f.h);
  const int bottom = std::min(f.h - 1, top + 2 + static_cast<int>(random() % f.h));
  const int by = 1 + static_cast<int>(random() % 3);
  const bool up = random() % 2 == 0;
  const std::vector<Cell> copy(f.cells.begin(), f.cells.end());
  for (int y = top; y <= bottom; ++y) {
    const int from = up ? y + by : y - by;
    for (int x = 0; x < f.w; ++x) {
      f.at(x, y) = from >= top && from <= bottom
                       ? copy[static_cast<size_t>(from) * f.w + x]
                       : makeCell(static_cast<uint8_t>('a' + (x + y + step) % 26), 0x17);
    }
  }
}

void blankRowEnd(FrameCells& f, uint16_t attribute) {
  std::mt19937& random = f.random;
  const int y = static_cast<int>(random() % f.h);
  for (int x = static_cast<int>(random() % f.w); x < f.w; ++x) {
    f.at(x, y) = static_cast<uint16_t>(attribute | ' ');
  }
}

void writeFrameText(const FrameCells& f, const char* file) {
  if (FILE* out = std::fopen(file, "w")) {
    for (int y = 0; y < f.h; ++y) {
      std::string row;
      for (int x = 0; x < f.w; ++x) {
        text::appendCellText(row, f.cells[static_cast<size_t>(y) * f.w + x]);
      }
      std::fprintf(out, "%s\n", row.c_str());
    }
    std::fclose(out);
  }
}

int drawFrames(unsigned seed, int count, const char* file) {
  TerminalHost terminal;
  terminal.enterDisplay();
  terminal.setCursorShape(0x2000);
  std::mt19937 random(seed);
  FrameCells f{terminal.cells(), terminal.videoState().columns,
               terminal.videoState().rowsMinusOne + 1, random};
  for (int y = 0; y < f.h; ++y) {
    for (int x = 0; x < f.w; ++x) {
      f.at(x, y) = static_cast<uint16_t>(0x1E00 | ('A' + (x * 7 + y * 3) % 26));
    }
  }
  for (int step = 0; step < count; ++step) {
    const auto attribute = static_cast<uint16_t>((random() & 0x7F) << 8);
    switch (random() % 4) {
    case 0: drawWindow(f, attribute); break;
    case 1: scatterCells(f, attribute); break;
    case 2: moveBand(f, step); break;
    default: blankRowEnd(f, attribute); break;
    }
    terminal.flush();
  }
  writeFrameText(f, file);
  for (uint16_t key = 0; (key & 0xFF) != 'q' && key != KbEsc;) {
    key = terminal.waitKey(); // Esc also when the input has ended
  }
  terminal.leaveDisplay();
  return 0;
}

// A dialog with a memo and an input line: what the memo and the line hold when it
// closes is printed, a tab in the memo as \t.
int memoDialog() {
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  auto* app = makeApplication<Application>();
  auto* dialog = new Dialog(Rect(0, 0, 44, 14), "Memo");
  dialog->options |= CenterX | CenterY;
  constexpr uint16_t memoSize = 200;
  auto* memo = new Memo(Rect(2, 2, 42, 7), nullptr, nullptr, nullptr, memoSize);
  dialog->addSubview(memo);
  auto* line = new InputLine(Rect(2, 8, 30, 9), 40);
  dialog->addSubview(line);
  dialog->addSubview(new Button(Rect(16, 10, 26, 12), "O~K~", OkCmd, IsDefault));
  dialog->selectNextSubview(false);
  const uint16_t command = theDesktop->execModal(dialog);
  std::vector<uint8_t> record(memo->dataLength());
  memo->exportData(record);
  const std::string input = line->text;
  dialog->destroy();
  app->destroy();
  endDeviceLayer();
  std::string text;
  const size_t length = std::min<size_t>(record[0] | (record[1] << 8), memoSize);
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<char>(record[2 + i]);
    text += c == '\t' ? std::string("\\t") : c == '\r' ? std::string("\\r") : std::string(1, c);
  }
  std::printf("command %u\nmemo [%s]\nline [%s]\n", command, text.c_str(), input.c_str());
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--memo") == 0) {
    return memoDialog();
  }
  if (argc == 5 && std::strcmp(argv[1], "--frames") == 0) {
    return drawFrames(static_cast<unsigned>(std::atoi(argv[2])), std::atoi(argv[3]), argv[4]);
  }
  TerminalHost terminal;
  KeyLog log(std::getenv("QV_KEYS_LOG"));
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
  std::string summary;
  while (!done) {
    if (updateScreenSize()) {
      log.touch();
    }
    if (std::string now = terminalSummary(terminal); now != summary) {
      summary = now;
      log.add(std::move(now));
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
      const std::string before = log.lastEvent();
      const uint8_t shift = terminal.readShiftState();
      log.add("key  " + hex4(e.keyCode) + " " + keyName(e.keyCode) + "  shift " + hex2(shift));
      escapes = e.keyCode == KbEsc ? escapes + 1 : 0;
      done = escapes == 2 || e.charCode() == 'q';
      if (e.keyCode == KbF2) {
        terminal.setSystemClipboard(before);
      }
    } else {
      const uint8_t shift = terminal.readShiftState();
      log.add("mouse " + mouseKind(e) + " at " + std::to_string(e.mouse.where.x) + "," +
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
