// Desktop files from arbitrary bytes, loaded into the demo application on the
// headless host (with the demo's menu bar and status line when its resources
// are built), then used: keys with shift states, mouse reports with their tick
// times, screen resizes (tiny ones too), window commands and the tool windows,
// the screen drawn after each. The input is a 16-bit length, that many bytes
// of desktop stream, then the script. Commands that leave the process (the
// shell) or touch files and settings beyond this run (desktop save and
// retrieve, file and folder dialogs, colours, mouse options) are dropped. Any
// input must end in a clean error or a working desktop; a modal run that never
// ends is a fault, as is anything the sanitizers see.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "DemoApp.h"
#include "DesktopFile.h"
#include "FuzzHost.h"
#include "Puzzle.h"
#include <quillview/app/Desktop.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/menus/Menu.h>
#include <quillview/objects/MemoryStream.h>

using namespace qv;

namespace {

constexpr uint16_t Keys[] = {KbEsc,
                             KbEnter,
                             KbTab,
                             KbShiftTab,
                             KbLeft,
                             KbRight,
                             KbUp,
                             KbDown,
                             KbHome,
                             KbEnd,
                             KbPgUp,
                             KbPgDn,
                             KbIns,
                             KbDel,
                             KbBack,
                             KbSpace,
                             KbF10,
                             KbAltX,
                             KbAltSpace,
                             KbCtrlF5,
                             0x3B00 /* F1 */,
                             0x3F00 /* F5 */,
                             0x4000 /* F6 */,
                             0x5900 /* Shift-F6 */,
                             0x3E00 /* F4 */,
                             0x3D00 /* F3 */,
                             0x2100 /* Alt-F */,
                             0x1100 /* Alt-W */,
                             0x1F00 /* Alt-S */,
                             0x7800 /* Alt-1 */,
                             0x7900 /* Alt-2 */,
                             0x0231,
                             0x0332,
                             0x0D2B,
                             0x0C2D,
                             0x352F,
                             0x092A,
                             0x0B30,
                             0x1E61,
                             0x1265,
                             0x1F73,
                             0x2E63,
                             0x3062,
                             0x1C0A,
                             0x0E7F};
constexpr uint16_t Commands[] = {TileCmd,       CascadeCmd, NextCmd,   PrevCmd,     ZoomCmd,
                                 CloseCmd,      ResizeCmd,  PuzzleCmd, CalendarCmd, AsciiTableCmd,
                                 CalculatorCmd, AboutCmd,   HelpCmd,   MenuCmd};

bool dropped(uint16_t command) {
  switch (command) {
  case QuitCmd:
  case DosShellCmd:
  case SaveDesktopCmd:
  case RetrieveDesktopCmd:
  case OpenFileCmd:
  case ChangeDirMenuCmd:
  case ColorsCmd:
  case MouseOptionsCmd: return true;
  default: return false;
  }
}

class FuzzDemoApp : public DemoApp {
public:
  FuzzDemoApp(HeadlessHost& host, std::span<const uint8_t> script) : host_(host), in_(script) {}

  void fetchEvent(Event& e) override {
    DemoApp::fetchEvent(e);
    if (e.what == CommandEvent && dropped(e.message.command)) {
      e.what = NoEvent;
    }
  }
  void onEvent(Event& e) override {
    if (e.what == CommandEvent && dropped(e.message.command)) {
      consumeEvent(e);
      return;
    }
    DemoApp::onEvent(e);
  }
  // Each idle pass draws what the last step did and takes the next one; once
  // the script is used up, Esc ends whatever modal run is still open.
  void onIdle() override {
    DemoApp::onIdle();
    host_.advanceTicks(1);
    refresh();
    if (!done()) {
      step();
      return;
    }
    if (++closing_ > 2000) {
      std::abort();
    }
    // A button still held keeps a drag or a press going: let it go first. A
    // tracking loop that missed its release ends with the next click, given
    // in the corner of the menu bar (not on a status-line item, which could
    // open its box again each time).
    uint8_t buttons = 0;
    int16_t x = 0;
    int16_t y = 0;
    host_.mouseGetState(buttons, x, y);
    if (buttons != 0) {
      host_.mouseNow(0, static_cast<int16_t>(x / 8), static_cast<int16_t>(y / 8));
    } else if (clickNext_) {
      host_.mouseNow(LeftButton, 0, 0);
    } else {
      host_.pressKey(KbEsc);
    }
    clickNext_ = buttons == 0 && !clickNext_;
  }
  bool done() const { return pos_ >= in_.size(); }

private:
  uint8_t byte() { return pos_ < in_.size() ? in_[pos_++] : 0; }

  void step() {
    const uint8_t kind = byte();
    switch (kind % 6) {
    case 0:
    case 1: {
      const uint8_t shift = (kind & 0x40) ? LeftShiftDown : (kind & 0x80) ? CtrlDown : 0;
      host_.pressKey(Keys[byte() % std::size(Keys)], shift);
      break;
    }
    case 2: {
      // A report some ticks ahead: buttons and a place, on the screen or just off it.
      const uint16_t tick = static_cast<uint16_t>(host_.tickTime() + byte() % 12);
      const uint8_t buttons = byte() % 4;
      const auto x = static_cast<int16_t>(byte() % (screenWidth + 2) - 1);
      const auto y = static_cast<int16_t>(byte() % (screenHeight + 2) - 1);
      host_.mouseTo(tick, buttons, x, y);
      break;
    }
    case 3: {
      const auto w = static_cast<uint16_t>(1 + byte() % 160);
      const auto h = static_cast<uint16_t>(1 + byte() % 60);
      host_.setSize(w, h);
      break;
    }
    case 4: {
      Event e;
      e.what = CommandEvent;
      e.message.command = Commands[byte() % std::size(Commands)];
      postEvent(e);
      break;
    }
    default: host_.advanceTicks(static_cast<uint16_t>(byte() % 40)); break;
    }
  }

  HeadlessHost& host_;
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  int closing_ = 0;
  bool clickNext_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost* host = [] {
    HeadlessHost* h = fuzz::startHost(fuzz::Start::LayerOnly);
    registerDemoTypes();
    // The demo's help file is looked for beside the program.
    exeFileName = QV_DEMO_PROGRAM;
    std::string message;
    if (std::filesystem::exists(QV_DEMO_RESOURCES)) {
      openDemoResources(QV_DEMO_RESOURCES, message);
    }
    return h;
  }();
  const size_t length = size < 2 ? 0 : std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  const size_t start = size < 2 ? size : 2;
  const std::span<const uint8_t> desktop(data + start, length);
  const std::span<const uint8_t> script(data + start + length, size - start - length);

  host->setSize(80, 25);
  host->setShiftState(0);
  host->setTicks(0);
  host->mouseNow(0, 0, 0);
  host->discardKeys();
  puzzleSeed = 1234;
  auto* app = makeApplication<FuzzDemoApp>(*host, script);
  app->insertGadgets();
  MemoryStream stream(desktop);
  loadDesktop(stream);
  app->refresh();
  for (int i = 0; i < 4096 && !app->done(); ++i) {
    Event e;
    app->fetchEvent(e);
    if (e.what != NoEvent) {
      app->onEvent(e);
    }
  }
  app->destroy();
  // Reports still ahead of the clock must not reach the next input.
  host->advanceTicks(100);
  host->pumpInput();
  host->discardKeys();
  return 0;
}
