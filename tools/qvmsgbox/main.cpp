// qvmsgbox KIND BUTTONS TEXT
//   KIND    warning, error, information or confirm
//   BUTTONS a comma-separated list of yes, no, ok, cancel
// Shows the message box on the desktop of the smallest application, then, after
// the terminal is restored, prints "command NAME (CODE)" on standard output.
// Exit code 0, or 2 with a usage line for arguments it does not understand.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/Application.h"
#include "devices/Screen.h"
#include "devices/TextFormat.h"
#include "devices/host/TerminalHost.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/MessageBox.h"

namespace {

using namespace qv;

bool parseKind(std::string_view s, uint16_t& options) {
  constexpr std::pair<std::string_view, uint16_t> kinds[] = {{"warning", WarningKind},
                                                             {"error", ErrorKind},
                                                             {"information", InformationKind},
                                                             {"confirm", ConfirmKind}};
  for (const auto& [name, kind] : kinds) {
    if (s == name) {
      options |= kind;
      return true;
    }
  }
  return false;
}

bool parseButtons(std::string_view s, uint16_t& options) {
  constexpr std::pair<std::string_view, uint16_t> buttons[] = {
      {"yes", YesButton}, {"no", NoButton}, {"ok", OkButton}, {"cancel", CancelButton}};
  while (!s.empty()) {
    const size_t comma = s.find(',');
    const std::string_view word = s.substr(0, comma);
    bool known = false;
    for (const auto& [name, bit] : buttons) {
      if (word == name) {
        options |= bit;
        known = true;
      }
    }
    if (!known) {
      return false;
    }
    s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
  }
  return true;
}

std::string_view commandName(uint16_t command) {
  switch (command) {
  case OkCmd: return "OkCmd";
  case CancelCmd: return "CancelCmd";
  case YesCmd: return "YesCmd";
  case NoCmd: return "NoCmd";
  default: return "unknown";
  }
}

} // namespace

int main(int argc, char** argv) {
  uint16_t options = 0;
  if (argc != 4 || !parseKind(argv[1], options) || !parseButtons(argv[2], options)) {
    std::fputs("usage: qvmsgbox warning|error|information|confirm yes,no,ok,cancel TEXT\n", stderr);
    return 2;
  }
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  auto* app = makeApplication<Application>();
  const uint16_t result = messageBox(argv[3], options);
  app->destroy();
  endDeviceLayer();
  const std::string name(commandName(result));
  printText(formatText("command %s (%d)\n", {&name, result}));
  return 0;
}
