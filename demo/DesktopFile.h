// Saving the windows of the desktop to "QVDEMO.DSK" and bringing them back:
// one object record per window, front to back, then the null object. A save
// replaces the old file only once the new one is wholly written, so a failed
// save never loses the desktop saved before. A damaged or foreign file never
// crashes a retrieve: the windows read before the damage stay, the user is told.
#pragma once

#include <string>

namespace qv {

class Stream;

// The desktop file's name, in the current directory.
extern const char* const DesktopFileName;

// Writes the desktop to DesktopFileName through a new file that takes the old
// one's place only when it is wholly written.
void saveDesktop();
// Closes the desktop's windows (when all agree) and loads those of DesktopFileName.
void retrieveDesktop();
// Writes every desktop subview but the backmost, front to back, then the null object.
void storeDesktop(Stream& s);
// The windows of `s` replace those on the desktop, in their stored stacking order.
void loadDesktop(Stream& s);

} // namespace qv
