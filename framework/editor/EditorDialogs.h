// The dialogs an application usually gives its editors: message boxes for the
// errors and questions, the find and replace dialogs, and the file dialog for
// "save as". Install them with `editorPrompt = standardEditorDialog;`. Each runs
// modally on the desktop (else the application) and answers the command that
// ended it.
#pragma once

#include <cstdint>

namespace qv {

class Dialog;

uint16_t standardEditorDialog(uint16_t prompt, void* info);

// The find dialog: a text line and two options (case, whole words); its data
// record is a FindRecord.
Dialog* makeFindDialog();
// The replace dialog: find and new text lines and four options (case, whole
// words, prompt on replace, replace all); its data record is a ReplaceRecord.
Dialog* makeReplaceDialog();
// The history list of the save-as dialog's name line (the demo's open dialog
// keeps 100 and its directory dialog 101).
constexpr uint16_t SaveAsHistoryId = 102;

// The save-as dialog: a file dialog titled "Save file as" with an OK button;
// its data record is FileNameDataLength bytes (a length byte and the name) and
// comes back holding the chosen name as a full path.
Dialog* makeSaveAsDialog();

} // namespace qv
