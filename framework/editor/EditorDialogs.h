// The dialogs an application usually gives its editors: message boxes for the
// errors and questions, the find and replace dialogs, and a name dialog for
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
// A dialog with one line for a file name (80 bytes of data: length and 79
// characters).
Dialog* makeSaveAsDialog();

} // namespace qv
