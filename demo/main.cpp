// qvdemo: the desktop demonstration program. Finds its own executable, opens the
// resources appended to it, registers the stored classes and runs the demo
// application on the terminal. Exit codes: 0 after a normal quit, 1 when the
// program cannot start (with its message), 255 when the resource stream fails.
// The terminal is given back on every one of them.
#include <string>
#include <vector>

#include "DemoApp.h"
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HostProcess.h>
#include <quillview/devices/host/TerminalHost.h>

namespace {

void runDemo(const std::vector<std::string>& arguments) {
  qv::TerminalHost terminal;
  qv::installHost(&terminal);
  qv::startDeviceLayer();
  qv::DemoApp* app = qv::DemoApp::create(arguments);
  app->runApplication();
  app->destroy();
  qv::endDeviceLayer();
  qv::installHost(nullptr);
}

} // namespace

int main(int argc, char** argv) {
  // The resources are opened before the terminal is taken, so that a program that
  // cannot start leaves its message on the terminal as it found it.
  qv::exeFileName = qv::executablePath();
  qv::registerDemoTypes();
  std::string message;
  if (!qv::openDemoResources(qv::exeFileName, message)) {
    qv::writeStandardOutput(message + "\n");
    return 1;
  }
  runDemo(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  qv::closeDemoResources();
  return 0;
}
