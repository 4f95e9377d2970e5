// The change-directory dialog's tree: the path from the root down, one line a
// level, then the subdirectories of the shown directory, under a first line
// "Drives" that lists the host's roots (see ChDirDialog.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <quillview/dialogs/ListBox.h>
#include <quillview/stddialogs/DirEntryCollection.h>

namespace qv {

// The directory of the "Drives" line, and the tree's text for it.
inline constexpr std::string_view DrivesName = "Drives";

// Tree graphics, 3 characters each.
inline constexpr std::string_view PathGraphics = "\xC0\xC4\xC2";
inline constexpr std::string_view FirstSubGraphics = "\xC0\xC2\xC4";
inline constexpr std::string_view FurtherSubGraphics = " \xC3\xC4";
inline constexpr std::string_view LastDriveGraphics = " \xC0\xC4";

class DirectoryTree : public ListBox {
public:
  DirectoryTree(const Rect& bounds, ScrollBar* vBar);
  // The ListBox's stored form; dir and cur are not stored.
  explicit DirectoryTree(Stream& s);

  // Also destroys its list.
  void destroy() override;
  void onEvent(Event& e) override;
  // While the tree has the focus its dialog's Chdir button is the default one.
  void changeState(uint16_t flag, bool on) override;
  std::string itemText(int i, int maxLength) override;
  // The current directory's (or root's) line.
  bool isItemSelected(int i) override;
  // The range follows the lines; a list of any other class is destroyed.
  void newList(Collection* aList) override;

  // Rebuilds the tree for `path` (a host path, or "Drives").
  void newDirectory(const std::string& path);
  DirEntryCollection* entries() const;
  std::optional<DirEntry> focusedEntry() const;

  std::string dir;
  int32_t cur = 0;
};

} // namespace qv
