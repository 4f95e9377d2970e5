// The standard editor dialogs.
#include <quillview/editor/EditorDialogs.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/stddialogs/FileEntry.h>

namespace qv {

namespace {

// Answers an editor's prompt code by showing a modal dialog and returning the command that closed
// it. Errors and yes/no questions go straight to message boxes. Find, replace and save-as build a
// dialog, which is loaded from a byte record, run, and copied back into that record unless it was
// cancelled. Those dialogs run on the desktop when there is one, else on the application. The type
// behind `info` depends on the prompt code.
Group* runner() {
  if (theDesktop != nullptr) {
    return theDesktop;
  }
  return theApplication;
}

// Runs `d` with `data` in (unless `importIt` is false) and out; answers the
// command that ended it.
uint16_t runDialog(Dialog* d, std::span<uint8_t> data, bool importIt = true) {
  Group* g = runner();
  // `d` belongs to this function from the call on, so with nowhere to run it must still be
  // destroyed here. The caller sees an ordinary cancel.
  if (g == nullptr || d == nullptr) {
    if (d != nullptr) {
      d->destroy();
    }
    return CancelCmd;
  }
  if (theApplication != nullptr) {
    // The answer replaces `d`; a null one leaves nothing to run or destroy here and counts as a
    // cancel.
    d = theApplication->checkNewView(d);
    if (d == nullptr) {
      return CancelCmd;
    }
  }
  if (importIt) {
    d->importData(data);
  }
  const uint16_t command = g->execModal(d);
  // After a cancel the caller's bytes stay as they were. The export has to come before `destroy`,
  // while the dialog still holds its values.
  if (command != CancelCmd) {
    d->exportData(data);
  }
  d->destroy();
  return command;
}

// Places two buttons, each 10 columns wide, 2 columns either side of the middle. In the 38-column
// find dialog x is 19, so OK spans columns 7 to 17 and Cancel 21 to 31.
void addOkCancel(Dialog* d, int y) {
  const int x = d->size.x / 2;
  d->addSubview(new Button(Rect(x - 12, y, x - 2, y + 2), "O~K~", OkCmd, IsDefault));
  d->addSubview(new Button(Rect(x + 2, y, x + 12, y + 2), "Cancel", CancelCmd, 0));
}

// Takes two rows: the label on row y and its input line on row y + 1. The line is created first
// because the label needs a pointer to it, and is returned so that the caller can make it current.
InputLine* addLine(Dialog* d, int y, const char* label, int maxLength) {
  auto* line =
      new InputLine(Rect(3, y + 1, d->size.x - 3, y + 2), static_cast<uint16_t>(maxLength));
  d->addSubview(line);
  d->addSubview(new Label(Rect(2, y, d->size.x - 3, y + 1), label, line));
  return line;
}

uint16_t confirmReplace(const Point* cursor) {
  // Keep the question away from the line the match is on.
  const int height = 7;
  const int width = 40;
  const int x = std::max(0, (screenWidth - width) / 2);
  int y = 1;
  // On a 25-row screen a match on row 12 or above puts the box at row 16, and a match on row 13 or
  // below leaves it at row 1. A null cursor also leaves it at the top.
  if (cursor != nullptr && cursor->y <= screenHeight / 2) {
    y = std::max(0, screenHeight - height - 2);
  }
  return messageBoxInRect(Rect(x, y, x + width, y + height), "\x03Replace this occurrence?", {},
                          ConfirmKind | YesButton | NoButton | CancelButton);
}

} // namespace

Dialog* makeFindDialog() {
  auto* d = new Dialog(Rect(0, 0, 38, 12), "Find");
  d->options |= Centered;
  InputLine* line = addLine(d, 2, "~T~ext to find", MaxFindLength);
  // The views are added in the order of FindRecord's fields, text and then options; keep the two
  // in step.
  d->addSubview(new CheckBoxes(
      Rect(3, 5, 35, 7),
      makeStringItem("~C~ase sensitive", makeStringItem("~W~hole words only", nullptr))));
  addOkCancel(d, 9);
  line->makeCurrent();
  return d;
}

Dialog* makeReplaceDialog() {
  auto* d = new Dialog(Rect(0, 0, 40, 16), "Replace");
  d->options |= Centered;
  InputLine* line = addLine(d, 2, "~T~ext to find", MaxFindLength);
  addLine(d, 5, "~N~ew text", MaxFindLength);
  // The boxes follow the order of the low option bits, from MatchCase (0x0001) to ReplaceEvery
  // (0x0008), so reordering them would change what the options word means.
  d->addSubview(new CheckBoxes(
      Rect(3, 8, 37, 12),
      makeStringItem("~C~ase sensitive",
                     makeStringItem("~W~hole words only",
                                    makeStringItem("~P~rompt on replace",
                                                   makeStringItem("~R~eplace all", nullptr))))));
  addOkCancel(d, 13);
  line->makeCurrent();
  return d;
}

Dialog* makeSaveAsDialog() {
  return new FileDialog("*.*", "Save file as", "~S~ave file as", WithOkButton, SaveAsHistoryId);
}

uint16_t standardEditorDialog(uint16_t prompt, void* info) {
  const auto* name = static_cast<const char*>(info);
  // Names are the host's bytes; message boxes show them by the text rule.
  const std::string fileName = name != nullptr ? name : "";
  switch (prompt) {
  case OutOfMemoryPrompt:
    return messageBox("Not enough memory for this operation.", ErrorKind | OkButton);
  case ReadErrorPrompt:
    return messageBox("Error reading file %s.", {&fileName}, ErrorKind | OkButton);
  case WriteErrorPrompt:
    return messageBox("Error writing file %s.", {&fileName}, ErrorKind | OkButton);
  case CreateErrorPrompt:
    return messageBox("Error creating file %s.", {&fileName}, ErrorKind | OkButton);
  case SaveChangesPrompt:
    return messageBox("%s has been modified. Save?", {&fileName},
                      InformationKind | YesButton | NoButton | CancelButton);
  case SaveUntitledPrompt:
    return messageBox("Save untitled file?", InformationKind | YesButton | NoButton | CancelButton);
  case SaveAsPrompt: {
    // The file dialog's record: a length byte, then the name's bytes. It hands
    // back the chosen name expanded to a full path.
    auto* text = static_cast<char*>(info);
    uint8_t record[FileNameDataLength] = {};
    const size_t n = std::min<size_t>(std::strlen(text), MaxFileNameLength);
    record[0] = static_cast<uint8_t>(n);
    std::copy_n(text, n, record + 1);
    // An untitled editor's dialog keeps its wildcard in the name line.
    const uint16_t answer = runDialog(makeSaveAsDialog(), record, n != 0);
    if (answer != CancelCmd) {
      // Clamped again on the way back, so the closing NUL lands at `text[MaxFileNameLength]` at
      // the furthest, the last byte of the caller's buffer.
      const size_t length = std::min<size_t>(record[0], MaxFileNameLength);
      std::memcpy(text, record + 1, length);
      text[length] = 0;
      // An OK with no name is answered as a cancel, so the editor does not go on to save under an
      // empty name.
      if (length == 0) {
        return CancelCmd;
      }
    }
    return answer;
  }
  case FindPrompt: return runDialog(makeFindDialog(), recordBytes(*static_cast<FindRecord*>(info)));
  case ReplacePrompt:
    return runDialog(makeReplaceDialog(), recordBytes(*static_cast<ReplaceRecord*>(info)));
  case NotFoundPrompt: return messageBox("Search string not found.", ErrorKind | OkButton);
  case ConfirmReplacePrompt: return confirmReplace(static_cast<const Point*>(info));
  default: return CancelCmd;
  }
}

} // namespace qv
