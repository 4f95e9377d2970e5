// Your first program: a menu bar, the patterned desktop and a status line.
// Shows the start-up sequence every program follows (host, device layer,
// application, run, destroy, end), a command of the program's own answered in
// onEvent, and the status-line entry that makes F10 open the menu bar.
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>

// The program's own command. The framework's lie below 100 and from 500 up;
// 100 to 255 are free and, like every code below 256, can be disabled.
constexpr uint16_t HelloCmd = 100;

class HelloApp : public qv::Application {
public:
  void createMenuBar() override {
    qv::Rect r = extent();
    r.b.y = r.a.y + 1; // the top row
    qv::theMenuBar =
        new qv::MenuBar(r, qv::makeMenu(qv::makeSubMenu(
                               "~F~ile", 0,
                               qv::makeMenu(qv::makeMenuItem(
                                   "~H~ello...", "", 0, HelloCmd, 0,
                                   qv::makeSeparator(qv::makeMenuItem("E~x~it", "Alt-X", qv::KbAltX,
                                                                      qv::QuitCmd, 0, nullptr)))),
                               nullptr)));
  }

  void createStatusLine() override {
    qv::Rect r = extent();
    r.a.y = r.b.y - 1; // the bottom row
    // The menu bar opens on MenuCmd; it does not watch for F10 itself. The status
    // line turns keys into commands, so one of its entries maps F10 to MenuCmd:
    // without it F10 does nothing. Shown here; an entry with an empty text is
    // drawn nowhere and its key still works.
    qv::theStatusLine = new qv::StatusLine(
        r, qv::makeStatusRange(0, 0xFFFF,
                               qv::makeStatusEntry("~Alt-X~ Exit", qv::KbAltX, qv::QuitCmd,
                                                   qv::makeStatusEntry("~F10~ Menu", qv::KbF10,
                                                                       qv::MenuCmd, nullptr)),
                               nullptr));
  }

  void onEvent(qv::Event& e) override {
    qv::Application::onEvent(e); // the base first: it routes to the focused view
    if (e.what == qv::CommandEvent && e.message.command == HelloCmd) {
      qv::messageBox("\x03Hello, world!", qv::InformationKind | qv::OkButton);
      consumeEvent(e);
    }
  }
};

// The start-up sequence, undone in reverse at the end:
//   1. the host: the real terminal, taken by the constructor and given back by the
//      destructor, whatever way the program ends; installed before anything runs
//   2. the device layer: the mouse and the screen mode
//   3. the application: its services, then the desktop, status line and menu bar
//   4. the event loop, until a QuitCmd every view accepts
//   5. destroy, never delete: every view ends through its virtual destroy()
//   6. the end of the device layer
int main() {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  auto* app = qv::makeApplication<HelloApp>();
  app->runApplication();
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
  return 0;
}
