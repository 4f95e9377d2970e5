// qvmsgbox KIND BUTTONS TEXT
//   KIND    warning, error, information or confirm
//   BUTTONS a comma-separated list of yes, no, ok, cancel
// Shows the message box on the desktop of the smallest application, then, after
// the terminal is restored, prints "command NAME (CODE)" on standard output.
// qvmsgbox input MAXLENGTH [TEXT]
// Shows a dialog "Input" with an input line of MAXLENGTH characters (holding
// TEXT), 14 columns wide, and the buttons OK (the default) and Cancel; prints
// "command NAME (CODE)" and, after OK, "text [THE LINE'S TEXT]" (its UTF-8 bytes).
// Exit code 0, or 2 with a usage line for arguments it does not understand.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/MessageBox.h>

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

void printCommand(uint16_t command) {
  const std::string name(commandName(command));
  printText(formatText("command %s (%d)\n", {&name, command}));
}

// The input dialog of `qvmsgbox input`: answers the command that ended it and
// the line's text.
uint16_t runInput(uint16_t maxLength, std::string_view start, std::string& text) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 8), "Input");
  dialog->options |= CenterX | CenterY;
  auto* line = new InputLine(Rect(3, 2, 17, 3), maxLength);
  line->setText(start);
  dialog->addSubview(line);
  dialog->addSubview(new Button(Rect(8, 5, 18, 7), "O~K~", OkCmd, IsDefault));
  dialog->addSubview(new Button(Rect(20, 5, 30, 7), "Cancel", CancelCmd, 0));
  dialog->selectNextSubview(false);
  const uint16_t command = theDesktop->execModal(dialog);
  text = line->text;
  dialog->destroy();
  return command;
}

int inputMain(int argc, char** argv) {
  const long maxLength = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (argc < 3 || argc > 4 || maxLength < 1 || maxLength > MaxInputLength) {
    std::fputs("usage: qvmsgbox input MAXLENGTH [TEXT]\n", stderr);
    return 2;
  }
  TerminalHost terminal;
  installHost(&terminal);
  startDeviceLayer();
  auto* app = makeApplication<Application>();
  std::string text;
  const uint16_t result =
      runInput(static_cast<uint16_t>(maxLength), argc == 4 ? argv[3] : "", text);
  app->destroy();
  endDeviceLayer();
  printCommand(result);
  if (result == OkCmd) {
    // The line's text is UTF-8 already: its bytes go out as they are.
    std::printf("text [%s]\n", text.c_str());
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "input") {
    return inputMain(argc, argv);
  }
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
  printCommand(result);
  return 0;
}
