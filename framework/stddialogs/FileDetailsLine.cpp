#include <quillview/stddialogs/FileDetailsLine.h>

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

namespace {

constexpr std::array<const char*, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr uint8_t DetailsPalette[] = {30};

// `s` cut to `columns` display columns (never inside a character) and padded
// with blanks to that width.
std::string fittedTo(std::string_view s, int columns) {
  std::string out(s.substr(0, text::offsetOfColumn(s, columns)));
  out.append(static_cast<size_t>(std::max(columns - text::displayWidth(out), 0)), ' ');
  return out;
}

} // namespace

FileDetailsLine::FileDetailsLine(const Rect& bounds) : View(bounds) { eventMask |= BroadcastEvent; }

FileDetailsLine::FileDetailsLine(Stream& s) : View(s) {}

Palette FileDetailsLine::palette() const { return Palette(DetailsPalette); }

std::string FileDetailsLine::detailsText(const FileEntry& entry, int width) {
  const uint16_t date = entry.date();
  const uint16_t time = entry.time();
  const int month = (date >> 5) & 0x0F;
  const std::string monthName = month >= 1 && month <= 12 ? MonthNames[month - 1] : "";
  const int day = date & 0x1F;
  const int year = (date >> 9) + 1980;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
  const char half = hour >= 12 ? 'p' : 'a';
  // Sizes beyond 32 bits would not survive the number directive: the size is
  // a string, its column as wide as its digits. What a wide size needs beyond
  // the standard row comes out of the name's 12 columns.
  const std::string sizeText = entry.isDirectory() ? "Directory" : std::to_string(entry.size);
  const int sizeWidth = std::max<int>(9, static_cast<int>(sizeText.size()));
  const int rowWidth = 45 - 9 + sizeWidth;
  const int nameWidth = std::clamp(12 - std::max(rowWidth - width, 0), 1, 12);
  // The name's column is counted in display columns, which the directive's
  // byte count cannot do for UTF-8.
  const std::string name = fittedTo(entry.name, nameWidth);
  const std::string pattern = " %s %-" + std::to_string(sizeWidth) + "s %3s %2d, %4d  %2d:%02d%cm";
  return formatText(pattern, {&name, &sizeText, &monthName, day, year, shownHour, minute, half});
}

void FileDetailsLine::draw() {
  const uint8_t colour = mapColour(1);
  const int width = std::clamp<int>(size.x, 0, static_cast<int>(DrawBuffer::size()));
  DrawBuffer row;
  // Text stops at the pane's edge: a wide character that does not fit there
  // becomes a blank, never half a glyph.
  const auto inPane = [&row, width](int x) {
    return std::span<Cell>(row.cells).subspan(static_cast<size_t>(std::min(x, width)),
                                              static_cast<size_t>(std::max(width - x, 0)));
  };
  row.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
  const FileDialog* dialog = FileDialog::of(this);
  if (dialog != nullptr) {
    qv::putString(inPane(1), expandPath(dialog->directory + dialog->wildCard), colour);
  }
  writeCells(0, 0, width, 1, row);
  if (size.y > 1) {
    row.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
    if (!entry.name.empty()) {
      qv::putString(inPane(0), detailsText(entry, width), colour);
    }
    writeCells(0, 1, width, 1, row);
  }
  if (size.y > 2) {
    row.putRepeated(0, ' ', colour, static_cast<uint16_t>(width));
    writeRepeated(0, 2, width, size.y - 2, row);
  }
}

void FileDetailsLine::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == FileFocusedCmd &&
      e.message.infoPtr != nullptr) {
    entry = *static_cast<const FileEntry*>(e.message.infoPtr);
    refresh();
  }
}

} // namespace qv
