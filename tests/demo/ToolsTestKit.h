// A headless application for the tests of the demo's tool windows: a desktop
// (rows 1 to 23 of an 80 x 25 screen) with no menu bar or status line, a fixed
// local date and time, and the stream types of the tools registered. Events are
// routed through the application as its main loop would; modal runs fetch the
// scripted keys and mouse reports, the clock moving one tick a idle pass, and a
// run that starves for input is ended with CancelCmd and counted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AsciiTable.h"
#include "Calculator.h"
#include "Calendar.h"
#include "Puzzle.h"
#include "support/DeviceSession.h"
#include "support/ScreenPicture.h"
#include "support/ScriptedApplication.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/Host.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {

class ToolApp : public test::ScriptedApplication {
public:
  ToolApp() { idleLimit = 200; }
};

// Wednesday 14 February 2024, 09:05:07.
inline LocalDateTime testNow() {
  LocalDateTime t;
  t.year = 2024;
  t.month = 2;
  t.day = 14;
  t.dayOfWeek = 3;
  t.hour = 9;
  t.minute = 5;
  t.second = 7;
  return t;
}

class ToolTest : public ::testing::Test {
protected:
  // `heap`, when given, is the heap model in use from before the application starts.
  explicit ToolTest(HeapModel* heap = nullptr)
      : session_(std::make_unique<DeviceSession>(80, 25, DeviceSession::Start::LayerOnly)) {
    if (heap != nullptr) {
      setHeapModel(heap);
    }
    host().setDateTime(testNow());
    registerViews();
    registerDialogs();
    registerPuzzle();
    registerCalendar();
    registerAsciiTable();
    registerCalculator();
    puzzleSeed = 1234;
    app = makeApplication<ToolApp>();
  }
  ~ToolTest() override {
    EXPECT_EQ(app->starvedRuns, 0) << "a modal run ran out of scripted input";
    app->destroy();
    puzzleSeed.reset();
  }

  HeadlessHost& host() { return session_->host(); }

  // Inserts `w` into the desktop, where it becomes current and is drawn.
  template <class W> W* open(W* w) {
    theDesktop->addSubview(w);
    return w;
  }
  // Routes one event through the application as the main loop would.
  void send(Event e) { app->onEvent(e); }
  void sendKey(uint16_t keyCode) {
    Event e;
    e.what = KeyPress;
    e.keyCode = keyCode;
    send(e);
  }
  void sendKeys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) {
      sendKey(c);
    }
  }
  // A press at screen cell (x, y), its release one tick later, and the press routed
  // through the application (a view tracking the mouse fetches the rest itself).
  void click(int x, int y, bool isDouble = false) {
    const auto at = static_cast<uint16_t>(host().tickTime() + 1);
    host().mouseTo(at, LeftButton, static_cast<int16_t>(x), static_cast<int16_t>(y));
    host().mouseTo(static_cast<uint16_t>(at + 1), 0, static_cast<int16_t>(x),
                   static_cast<int16_t>(y));
    Event e;
    do {
      app->fetchEvent(e);
    } while (e.what != MousePress);
    if (isDouble) {
      e.mouse.isDouble = 1;
    }
    app->onEvent(e);
  }

  // The window's cells on the screen.
  static Rect onScreen(const View* w) {
    Rect r = w->bounds();
    r.move(theDesktop->origin.x, theDesktop->origin.y);
    return r;
  }

  // Stores `object` with its type id and reads it back; none when the read failed.
  template <class T> T* roundTrip(const T* object, MemoryStream* keep = nullptr) {
    MemoryStream local;
    MemoryStream& s = keep != nullptr ? *keep : local;
    s.writeObject(object);
    s.seek(0);
    BaseObject* loaded = s.readObject();
    return dynamic_cast<T*>(loaded);
  }

  // Every record of `object` cut short is refused: none, the stream in error, and
  // nothing read beyond the bytes there are.
  static void expectEveryCutRefused(const BaseObject* object) {
    MemoryStream whole;
    whole.writeObject(object);
    const std::vector<uint8_t>& bytes = whole.bytes();
    for (size_t n = 0; n < bytes.size(); ++n) {
      MemoryStream cut(std::span<const uint8_t>(bytes.data(), n));
      BaseObject* loaded = cut.readObject();
      EXPECT_EQ(loaded, nullptr) << "cut at " << n << " of " << bytes.size();
      if (loaded != nullptr) {
        loaded->destroy();
      }
      EXPECT_FALSE(cut.ok()) << "cut at " << n;
    }
  }

  ToolApp* app = nullptr;

private:
  std::unique_ptr<DeviceSession> session_;
};

} // namespace qv::test
