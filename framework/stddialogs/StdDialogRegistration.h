// The one registration routine of the standard dialogs: every storable class
// of the file, change-directory and colour dialogs, once however often called.
#pragma once

namespace qv {

// Registers the file dialog's classes (ids 60 to 64), the change-directory
// dialog's (65 to 67) and the colour dialog's (21 to 26).
void registerStdDialogs();

} // namespace qv
