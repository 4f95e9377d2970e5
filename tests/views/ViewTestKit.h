// Small view trees for the view system's tests: a root group that stands in for
// the application (covers the screen, writes into the screen memory, fetches
// scripted events from the headless host), a view that fills itself with one
// character, and a view that records the events it is given.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/Screen.h>
#include <quillview/views/Group.h>
#include <quillview/views/View.h>

namespace qv::test {

// The root palette maps colour i to attribute rootAttributes[i - 1].
inline constexpr uint8_t rootAttributes[] = {0x17, 0x2F, 0x4E, 0x70, 0x1E, 0x30};

class TestRoot : public Group {
public:
  explicit TestRoot(HeadlessHost& host)
      : Group(Rect(0, 0, screenWidth, screenHeight)), host_(host) {
    state = Visible | Selected | Focused | Modal | Exposed;
    options = 0;
    cacheBuffer = screenBuffer;
  }

  // The posted event, else the mouse, else the keyboard; with nothing there the
  // clock moves on a tick so that scripted mouse reports come due.
  void fetchEvent(Event& e) override {
    if (pending.what != NoEvent) {
      e = pending;
      pending.what = NoEvent;
      return;
    }
    pollMouseEvent(e);
    if (e.what == NoEvent) {
      pollKeyEvent(e);
    }
    if (e.what == NoEvent) {
      host_.advanceTicks(1);
      if (++idlePolls_ > 2000) {
        ADD_FAILURE() << "the event script ran dry";
        std::abort();
      }
    }
  }
  void postEvent(const Event& e) override { pending = e; }
  Palette palette() const override { return Palette(rootAttributes); }

  Event pending;

private:
  HeadlessHost& host_;
  int idlePolls_ = 0;
};

// Fills itself with `fill` in colour 1 (or `colour` when given).
class FillView : public View {
public:
  FillView(const Rect& r, char fill, uint8_t colourIndex = 1)
      : View(r), fill_(fill), colour_(colourIndex) {}
  void draw() override {
    DrawBuffer row;
    row.putRepeated(0, static_cast<uint8_t>(fill_), mapColour(colour_), size.x);
    writeRepeated(0, 0, size.x, size.y, row);
  }

private:
  char fill_;
  uint8_t colour_;
};

// Records "name:what" for every event; consumes key presses when told to.
class RecorderView : public View {
public:
  RecorderView(const Rect& r, std::string name, std::vector<std::string>& log)
      : View(r), name_(std::move(name)), log_(log) {
    eventMask |= BroadcastEvent;
  }
  void onEvent(Event& e) override {
    View::onEvent(e);
    if (e.what == NoEvent) {
      log_.push_back(name_ + ":selected");
      return;
    }
    log_.push_back(name_ + ":" + kindName(e.what));
    if (consumeKeys && e.what == KeyPress) {
      consumeEvent(e);
    }
    if (consumeMouse && (e.what & positionalEvents)) {
      consumeEvent(e);
    }
    if (consumeCommands && e.what == CommandEvent) {
      consumeEvent(e);
    }
  }
  static std::string kindName(uint16_t what) {
    switch (what) {
    case MousePress: return "press";
    case KeyPress: return "key";
    case CommandEvent: return "command";
    case BroadcastEvent: return "broadcast";
    default: return std::to_string(what);
    }
  }
  bool consumeKeys = false;
  bool consumeMouse = false;
  bool consumeCommands = false;

private:
  std::string name_;
  std::vector<std::string>& log_;
};

// A headless 80 x 25 colour screen, the view globals at their start values, and
// a root standing in for the application.
class ViewTest : public HeadlessTest {
protected:
  ViewTest() {
    currentCommands = initialCommands();
    commandSetChanged = false;
    modalTopView = nullptr;
    shadowSize = Point(2, 1);
    shadowAttr = 0x08;
    errorAttr = 0xCF;
    loadingOwner = nullptr;
    peerFixups = nullptr;
    root = new TestRoot(host());
  }
  ~ViewTest() override { qv::destroy(root); }
  ViewTest(const ViewTest&) = delete;
  ViewTest& operator=(const ViewTest&) = delete;

  // The text of rows y0 .. y0 + count - 1, columns x0 .. x0 + width - 1.
  std::vector<std::string> rows(int x0, int y0, int width, int count) {
    return screenRows(host(), Rect(x0, y0, x0 + width, y0 + count));
  }

  // What RecorderViews saw; it outlives the views, which see broadcasts until the end.
  std::vector<std::string> log;
  TestRoot* root = nullptr;
};

} // namespace qv::test
