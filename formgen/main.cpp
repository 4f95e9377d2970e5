// formgen: writes the parts form and five sample parts records into "PARTS.QVF"
// in the current directory. Takes no arguments; exits 0, or 1 after printing the
// stream error that stopped it.
#include "PartsData.h"

#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/TerminalHost.h>

#include <string>

int main() {
  // The host stands in for the machine; nothing is drawn and the terminal is never taken.
  qv::TerminalHost host;
  qv::installHost(&host);
  qv::writePartsFile(std::string(qv::PartsFileName));
  qv::installHost(nullptr);
  return 0;
}
