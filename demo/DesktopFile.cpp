// The desktop file: an object stream of the desktop's windows.
#include "DesktopFile.h"

#include <cstdint>
#include <string>
#include <vector>

#include "FileViewer.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/HostFiles.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/objects/FileStream.h>
#include <quillview/views/Window.h>

namespace qv {

const char* const DesktopFileName = "QVDEMO.DSK";

namespace {

constexpr uint16_t DesktopBufferSize = 1024;

void errorBox(const char* text) { messageBox(text, {}, ErrorKind | OkButton); }

// Whether `p` (perhaps gone: it is only compared) is still on the desktop. Looked
// for from the back, where the windows being closed back to front are found at once.
bool onDesktopFromBack(const View* p) {
  View* const backmost = theDesktop->last;
  View* q = backmost;
  if (q == nullptr) {
    return false;
  }
  do {
    if (q == p) {
      return true;
    }
    q = theDesktop->prevInRing(q);
  } while (q != nullptr && q != backmost);
  return false;
}

} // namespace

void storeDesktop(Stream& s) {
  if (theDesktop != nullptr) {
    View* backmost = theDesktop->last;
    theDesktop->forEachSubview([&](View* p) {
      if (p != backmost) {
        s.writeObject(p);
      }
    });
  }
  s.writeObject(nullptr);
}

void loadDesktop(Stream& s) {
  if (theDesktop == nullptr || !theDesktop->validate(CloseCmd)) {
    return;
  }
  std::vector<View*> open;
  theDesktop->forEachSubview([&](View* p) { open.push_back(p); });
  // A window closing itself leaves the ring; the list keeps the walk safe. The
  // windows close from the back: the current one goes last, so the focus does not
  // pass through every window (each pass a broadcast to all of them).
  for (auto p = open.rbegin(); p != open.rend(); ++p) {
    if (onDesktopFromBack(*p)) {
      sendMessage(*p, CommandEvent, CloseCmd, nullptr);
    }
  }
  for (;;) {
    BaseObject* object = s.readObject();
    if (object == nullptr) {
      break;
    }
    // Only windows belong on the desktop; anything else marks the file as foreign.
    auto* w = dynamic_cast<Window*>(object);
    if (w == nullptr) {
      qv::destroy(object);
      s.invalidData(0);
      break;
    }
    View* accepted = theApplication->checkNewView(static_cast<View*>(w));
    if (accepted != nullptr) {
      theDesktop->addSubviewBefore(accepted, theDesktop->last);
    }
  }
  // New viewers go on after the numbers the desktop holds now, so that no two
  // windows answer the same Alt and digit.
  int16_t highest = 0;
  theDesktop->forEachSubview([&](View* p) {
    if (auto* w = dynamic_cast<Window*>(p); w != nullptr && w->number > highest) {
      highest = w->number;
    }
  });
  fileWindowCounter = highest < INT16_MAX ? static_cast<int16_t>(highest + 1) : highest;
}

void saveDesktop() {
  if (lowMemory()) {
    return;
  }
  auto* s = new BufferedFileStream(DesktopFileName, ReplaceFile, DesktopBufferSize);
  if (s->status != StreamOk) {
    qv::destroy(s);
    errorBox("Could not create QVDEMO.DSK.");
    return;
  }
  storeDesktop(*s);
  // Written, synced and closed, or the old file stays: every step is checked here,
  // where its failure can still be told.
  s->close();
  const bool saved = s->status == StreamOk;
  qv::destroy(s);
  if (!saved) {
    errorBox("Could not create QVDEMO.DSK.");
  }
}

void retrieveDesktop() {
  // Only a regular file opens for reading: a folder, a FIFO or a device is no
  // desktop file, and finding that out only after closing every window would lose
  // them for nothing (or wait for ever on a FIFO, or read the keyboard).
  auto* s = new BufferedFileStream(DesktopFileName, OpenForReading, DesktopBufferSize);
  if (lowMemory()) {
    theApplication->reportLowMemory();
  } else if (s->status != StreamOk) {
    errorBox("Could not open desktop file");
  } else {
    loadDesktop(*s);
    if (s->status != StreamOk) {
      errorBox("Error reading desktop file");
    }
  }
  qv::destroy(s);
}

} // namespace qv
