/*
 * Keeps the line in step with the list's focused entry and remembers which bytes the shown name
 * stands for. A FileFocusedCmd broadcast reaches onEvent, which passes the name to showName;
 * shownNameBytes hands those bytes back until an edit clears showing_.
 */
#include <quillview/stddialogs/FileNameInput.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/menus/Menu.h>
#include <quillview/objects/Stream.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

FileNameInput::FileNameInput(const Rect& bounds, uint16_t aMaxLength)
    : InputLine(bounds, aMaxLength) {
  eventMask |= BroadcastEvent;
}

// A loaded line starts with showing_ false, so shownNameBytes answers none until showName runs.
FileNameInput::FileNameInput(Stream& s) : InputLine(s) {}

void FileNameInput::onEvent(Event& e) {
  // The text is copied first because the base handler may edit it; typing a letter and later
  // deleting it still leaves showing_ false.
  const std::string before = showing_ ? text : std::string();
  InputLine::onEvent(e);
  if (showing_ && text != before) {
    // Edited: even if it comes to look like the name again, it is typed text now.
    showing_ = false;
  }
  // Ignored while this line is selected, so moving through the list can't overwrite typing.
  if (e.what == BroadcastEvent && e.message.command == FileFocusedCmd && (state & Selected) == 0 &&
      e.message.infoPtr != nullptr) {
    const auto* entry = static_cast<const FileEntry*>(e.message.infoPtr);
    std::string bytes = entry->name;
    if (entry->isDirectory()) {
      const FileDialog* dialog = FileDialog::of(this);
      bytes += '/';
      bytes += dialog != nullptr ? dialog->wildCard : std::string("*.*");
    }
    showName(bytes);
    selectAll(false);
    refresh();
  }
}

void FileNameInput::showName(std::string_view bytes) {
  shownBytes_.assign(cutAtCharacter(bytes, maxLength));
  text = shownBytes_;
  shownText_ = text;
  showing_ = true;
}

std::optional<std::string> FileNameInput::shownNameBytes() const {
  // The text comparison also catches a change made outside onEvent.
  if (!showing_ || text != shownText_) {
    return std::nullopt;
  }
  return shownBytes_;
}

} // namespace qv
