// qvhello: the framework's smallest real application: a menu bar with File/Exit,
// the patterned desktop and a status line with Alt-X. It runs on the terminal
// host and gives the terminal back on every way out.
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>

namespace {

class HelloApplication : public qv::Application {
public:
  void createMenuBar() override {
    qv::Rect r = extent();
    r.b.y = static_cast<int16_t>(r.a.y + 1);
    qv::theMenuBar = new qv::MenuBar(
        r, qv::makeMenu(qv::makeSubMenu("~F~ile", 0,
                                        qv::makeMenu(qv::makeMenuItem("E~x~it", "Alt-X", qv::KbAltX,
                                                                      qv::QuitCmd, 0, nullptr)),
                                        nullptr)));
  }

  void createStatusLine() override {
    qv::Rect r = extent();
    r.a.y = static_cast<int16_t>(r.b.y - 1);
    qv::theStatusLine = new qv::StatusLine(
        r, qv::makeStatusRange(
               0, 0xFFFF,
               qv::makeStatusEntry("~Alt-X~ Exit", qv::KbAltX, qv::QuitCmd,
                                   qv::makeStatusEntry("", qv::KbF10, qv::MenuCmd, nullptr)),
               nullptr));
  }
};

} // namespace

int main() {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  auto* app = qv::makeApplication<HelloApplication>();
  app->runApplication();
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
  return 0;
}
