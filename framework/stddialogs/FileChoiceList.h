// The file dialog's list of files and subdirectories (see FileDialog.h).
#pragma once

#include <span>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <quillview/dialogs/ListBox.h>
#include <quillview/stddialogs/FileEntry.h>

namespace qv {

class FileChoiceList : public ListBox {
public:
  // Two columns, scrolled by `bar` (a horizontal bar pages through the columns).
  FileChoiceList(const Rect& bounds, ScrollBar* bar);
  // The ListBox's stored form.
  explicit FileChoiceList(Stream& s);

  // Also destroys its list.
  void destroy() override;
  uint16_t dataLength() override;
  void exportData(std::span<uint8_t> rec) override;
  // Re-reads the directory; the record is ignored.
  void importData(std::span<const uint8_t> rec) override;
  void onEvent(Event& e) override;
  void focusItem(int i) override;
  // The name, with '/' appended for a directory (drawn by the text rule).
  std::string itemText(int i, int maxLength) override;
  // Also starts the incremental search afresh. A list of any other class is
  // destroyed and the box shows none.
  void newList(Collection* aList) override;

  // The entry to search for when `typed` has been typed.
  virtual FileEntry searchKey(std::string_view typed);

  // Lists the files matching `wildcard` (a path whose last part may hold '*'
  // and '?'; relative paths start at the current directory), then the
  // subdirectories, then ".." unless the directory is the root. Special files
  // (FIFOs, sockets, devices, links that lead nowhere) are not listed. An
  // unreadable directory lists as empty. When memory runs out the entries read
  // so far stay and "Too many files." is shown.
  void readDirectory(const std::string& wildcard);

  // The entries shown (none before the first listing).
  FileEntryCollection* entries() const;
  // The focused entry, none on an empty list.
  std::optional<FileEntry> focusedEntry() const;

  uint16_t searchPos = 0;
  uint8_t shiftState = 0;

private:
  // The incremental search: key press `e` edits the searched name.
  void searchByKey(Event& e);
  void jumpToExtension(Event& e, const std::string& current, uint16_t oldPos, int oldColumns);
  void focusSearchMatch(const std::string& searched, uint16_t oldPos, int oldColumns);

  // The entry the last FileFocusedCmd carried: it lives as long as the broadcast.
  FileEntry broadcastEntry_;
};

} // namespace qv
