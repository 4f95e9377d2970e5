// The application: the root group covering the screen, owner of the main loop.
// It starts and stops the device services in a fixed order, chooses the colour
// scheme from the screen mode, holds the desktop, menu bar and status line,
// fetches every event of the program (one posted event, else mouse, else key,
// else the idle pass), and ends only on a quit command every view accepts.
// It never waits inside the loop except, when idle, for the host's next input
// or timer; its cache buffer is the screen memory, which it never gives back.
#pragma once

#include <array>
#include <cstdint>

#include <quillview/devices/Event.h>
#include <quillview/views/Group.h>

namespace qv {

class Desktop;
class MenuBar;
class StatusLine;
class AppShell;

// Values of appPaletteIndex.
constexpr uint16_t ColourPalette = 0;
constexpr uint16_t BlackWhitePalette = 1;
constexpr uint16_t MonoPalette = 2;
constexpr size_t AppPaletteLength = 71;
using AppPaletteTable = std::array<uint8_t, AppPaletteLength>;

extern AppShell* theApplication;
extern Desktop* theDesktop;
extern StatusLine* theStatusLine;
extern MenuBar* theMenuBar;
extern uint16_t appPaletteIndex;
// The one posted event; kind NoEvent when empty.
extern Event pendingEvent;
// The three application palettes (screen attributes), indexed by appPaletteIndex.
// Not constant: the colour dialog edits the one in use in place.
extern std::array<AppPaletteTable, 3> appPalettes;
// The tables as they were built, for programs that want to go back to them.
extern const std::array<AppPaletteTable, 3> defaultAppPalettes;

// A start or stop step of a service above this layer (the history store). The
// dialogs layer sets these; none skips the step.
using ServiceStep = void (*)();
extern ServiceStep startHistoryStep;
extern ServiceStep endHistoryStep;

class AppShell : public Group {
public:
  // The group on the whole screen, Visible+Selected+Focused+Modal+Exposed, options 0,
  // drawing straight into screen memory. Children are made by initialize().
  AppShell();

  // Makes the desktop, status line and menu bar through the virtual creators and
  // inserts them (desktop, status line, menu bar; so the bar is frontmost), painting
  // the first picture. Runs once; makeApplication calls it. (The creators are
  // virtual, and a constructor cannot reach a derived class's overrides.)
  void initialize();

  // Destroys desktop, menu bar and status line, then the group.
  void destroy() override;
  // The pending event, else mouse, else key, else the idle pass; the status line
  // sees key presses and clicks on it first. Takes a new screen size first.
  void fetchEvent(Event& e) override;
  Palette palette() const override;
  // Alt+1..Alt+9 select numbered windows; the group's routing; QuitCmd ends the loop.
  void onEvent(Event& e) override;
  // Replaces whatever pending event was held.
  void postEvent(const Event& e) override;

  // --- Operations of the application. ---
  // Status-line update and the CommandsChangedCmd broadcast after the set changed.
  virtual void onIdle();
  virtual void createDesktop();
  // The base makes none.
  virtual void createMenuBar();
  // Palette index, shadow size and markers from the screen mode.
  virtual void detectScreen();
  // The base makes none.
  virtual void createStatusLine();
  // The base tells nobody.
  virtual void reportLowMemory();
  // The modal loop of the application until a quit every view accepts (initializing
  // first when that has not been done).
  virtual void runApplication();

  // Answers v when it may be inserted or run; none (v destroyed) when v is none, when
  // memory is low (after reportLowMemory) or when v refuses validate(ValidityCheckCmd).
  View* checkNewView(View* v);
  template <class T> T* checkNewView(T* v) {
    return static_cast<T*>(checkNewView(static_cast<View*>(v)));
  }

  // Follows the screen: when its size, memory or mode differ from what the
  // application last took (a resize report, or a screen reopened after a child
  // program), chooses palette, shadows and markers again for the mode, relocates
  // to the whole screen (children follow their grow modes) and redraws
  // everything. False when nothing changed.
  bool takeScreenSize();

protected:
  // Runs `before` (the start of the services) ahead of the rest of the construction.
  explicit AppShell(ServiceStep before);

private:
  static Rect screenRectAfter(ServiceStep before);
  bool initialized_ = false;
  // The screen mode detectScreen last chose from.
  uint16_t detectedMode_ = 0;
};

// Starts the services before the application's construction and stops them after
// its destruction: memory pool, screen, events, error handler, history store.
// The device layer must be started (a host installed and startDeviceLayer run).
class Application : public AppShell {
public:
  Application();
  ~Application() override;

  static void startServices();
  static void stopServices();
};

// Makes the one application of a program: new T(args...), then initialize().
template <class T, class... Args> T* makeApplication(Args&&... args) {
  T* app = new T(static_cast<Args&&>(args)...);
  app->initialize();
  return app;
}

} // namespace qv
