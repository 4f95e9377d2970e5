// The menu bar, its boxes and the status line driven by arbitrary events: keys
// (arrows, hot letters, shortcuts, Esc), presses, drags and releases anywhere
// on the screen, commands and command-set changes. The menus include a
// disabled item, separators, nested sub-menus, an empty sub-menu and one that
// holds only separators. When the input is used up the loops are closed with
// releases and Esc; a loop that does not end then is a fault, as is anything
// the sanitizers see.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzHost.h"
#include <quillview/app/Application.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/views/Group.h>

using namespace qv;

namespace {

constexpr uint16_t Keys[] = {KbUp,     KbDown, KbLeft, KbRight,    KbHome, KbEnd,
                             KbEnter,  KbEsc,  KbF10,  KbAltSpace, KbF3,   KbAltX,
                             0x2100,   0x1100, 0x1800, 0x1E61,     0x1F73, 0x1C0D,
                             KbCtrlF5, 0x0000, 0x2D78, 0x1265,     0x3200, 0x0F09};
constexpr uint16_t Commands[] = {MenuCmd, 1, 100, 101, 102, 103, 104, 52, 7, 0};

// Stands in for the application: the root of the screen, fetching its events
// from the fuzz input, then closing whatever is still open.
class Root : public Group {
public:
  Root(std::span<const uint8_t> input) : Group(Rect(0, 0, screenWidth, screenHeight)), in(input) {
    state = Visible | Selected | Focused | Modal | Exposed;
    options = 0;
    cacheBuffer = screenBuffer;
  }
  void destroy() override {
    cacheBuffer = nullptr;
    Group::destroy();
  }
  Palette palette() const override { return Palette(defaultAppPalettes[ColourPalette]); }
  void postEvent(const Event& e) override { pending = e; }
  // As the application does: the status line sees key presses and clicks on
  // it before anyone else, also inside modal loops.
  void fetchEvent(Event& e) override {
    fetchNext(e);
    if (line != nullptr &&
        ((e.what & KeyPress) || ((e.what & MousePress) && line->coversPoint(e.mouse.where)))) {
      line->onEvent(e);
    }
  }
  void fetchNext(Event& e) {
    if (pending.what != NoEvent) {
      e = pending;
      pending.what = NoEvent;
      return;
    }
    e = Event();
    if (!next(e)) {
      // Used up: release any button, then Esc, until every loop has ended. A
      // press on the status line inside its own tracking starts another one, so
      // there may be as many loops as events.
      if (++closing > 10000) {
        std::abort();
      }
      if (closing % 2 == 1) {
        e.what = MouseRelease;
        e.mouse.where = Point(79, 24);
      } else {
        e.what = KeyPress;
        e.keyCode = KbEsc;
      }
    }
  }
  bool exhausted() const { return pos >= in.size(); }

  Event pending;
  StatusLine* line = nullptr;

private:
  uint8_t byte() { return pos < in.size() ? in[pos++] : 0; }
  bool next(Event& e) {
    while (!exhausted()) {
      const uint8_t kind = byte();
      const Point where(byte() % screenWidth, byte() % screenHeight);
      switch (kind % 7) {
      case 0:
        e.what = KeyPress;
        e.keyCode = Keys[where.x % std::size(Keys)];
        return true;
      case 1: e.what = MousePress; break;
      case 2: e.what = MouseRelease; break;
      case 3: e.what = MouseMotion; break;
      case 4:
        e.what = CommandEvent;
        e.message.command = Commands[where.x % std::size(Commands)];
        return true;
      case 5: {
        // A command changes its state; the idle pass would broadcast that.
        const uint16_t c = Commands[where.x % std::size(Commands)];
        if (View::isCommandEnabled(c)) {
          View::forbidCommand(c);
        } else {
          View::allowCommand(c);
        }
        sendMessage(this, BroadcastEvent, CommandsChangedCmd, nullptr);
        continue;
      }
      default:
        e.what = KeyPress;
        e.keyCode = static_cast<uint16_t>(where.x | (where.y << 8));
        return true;
      }
      e.mouse.where = where;
      e.mouse.buttons = e.what == MouseRelease ? 0 : 1;
      return true;
    }
    return false;
  }

  std::span<const uint8_t> in;
  size_t pos = 0;
  int closing = 0;
};

Menu* demoMenu() {
  return makeMenu(makeSubMenu(
      "~F~ile", 7,
      makeMenu(makeMenuItem(
          "~O~pen", "F3", KbF3, 100, 1001,
          makeMenuItem(
              "~S~ave", "F2", 0x3C00, 101, 1002,
              makeSeparator(makeSubMenu(
                  "~M~ore", 0,
                  makeMenu(makeMenuItem("~D~eep", "", 0x2000, 102, 0,
                                        makeSubMenu("~E~mpty", 0, makeMenu(nullptr), nullptr))),
                  makeMenuItem("E~x~it", "Alt-X", KbAltX, 1, 0, nullptr)))))),
      makeSubMenu("~W~indow", 0, makeMenu(makeSeparator(makeSeparator(nullptr))),
                  makeSubMenu("\xF0", 0, makeMenu(makeMenuItem("~A~bout", "", 0, 103, 0, nullptr)),
                              nullptr))));
}

StatusRange* demoStatus() {
  return makeStatusRange(
      0, 1000,
      makeStatusEntry("~Alt-X~ Exit", KbAltX, 1,
                      makeStatusEntry("~F10~ Menu", KbF10, MenuCmd,
                                      makeStatusEntry("", KbCtrlF5, 104, nullptr))),
      makeStatusRange(1001, 0xFFFF, makeStatusEntry("~F1~ Help", KbF1, 9, nullptr), nullptr));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost* host = fuzz::startHost(fuzz::Start::Screen);
  (void)host;
  View::replaceCommands(initialCommands());
  View::forbidCommand(101);
  modalTopView = nullptr;
  auto* root = new Root(std::span<const uint8_t>(data, size));
  auto* line = new StatusLine(Rect(0, 24, 80, 25), demoStatus());
  auto* bar = new MenuBar(Rect(0, 0, 80, 1), demoMenu());
  root->addSubview(line);
  root->addSubview(bar);
  root->line = line;
  // The application's own loop, without an end.
  for (int i = 0; i < 4096 && !root->exhausted(); ++i) {
    Event e;
    root->fetchEvent(e);
    root->onEvent(e);
    line->update();
  }
  destroy(root);
  return 0;
}
