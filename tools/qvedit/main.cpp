// qvedit: the smallest text editor. One edit window on the file named on the
// command line (a missing file is a new one), a hidden clipboard window, the
// standard editor dialogs, and a status line: F2 saves, F3 saves under a name
// chosen in the file dialog, Alt-X quits (asking to save changes first). Exits with 1 when the file
// cannot be opened.
#include <cstdio>
#include <string>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/EditorDialogs.h>
#include <quillview/editor/FileEditor.h>
#include <quillview/menus/StatusLine.h>

namespace {

using namespace qv;

class EditApp : public Application {
public:
  void createStatusLine() override {
    Rect r = extent();
    r.a.y = static_cast<int16_t>(r.b.y - 1);
    theStatusLine = new StatusLine(
        r, makeStatusRange(0, 0xFFFF,
                           makeStatusEntry("~F2~ Save", KbF2, SaveCmd,
                                           makeStatusEntry("~F3~ Save as", KbF3, SaveAsCmd,
                                                           makeStatusEntry("~Alt-X~ Exit", KbAltX,
                                                                           QuitCmd, nullptr))),
                           nullptr));
  }

  // Opens the clipboard and the file's window; false when the file cannot be had.
  bool open(const std::string& fileName) {
    auto* clipboard = new EditWindow(theDesktop->extent(), "", 0);
    clipboard->hide();
    if (checkNewView(clipboard) == nullptr) {
      return false;
    }
    theDesktop->addSubview(clipboard);
    theClipboard = clipboard->editor;
    View* window = checkNewView(new EditWindow(theDesktop->extent(), fileName, 1));
    if (window == nullptr) {
      return false;
    }
    theDesktop->addSubview(window);
    return true;
  }
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvedit FILE\n");
    return 2;
  }
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  editorPrompt = standardEditorDialog;
  auto* app = makeApplication<EditApp>();
  const bool opened = app->open(argv[1]);
  if (opened) {
    app->runApplication();
  }
  app->destroy();
  endDeviceLayer();
  return opened ? 0 : 1;
}
