// qvdesign: the resource designer. Opens the resource file named on the command
// line (a .REZ, or an executable carrying a resource block; a missing file is a
// new one), lists its resources, and designs its dialogs with the mouse and the
// keyboard. Exits with 1 when the file cannot be opened, 2 on a wrong command line.
#include <string>

#include "DesignerApp.h"
#include "ResourceDocument.h"
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/HostProcess.h>
#include <quillview/devices/host/TerminalHost.h>

int main(int argc, char** argv) {
  using namespace qv;
  if (argc != 2) {
    writeStandardOutput("usage: qvdesign FILE\n");
    return 2;
  }
  registerDesignerTypes();
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  auto* app = makeApplication<DesignerApp>();
  std::string error;
  const bool opened = app->openFile(argv[1], error);
  if (opened) {
    app->runApplication();
  }
  app->destroy();
  endDeviceLayer();
  installHost(nullptr);
  if (!opened) {
    writeStandardOutput(error + "\n");
  }
  return opened ? 0 : 1;
}
