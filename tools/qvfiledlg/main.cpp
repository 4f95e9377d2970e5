// qvfiledlg [WILDCARD]
// Runs the file dialog ("Open a File", default wildcard "*.*") in the current
// directory. After the terminal is restored it prints "file PATH" with the
// full path the dialog handed back (the name's own bytes), or "cancelled".
// Exit code 0 for a file, 1 when cancelled, 2 with a usage line for more
// arguments than one.
#include <cstdio>
#include <string>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/stddialogs/FileDialog.h>

int main(int argc, char** argv) {
  using namespace qv;
  if (argc > 2) {
    std::fputs("usage: qvfiledlg [WILDCARD]\n", stderr);
    return 2;
  }
  const std::string wildcard = argc == 2 ? argv[1] : "*.*";
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  auto* app = makeApplication<Application>();
  std::string chosen;
  bool gotFile = false;
  auto* dialog = app->checkNewView(
      new FileDialog(wildcard, "Open a File", "~N~ame", WithOpenButton | WithHelpButton, 100));
  if (dialog != nullptr) {
    const uint16_t result = theDesktop->execModal(dialog);
    if (result != CancelCmd) {
      uint8_t rec[FileNameDataLength] = {};
      dialog->exportData(rec);
      chosen.assign(reinterpret_cast<const char*>(rec + 1), rec[0]);
      gotFile = true;
    }
    dialog->destroy();
  }
  app->destroy();
  endDeviceLayer();
  if (!gotFile) {
    std::fputs("cancelled\n", stdout);
    return 1;
  }
  std::fputs("file ", stdout);
  std::fwrite(chosen.data(), 1, chosen.size(), stdout);
  std::fputs("\n", stdout);
  return 0;
}
