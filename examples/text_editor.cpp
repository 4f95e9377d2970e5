// A small editor application: File and Edit menus around the framework's edit
// windows. Each window holds a FileEditor (load, save, save as, the question
// about unsaved changes on close and on quit); a hidden edit window is the
// clipboard that Cut, Copy and Paste use; the standard editor dialogs answer
// the editors' questions. Usage: text_editor [FILE ...]
#include <cstdint>
#include <string>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/EditorCommands.h>
#include <quillview/editor/EditorDialogs.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/editor/FileEditor.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/stddialogs/FileDialog.h>

namespace {

constexpr uint16_t NewCmd = 100;
constexpr uint16_t OpenCmd = 101;
constexpr uint16_t OpenHistoryId = 1;

class EditorApp : public qv::Application {
public:
  void createMenuBar() override {
    using namespace qv;
    Rect r = extent();
    r.b.y = r.a.y + 1;
    Menu* file = makeMenu(makeMenuItem(
        "~N~ew", "", 0, NewCmd, 0,
        makeMenuItem(
            "~O~pen...", "F3", KbF3, OpenCmd, 0,
            makeMenuItem("~S~ave", "F2", KbF2, SaveCmd, 0,
                         makeMenuItem("S~a~ve as...", "", 0, SaveAsCmd, 0,
                                      makeSeparator(makeMenuItem("E~x~it", "Alt-X", KbAltX, QuitCmd,
                                                                 0, nullptr)))))));
    // The editor reads these keys itself; naming them here shows them in the menu.
    Menu* edit = makeMenu(
        makeMenuItem("~U~ndo", "", 0, UndoCmd, 0,
                     makeSeparator(makeMenuItem(
                         "Cu~t~", "Shift-Del", KbShiftDel, CutCmd, 0,
                         makeMenuItem("~C~opy", "Ctrl-Ins", KbCtrlIns, CopyCmd, 0,
                                      makeMenuItem("~P~aste", "Shift-Ins", KbShiftIns, PasteCmd, 0,
                                                   makeMenuItem("C~l~ear", "Ctrl-Del", KbCtrlDel,
                                                                ClearCmd, 0, nullptr)))))));
    theMenuBar = new MenuBar(
        r, makeMenu(makeSubMenu("~F~ile", 0, file, makeSubMenu("~E~dit", 0, edit, nullptr))));
  }

  void createStatusLine() override {
    using namespace qv;
    Rect r = extent();
    r.a.y = r.b.y - 1;
    theStatusLine = new StatusLine(
        r,
        makeStatusRange(
            0, 0xFFFF,
            makeStatusEntry(
                "~F2~ Save", KbF2, SaveCmd,
                makeStatusEntry("~F3~ Open", KbF3, OpenCmd,
                                makeStatusEntry("~Alt-F3~ Close", KbAltF3, CloseCmd,
                                                makeStatusEntry("~Alt-X~ Exit", KbAltX, QuitCmd,
                                                                // F10 opens the menu bar.
                                                                makeStatusEntry("", KbF10, MenuCmd,
                                                                                nullptr))))),
            nullptr));
  }

  void onEvent(qv::Event& e) override {
    qv::Application::onEvent(e);
    if (e.what != qv::CommandEvent) {
      return;
    }
    switch (e.message.command) {
    case NewCmd: openWindow(""); break;
    case OpenCmd: openFile(); break;
    default: return;
    }
    consumeEvent(e);
  }

  // The clipboard: an edit window that hides instead of closing.
  bool makeClipboard() {
    auto* clipboard = new qv::EditWindow(qv::theDesktop->extent(), "", 0);
    clipboard->hide();
    if (checkNewView(clipboard) == nullptr) {
      return false;
    }
    qv::theDesktop->addSubview(clipboard);
    qv::theClipboard = clipboard->editor;
    return true;
  }

  // An edit window on `fileName` (empty: untitled). A file that cannot be read
  // has already been reported by the editor's prompt; checkNewView drops it.
  void openWindow(const std::string& fileName) {
    qv::Rect r = qv::theDesktop->extent();
    auto* window = checkNewView(new qv::EditWindow(r, fileName, nextNumber_));
    if (window != nullptr) {
      nextNumber_ = nextNumber_ % 9 + 1;
      qv::theDesktop->addSubview(window);
    }
  }

private:
  void openFile() {
    auto* d = checkNewView(
        new qv::FileDialog("*", "Open a file", "~N~ame", qv::WithOpenButton, OpenHistoryId));
    if (d == nullptr) {
      return;
    }
    uint8_t name[qv::FileNameDataLength] = {1, '*'};
    d->importData(name);
    const uint16_t result = qv::theDesktop->execModal(d);
    if (result != qv::CancelCmd) {
      d->exportData(name); // a length byte, then the full path
    }
    // Inside a member function `destroy(d)` would find the view's own destroy();
    // the free function is qv::destroy.
    qv::destroy(d);
    if (result != qv::CancelCmd) {
      openWindow(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    }
  }

  int16_t nextNumber_ = 1;
};

} // namespace

int main(int argc, char** argv) {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  qv::editorPrompt = qv::standardEditorDialog; // the editors' questions, as dialogs
  auto* app = qv::makeApplication<EditorApp>();
  const bool started = app->makeClipboard();
  if (started) {
    for (int i = 1; i < argc; ++i) {
      app->openWindow(argv[i]);
    }
    if (argc == 1) {
      app->openWindow("");
    }
    app->runApplication();
  }
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
  return started ? 0 : 1;
}
