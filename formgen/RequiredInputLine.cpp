/*
 * Puts the empty-text test ahead of the inherited check, so a refused line never reaches the
 * latter.
 */
#include "RequiredInputLine.h"

#include <quillview/dialogs/MessageBox.h>

namespace qv {

bool RequiredInputLine::validate(uint16_t command) {
  if (command != CancelCmd && command != ValidityCheckCmd && text.empty()) {
    makeCurrent();
    messageBox(RequiredFieldMessage, ErrorKind | OkButton);
    return false;
  }
  return InputLine::validate(command);
}

} // namespace qv
