// A view of your own: it draws its rows of cells, takes mouse clicks (and
// drags) and the mouse wheel, and lives in a window on the desktop. Click or
// drag to move the marker; turn the wheel to change the level shown.
#include <cstdio>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/views/Window.h>

namespace {

class Canvas : public qv::View {
public:
  explicit Canvas(const qv::Rect& bounds) : qv::View(bounds) {
    growMode = qv::TrackRight | qv::TrackBottom; // follows the window's size
    options |= qv::Selectable | qv::FirstClick;  // the first click already counts
    // Views see presses, keys and commands by default; motion, releases and
    // the wheel only when they ask for them.
    eventMask |= qv::MouseWheel | qv::MouseMotion | qv::MouseRelease;
  }

  // Draws every row in full: the writer clips what other windows cover, so
  // draw never needs to know what is visible.
  void draw() override {
    const uint8_t normal = mapColour(6); // the window's text colours: 6 normal, 7 highlighted
    const uint8_t marked = mapColour(7);
    qv::DrawBuffer row;
    for (int y = 0; y < size.y; ++y) {
      row.putRepeated(0, y % 2 == 0 ? '.' : ' ', normal, static_cast<uint16_t>(size.x));
      if (y == marker_.y && marker_.x < size.x) {
        row.putCell(marker_.x, '*', marked);
      }
      writeCells(0, y, size.x, 1, row);
    }
    char text[64];
    std::snprintf(text, sizeof text, " marker %d,%d  level %d  clicks %d ", marker_.x, marker_.y,
                  level_, clicks_);
    writeText(1, 0, text, 7); // writeText takes a colour index, not an attribute
  }

  void onEvent(qv::Event& e) override {
    qv::View::onEvent(e); // the base selects the view on a click
    if (e.what == qv::MousePress) {
      ++clicks_;
      // Follow the pointer until the button goes up; awaitMouse runs the loop.
      do {
        moveMarker(toLocal(e.mouse.where));
      } while (awaitMouse(e, qv::MouseMotion));
      consumeEvent(e);
    } else if (e.what == qv::MouseWheel) {
      if ((e.mouse.wheel & qv::WheelUp) != 0) {
        ++level_;
      } else if ((e.mouse.wheel & qv::WheelDown) != 0) {
        --level_;
      }
      refresh(); // draws now, where the view can be seen
      consumeEvent(e);
    }
  }

private:
  void moveMarker(qv::Point p) {
    if (p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y) {
      marker_ = p;
      refresh(); // draws now, where the view can be seen
    }
  }
  qv::Point marker_{2, 2};
  int level_ = 0;
  int clicks_ = 0;
};

class CanvasApp : public qv::Application {
public:
  // After makeApplication: the desktop exists only once the application is made.
  void openCanvas() {
    auto* window = new qv::Window(qv::Rect(5, 2, 60, 18), "Canvas", 1);
    qv::Rect inside = window->extent();
    inside.grow(-1, -1); // inside the frame
    window->addSubview(new Canvas(inside));
    if (checkNewView(window) != nullptr) { // none when memory is low
      qv::theDesktop->addSubview(window);
    }
  }

  void createStatusLine() override {
    qv::Rect r = extent();
    r.a.y = r.b.y - 1;
    qv::theStatusLine = new qv::StatusLine(
        r, qv::makeStatusRange(
               0, 0xFFFF, qv::makeStatusEntry("~Alt-X~ Exit", qv::KbAltX, qv::QuitCmd, nullptr),
               nullptr));
  }
};

} // namespace

int main() {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  auto* app = qv::makeApplication<CanvasApp>();
  app->openCanvas();
  app->runApplication();
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
  return 0;
}
