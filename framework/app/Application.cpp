// The application object: service start and stop, palettes, event fetching,
// the idle pass, window selection by number, the quit command and new views.
#include <quillview/app/Application.h>

#include <quillview/app/Desktop.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/SystemError.h>
#include <quillview/devices/host/Host.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>

namespace qv {

AppShell* theApplication = nullptr;
Desktop* theDesktop = nullptr;
StatusLine* theStatusLine = nullptr;
MenuBar* theMenuBar = nullptr;
uint16_t appPaletteIndex = ColourPalette;
Event pendingEvent;
ServiceStep startHistoryStep = nullptr;
ServiceStep endHistoryStep = nullptr;

// Index 1 first: desktop; menus and status line; three window sets; dialogs; help.
const std::array<AppPaletteTable, 3> defaultAppPalettes = {{
    {0x71, 0x70, 0x78, 0x74, 0x20, 0x28, 0x24, 0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x00,
     0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00, 0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F,
     0x00, 0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E,
     0x70, 0x30, 0x3F, 0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31,
     0x13, 0x00, 0x00, 0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E},
    {0x70, 0x70, 0x78, 0x7F, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00,
     0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00, 0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70, 0x07,
     0x00, 0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70, 0x70, 0x7F, 0x7F, 0x07, 0x0F, 0x0F, 0x78, 0x0F,
     0x78, 0x07, 0x0F, 0x0F, 0x0F, 0x70, 0x0F, 0x07, 0x70, 0x70, 0x70, 0x07, 0x70, 0x0F, 0x07,
     0x07, 0x00, 0x00, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70},
    {0x70, 0x07, 0x07, 0x0F, 0x70, 0x70, 0x70, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00,
     0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00, 0x70, 0x70, 0x70, 0x07, 0x07, 0x70, 0x07,
     0x00, 0x70, 0x70, 0x70, 0x07, 0x07, 0x70, 0x70, 0x70, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x0F,
     0x70, 0x07, 0x0F, 0x0F, 0x07, 0x70, 0x07, 0x07, 0x70, 0x07, 0x07, 0x07, 0x70, 0x0F, 0x07,
     0x07, 0x00, 0x00, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70},
}};
std::array<AppPaletteTable, 3> appPalettes = defaultAppPalettes;

namespace {

constexpr uint16_t ApplicationState = Visible | Selected | Focused | Modal | Exposed;

} // namespace

// --- AppShell --------------------------------------------------------------------

Rect AppShell::screenRectAfter(ServiceStep before) {
  if (before != nullptr) {
    before();
  }
  return Rect(0, 0, screenWidth, screenHeight);
}

AppShell::AppShell() : AppShell(nullptr) {}

AppShell::AppShell(ServiceStep before) : Group(screenRectAfter(before)) {
  theApplication = this;
  // An event posted to an application that has gone must not reach this one.
  pendingEvent = Event();
  AppShell::detectScreen();
  detectedMode_ = screenMode;
  state = ApplicationState;
  options = 0;
  cacheBuffer = screenBuffer;
}

void AppShell::initialize() {
  if (initialized_) {
    return;
  }
  initialized_ = true;
  detectScreen();
  detectedMode_ = screenMode;
  createDesktop();
  createStatusLine();
  createMenuBar();
  if (theDesktop != nullptr) {
    addSubview(theDesktop);
  }
  if (theStatusLine != nullptr) {
    addSubview(theStatusLine);
  }
  if (theMenuBar != nullptr) {
    addSubview(theMenuBar);
  }
}

void AppShell::destroy() {
  qv::destroy(theDesktop);
  theDesktop = nullptr;
  qv::destroy(theMenuBar);
  theMenuBar = nullptr;
  qv::destroy(theStatusLine);
  theStatusLine = nullptr;
  if (theApplication == this) {
    theApplication = nullptr;
    pendingEvent = Event();
  }
  // Screen memory belongs to the screen manager, never to the memory pool.
  cacheBuffer = nullptr;
  Group::destroy();
}

void AppShell::detectScreen() {
  if ((screenMode & 0x00FF) == Mono80) {
    shadowSize = Point(0, 0);
    showMarkers = true;
    appPaletteIndex = MonoPalette;
  } else {
    shadowSize = Point((screenMode & Font8x8) != 0 ? 1 : 2, 1);
    showMarkers = false;
    appPaletteIndex = (screenMode & 0x00FF) == BlackWhite80 ? BlackWhitePalette : ColourPalette;
  }
}

Palette AppShell::palette() const {
  return Palette(appPalettes[appPaletteIndex < appPalettes.size() ? appPaletteIndex : 0]);
}

void AppShell::createDesktop() {
  Rect r = extent();
  r.a.y = static_cast<int16_t>(r.a.y + 1);
  r.b.y = static_cast<int16_t>(r.b.y - 1);
  theDesktop = new Desktop(r);
}

void AppShell::createMenuBar() {}

void AppShell::createStatusLine() {}

void AppShell::reportLowMemory() {}

void AppShell::runApplication() {
  // A program that made its application without makeApplication still gets its children.
  initialize();
  runModal();
}

bool AppShell::takeScreenSize() {
  updateScreenSize();
  // The report alone is not enough: a program that reopened the screen (after a
  // child program) already took the new geometry, and the report is gone.
  const bool modeChanged = screenMode != detectedMode_;
  if (!modeChanged && cacheBuffer == screenBuffer && size == Point(screenWidth, screenHeight)) {
    return false;
  }
  if (modeChanged) {
    // More rows than 25 bring the 8x8 font, whose shadows are one column wide.
    detectScreen();
    detectedMode_ = screenMode;
  }
  cacheBuffer = screenBuffer;
  Rect r(0, 0, screenWidth, screenHeight);
  relocate(r);
  redrawSubviews();
  return true;
}

void AppShell::fetchEvent(Event& e) {
  if (pendingEvent.what != NoEvent) {
    e = pendingEvent;
    pendingEvent.what = NoEvent;
  } else {
    takeScreenSize();
    pollMouseEvent(e);
    if (e.what == NoEvent) {
      pollKeyEvent(e);
      if (e.what == NoEvent) {
        onIdle();
        // Nothing to do until input or the host's next timer: the idle
        // program uses no processor time. A posted event, and input that came
        // in meanwhile (a mouse report read while looking for keys), are
        // handled first.
        if (pendingEvent.what == NoEvent && mouseQueue.count == 0 && host() != nullptr &&
            !host()->keyWaiting()) {
          host()->idleWait();
        }
      }
    }
  }

  if (theStatusLine == nullptr) {
    return;
  }
  if ((e.what & KeyPress) != 0) {
    theStatusLine->onEvent(e);
  } else if ((e.what & MousePress) != 0) {
    View* under = findSubview(
        [&](View* p) { return (p->state & Visible) != 0 && p->coversPoint(e.mouse.where); });
    if (under == theStatusLine) {
      theStatusLine->onEvent(e);
    }
  }
}

void AppShell::postEvent(const Event& e) { pendingEvent = e; }

void AppShell::onEvent(Event& e) {
  if (e.what == KeyPress) {
    uint8_t c = altCharOf(e.keyCode);
    if (c >= '1' && c <= '9' &&
        sendMessage(theDesktop, BroadcastEvent, SelectNumberedCmd, int32_t{c - '0'}) != nullptr) {
      consumeEvent(e);
    }
  }
  Group::onEvent(e);
  if (e.what == CommandEvent && e.message.command == QuitCmd) {
    finishModal(QuitCmd);
    consumeEvent(e);
  }
}

void AppShell::onIdle() {
  if (theStatusLine != nullptr) {
    theStatusLine->update();
  }
  if (commandSetChanged) {
    sendMessage(this, BroadcastEvent, CommandsChangedCmd, nullptr);
    commandSetChanged = false;
  }
}

View* AppShell::checkNewView(View* v) {
  if (v == nullptr) {
    return nullptr;
  }
  if (lowMemory()) {
    qv::destroy(v);
    reportLowMemory();
    return nullptr;
  }
  if (!v->validate(ValidityCheckCmd)) {
    qv::destroy(v);
    return nullptr;
  }
  return v;
}

// --- Application -----------------------------------------------------------------

void Application::startServices() {
  startMemory();
  openScreen();
  startEvents();
  startErrorHandling();
  if (startHistoryStep != nullptr) {
    startHistoryStep();
  }
}

void Application::stopServices() {
  if (endHistoryStep != nullptr) {
    endHistoryStep();
  }
  stopErrorHandling();
  stopEvents();
  closeScreen();
  stopMemory();
}

Application::Application() : AppShell(&Application::startServices) {}

// Runs after the application's destroy took the views down.
Application::~Application() { stopServices(); }

} // namespace qv
