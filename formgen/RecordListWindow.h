// The list window of a records database: a dialog listing the keys of its
// collection, one a row, that the forms editing those records refer to. It owns
// its collection. Choosing a key (Enter or a double click) opens a form on that
// record on the desktop, or brings the form already open on it to the front;
// Ins opens a form for a new record. A form tells it of a saved record through
// `recordsChanged`. The window never goes away while its forms still point at
// it: closing asks them first and then closes them, and a form still open when
// the window is destroyed is let go of the window and its records. Not stored: the programs
// never write one.
#pragma once

#include <quillview/dialogs/Dialog.h>
#include <quillview/views/ListPane.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class DataForm;
class RecordCollection;

class RecordListPane : public ListPane {
public:
  RecordListPane(const Rect& bounds, ScrollBar* vBar, RecordCollection* aCollection,
                 uint16_t aKeyWidth);

  // The key of record i: the number, or the text, cut to the key width.
  std::string itemText(int i, int maxLength) override;

  RecordCollection* collection = nullptr;
  uint16_t keyWidth = 0;
};

class RecordListWindow : public Dialog {
public:
  // A list pane over `aCollection` filling the window, its bar at the right edge.
  RecordListWindow(const Rect& bounds, std::string_view title, RecordCollection* aCollection,
                   uint16_t keyWidth);

  // Lets go of the window's forms, destroys the collection, then the window.
  void destroy() override;
  // A chosen key opens its record's form; Ins opens a form for a new record.
  void onEvent(Event& e) override;
  // CloseCmd and QuitCmd first ask every form of this window whether it may
  // close (a changed form asks the user); then the Dialog decides.
  bool validate(uint16_t command) override;

  // The form on `record` (an item of the collection; none for a new record): the
  // one already open on it is brought to the front, else a new one from
  // `makeForm`, showing the record, is put on the desktop. None when no form
  // can be made.
  DataForm* openForm(void* record);

  // The list takes the collection's new count, is redrawn, and the window is modified.
  void recordsChanged();

  RecordCollection* collection = nullptr;
  RecordListPane* listPane = nullptr;
  // Records were saved since the collection was last written.
  bool modified = false;
  // Makes the (empty) form that edits one record; none: records cannot be opened.
  DataForm* (*makeForm)() = nullptr;
};

} // namespace qv
