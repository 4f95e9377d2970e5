#include "stddialogs/FileNameInput.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "devices/MemoryPool.h"
#include "devices/TextFormat.h"
#include "devices/TextRule.h"
#include "devices/host/CodePage437.h"
#include "devices/host/Host.h"
#include "devices/host/HostDirectory.h"
#include "devices/host/HostFiles.h"
#include "dialogs/Button.h"
#include "dialogs/History.h"
#include "dialogs/Label.h"
#include "dialogs/MessageBox.h"
#include "menus/Menu.h"
#include "objects/Stream.h"
#include "stddialogs/FileDialog.h"
#include "views/Group.h"
#include "views/ScrollBar.h"

namespace qv {

FileNameInput::FileNameInput(const Rect& bounds, uint16_t aMaxLength)
    : InputLine(bounds, aMaxLength) {
  eventMask |= BroadcastEvent;
}

FileNameInput::FileNameInput(Stream& s) : InputLine(s) {}

void FileNameInput::onEvent(Event& e) {
  const std::string before = showing_ ? text : std::string();
  InputLine::onEvent(e);
  if (showing_ && text != before) {
    // Edited: even if it comes to look like the name again, it is typed text now.
    showing_ = false;
  }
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
  if (!showing_ || text != shownText_) {
    return std::nullopt;
  }
  return shownBytes_;
}

} // namespace qv
