// Fixtures for the window family's tests: a root whose palette maps every
// colour index i (1 to 63) to attribute i, so the attribute on screen tells
// which palette entry a view chose, and a plain group standing in for the
// desktop (rows 1 to 23 of the screen) with a background of '.' cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ViewTestKit.h"
#include <quillview/views/Frame.h>
#include <quillview/views/Window.h>

namespace qv::test {

inline constexpr std::array<uint8_t, 63> identityAttributes = [] {
  std::array<uint8_t, 63> a{};
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<uint8_t>(i + 1);
  }
  return a;
}();

class IdentityRoot : public TestRoot {
public:
  using TestRoot::TestRoot;
  Palette palette() const override { return Palette(identityAttributes); }
};

class WindowTest : public ViewTest {
protected:
  WindowTest() {
    qv::destroy(root);
    root = new IdentityRoot(host());
    desk = new Group(Rect(0, 1, 80, 24));
    desk->addSubview(new FillView(desk->extent(), '.', 1));
    root->addSubview(desk);
  }

  // Takes the next event from the root (posted, mouse or key) and hands it to
  // the root, as the application's loop would; answers the event as it came back.
  Event dispatchNext() {
    Event e;
    do {
      root->fetchEvent(e);
    } while (e.what == NoEvent);
    root->onEvent(e);
    return e;
  }
  // Delivers a command event to `target`'s owner chain top (the root).
  void sendCommand(uint16_t command, void* info = nullptr) {
    Event e;
    e.what = CommandEvent;
    e.message.command = command;
    e.message.infoPtr = info;
    root->onEvent(e);
  }
  Window* addWindow(const Rect& r, std::string_view title, int16_t number) {
    auto* w = new Window(r, title, number);
    desk->addSubview(w);
    return w;
  }

  // Rows of the window-sized area at desk-local r (screen row = r.a.y + 1).
  std::vector<std::string> deskRows(const Rect& r) {
    return rows(r.a.x, r.a.y + 1, r.b.x - r.a.x, r.b.y - r.a.y);
  }

  Group* desk = nullptr;
};

} // namespace qv::test
