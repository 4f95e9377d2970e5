// A list box: a list pane whose items are the strings of a collection. Its
// data record hands it a list and reads back the focused item. The list box
// frees a list only when another replaces it; the list it shows when it is
// destroyed stays with the program that gave it. A list loaded with the box
// from a stream is the box's own until its data record hands it out, so a
// failed or unread load leaks nothing.
#pragma once

#include <span>

#include <cstddef>
#include <cstdint>
#include <string>

#include <quillview/views/ListPane.h>

namespace qv {

class Collection;

// The data record of a list box. Its size is the reference's size plus 2 bytes
// (`ListBoxDataLength`), laid out as this record without its padding. The
// selection is a 16-bit field: a focused item beyond it is handed out clamped.
struct ListBoxRec {
  Collection* list = nullptr;
  uint16_t selection = 0;
};
// The bytes of the list reference in the record.
constexpr size_t ListBoxListBytes = sizeof(void*);
constexpr uint16_t ListBoxDataLength = ListBoxListBytes + sizeof(uint16_t);

class ListBox : public ListPane {
public:
  // One or more columns, no horizontal bar, `vBar` (or none).
  ListBox(const Rect& bounds, int columnCount, ScrollBar* vBar);
  // The list pane's stored form, then the list as an object record.
  explicit ListBox(Stream& s);

  // Frees a list it loaded itself and has not handed out.
  void destroy() override;
  uint16_t dataLength() override;
  // Writes the list reference (handing the list to the caller) and the focused item.
  void exportData(std::span<uint8_t> rec) override;
  // Shows the record's list (freeing the one shown before) and focuses its selection.
  void importData(std::span<const uint8_t> rec) override;
  // The string at index i of the list; empty without a list or past its end.
  std::string itemText(int i, int maxLength) override;
  void store(Stream& s) const override;

  // Shows `list` (none empties the box), destroying the list shown before; never
  // pass the list already shown.
  virtual void newList(Collection* list);

  Collection* list = nullptr;

private:
  bool ownsList_ = false;
};

} // namespace qv
