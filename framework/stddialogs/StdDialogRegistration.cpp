#include "stddialogs/StdDialogRegistration.h"

#include "stddialogs/ChDirDialog.h"
#include "stddialogs/ColorDialog.h"
#include "stddialogs/FileDialog.h"

namespace qv {

void registerStdDialogs() {
  registerFileDialog();
  registerChDirDialog();
  registerColorDialog();
}

} // namespace qv
