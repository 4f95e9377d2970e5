// qvwindows: the smallest application with windows. Two overlapping numbered
// windows, each filled with its own letter, on the patterned desktop, and a
// status line "~Ctrl-F5~ Size/Move ~Alt-X~ Exit". Windows move by their title
// bar, resize by their corner or from the keyboard (Ctrl-F5), zoom, close, and
// come to the front when clicked (or with Alt+digit). The second window has a
// scroll bar along its right edge holding a value from 0 to 10.
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/Window.h>

namespace {

using namespace qv;

// The inside of a window: one letter everywhere, in the window's first colour.
class LetterView : public View {
public:
  LetterView(const Rect& r, char letter) : View(r), letter_(static_cast<uint8_t>(letter)) {
    growMode = TrackRight | TrackBottom;
  }
  void draw() override {
    DrawBuffer row;
    row.putRepeated(0, letter_, mapColour(1), static_cast<uint16_t>(size.x));
    writeRepeated(0, 0, size.x, size.y, row.data());
  }

private:
  uint8_t letter_;
};

class WindowsApp : public Application {
public:
  void createStatusLine() override {
    Rect r = extent();
    r.a.y = static_cast<int16_t>(r.b.y - 1);
    theStatusLine = new StatusLine(
        r,
        makeStatusRange(0, 0xFFFF,
                        makeStatusEntry("~Ctrl-F5~ Size/Move", KbCtrlF5, ResizeCmd,
                                        makeStatusEntry("~Alt-X~ Exit", KbAltX, QuitCmd, nullptr)),
                        nullptr));
  }

  void openWindow(const Rect& r, std::string_view title, int16_t number, char letter,
                  bool withBar) {
    auto* w = new Window(r, title, number);
    Rect inside = w->extent();
    inside.grow(-1, -1);
    w->addSubview(new LetterView(inside, letter));
    if (withBar) {
      w->addStandardScrollBar(VerticalBar)->setParams(0, 0, 10, 5, 1);
    }
    if (View* checked = checkNewView(w)) {
      theDesktop->addSubview(checked);
    }
  }
};

} // namespace

int main() {
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  auto* app = makeApplication<WindowsApp>();
  app->openWindow(Rect(2, 1, 32, 11), "First", 1, 'a', false);
  app->openWindow(Rect(20, 5, 50, 15), "Second", 2, 'b', true);
  app->runApplication();
  app->destroy();
  endDeviceLayer();
  return 0;
}
