// A dialog drawn with the designer and loaded from its resource file by key:
// no layout in the code at all. Make the file with
//   build/tools/qvdesign/qvdesign DESIGN.REZ
// (Resource, New dialog, key "MyDialog"; the Add menu for the controls, drag
// them where they belong; F2 saves), then run
//   build/examples/designed_dialog [FILE [KEY]]
// which shows the dialog until a button or Esc ends it and then, on the normal
// terminal again, prints the command it ended with and the data record's bytes.
// Reading a record into a struct of your own: see examples/dialog_record.cpp.
#include <cstdio>
#include <string>
#include <vector>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/TerminalHost.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/editor/Editor.h>
#include <quillview/objects/FileStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/views/ViewRegistration.h>

namespace {

std::string commandName(uint16_t command) {
  switch (command) {
  case qv::OkCmd: return "OK";
  case qv::CancelCmd: return "Cancel";
  case qv::YesCmd: return "Yes";
  case qv::NoCmd: return "No";
  default: return "command " + std::to_string(command);
  }
}

// Sixteen bytes a line: offset, hex, and the printable ones as text.
void printRecord(const std::vector<uint8_t>& record) {
  for (size_t at = 0; at < record.size(); at += 16) {
    std::string hex;
    std::string text;
    char cell[4];
    for (size_t i = at; i < at + 16; ++i) {
      if (i < record.size()) {
        std::snprintf(cell, sizeof cell, "%02x ", record[i]);
        hex += cell;
        text += record[i] >= 0x20 && record[i] < 0x7F ? static_cast<char>(record[i]) : '.';
      } else {
        hex += "   ";
      }
    }
    std::printf("%04zx  %s %s\n", at, hex.c_str(), text.c_str());
  }
}

int fail(const std::string& message) {
  std::fprintf(stderr, "designed_dialog: %s\n", message.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 3) {
    std::fprintf(stderr, "usage: designed_dialog [FILE [KEY]]\n");
    return 2;
  }
  const std::string file = argc > 1 ? argv[1] : "DESIGN.REZ";
  const std::string key = argc > 2 ? argv[2] : "MyDialog";

  // Every class a stored dialog may hold must be registered before it is read:
  // the views (frame, scroll bars), the dialogs' controls, and the editors for a memo.
  qv::registerViews();
  qv::registerDialogs();
  qv::registerEditorTypes();

  auto* stream = new qv::BufferedFileStream(file, qv::OpenForReading, 4096);
  auto* resources = new qv::ResourceFile(stream); // owns the stream
  resources->modified = false;
  if (!stream->ok()) {
    resources->destroy();
    return fail("cannot open " + file);
  }
  bool found = false;
  for (int16_t i = 0; i < resources->count() && !found; ++i) {
    found = resources->keyAt(i) == key;
  }
  if (!found) {
    resources->destroy();
    return fail(file + " holds no resource \"" + key + "\"");
  }
  qv::BaseObject* object = resources->get(key);
  resources->modified = false;
  resources->destroy();
  if (object == nullptr) {
    return fail("\"" + key + "\" in " + file +
                " cannot be read: the record is damaged or of a class not registered here");
  }
  auto* dialog = dynamic_cast<qv::Dialog*>(object);
  if (dialog == nullptr) {
    qv::destroy(object);
    return fail("\"" + key + "\" in " + file + " is not a dialog");
  }

  bool ran = false;
  uint16_t command = qv::CancelCmd;
  std::vector<uint8_t> record(dialog->dataLength());
  {
    qv::TerminalHost terminal;
    qv::installHost(&terminal);
    qv::startDeviceLayer();
    auto* app = qv::makeApplication<qv::Application>();
    // checkNewView destroys a dialog it refuses (memory low, or the dialog's own check).
    if (app->checkNewView(dialog) != nullptr) {
      ran = true;
      command = qv::theDesktop->execModal(dialog);
      dialog->exportData(record);
      qv::destroy(dialog);
    }
    app->destroy();
    qv::endDeviceLayer();
    qv::installHost(nullptr);
  } // the terminal is given back here

  if (!ran) {
    return fail("\"" + key + "\" could not be run");
  }
  std::printf("ended with %s\n", commandName(command).c_str());
  std::printf("record, %zu bytes:\n", record.size());
  printRecord(record);
  return 0;
}
