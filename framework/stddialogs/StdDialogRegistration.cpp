/*
 * Registers the storable classes of all three standard dialogs by calling each dialog's own
 * routine.
 */
#include <quillview/stddialogs/StdDialogRegistration.h>

#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/ColorDialog.h>
#include <quillview/stddialogs/FileDialog.h>

namespace qv {

void registerStdDialogs() {
  registerFileDialog();
  registerChDirDialog();
  registerColorDialog();
}

} // namespace qv
