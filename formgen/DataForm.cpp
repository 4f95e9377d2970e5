/*
 * Moves one record between a form's controls and a collection. changed() and saveForm() both
 * export the controls into a zero-filled buffer; the first compares it with savedRecord, the
 * second stores it as a new record in place of the old one. validate() joins the two when the form
 * is asked to close, and onEvent() turns keys, commands and broadcasts into these calls.
 * RecordListWindow sets listWindow and savedRecord and clears them when it is destroyed, so either
 * may be null.
 */
#include "DataForm.h"

#include "RecordCollection.h"
#include "RecordListWindow.h"
#include <quillview/app/Application.h>
#include <quillview/devices/Event.h>
#include <quillview/dialogs/FormattedText.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/objects/Stream.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv {

DataForm::DataForm(const Rect& bounds, std::string_view aTitle) : Dialog(bounds, aTitle) {}

namespace {

// Whether a control's data is a reference (a list box's collection, the
// parameters a formatted text keeps the address of) rather than bytes of the
// record: a record read from a file can carry no such thing.
bool holdsReferences(View* v) {
  if (dynamic_cast<ListBox*>(v) != nullptr) {
    return true;
  }
  if (auto* t = dynamic_cast<FormattedText*>(v)) {
    return t->paramCount > 0;
  }
  // Groups are searched to their full depth, so a list box nested in an inner group is found too.
  bool found = false;
  if (auto* g = dynamic_cast<Group*>(v)) {
    g->forEachSubview([&](View* p) { found = found || holdsReferences(p); });
  }
  return found;
}

} // namespace

DataForm::DataForm(Stream& s) : Dialog(s) {
  keyWidth = s.readU16();
  if (s.ok() && holdsReferences(this)) {
    s.invalidData(0);
  }
}

void DataForm::store(Stream& s) const {
  Dialog::store(s);
  s.writeU16(keyWidth);
}

bool DataForm::changed() {
  const size_t length = dataLength();
  std::vector<uint8_t> now(length, 0);
  std::vector<uint8_t> saved(length, 0);
  exportData(now);
  if (savedRecord != nullptr && length > 0) {
    // A record shorter than the form's data compares as if padded with zeros.
    const size_t recordSize = listWindow != nullptr && listWindow->collection != nullptr
                                  ? listWindow->collection->itemSize
                                  : length;
    std::memcpy(saved.data(), savedRecord, std::min(length, recordSize));
  }
  return now != saved;
}

bool DataForm::saveForm() {
  if (!validate(SaveFormCmd)) {
    return false;
  }
  RecordCollection* records = listWindow != nullptr ? listWindow->collection : nullptr;
  if (records == nullptr) {
    return false;
  }
  // The new record is built before the old one is touched, so a refusal up to the key check leaves
  // the collection as it was.
  void* record = records->newRecord();
  if (record == nullptr) {
    if (theApplication != nullptr) {
      theApplication->reportLowMemory();
    }
    return false;
  }
  // The form's data may be longer than a record: only the record's bytes are kept.
  std::vector<uint8_t> data(std::max<size_t>(dataLength(), records->itemSize), 0);
  exportData(data);
  std::memcpy(record, data.data(), records->itemSize);

  if (!records->duplicates) {
    int16_t at = 0;
    // Finding the key is no conflict when it belongs to the record being replaced: a form opened
    // on part 2035 may be saved as 2035 again, but not as 2034 if another record has that number.
    if (records->search(records->itemKey(record), at) &&
        (savedRecord == nullptr || records->itemAt(at) != savedRecord)) {
      records->freeRecord(record);
      messageBox(DuplicateKeyMessage, ErrorKind | OkButton);
      return false;
    }
  }
  if (savedRecord != nullptr) {
    // Looked up by reference: the record the form stands for, not just its key.
    const int16_t at = records->Collection::indexOf(savedRecord);
    if (at >= 0) {
      records->atFree(at);
    }
    savedRecord = nullptr;
  }
  // RecordCollection::error() only sets status and nothing resets it between operations, so it is
  // cleared here for the test below to speak of this insert alone.
  records->status = 0;
  records->insert(record);
  if (records->status != 0) {
    records->freeRecord(record);
    if (theApplication != nullptr) {
      theApplication->reportLowMemory();
    }
    return false;
  }
  savedRecord = record;
  listWindow->recordsChanged();
  return true;
}

void DataForm::closeForm(uint16_t command) {
  if ((state & Modal) != 0) {
    finishModal(command);
  } else {
    destroy();
  }
}

void DataForm::onEvent(Event& e) {
  if ((e.what == KeyPress && e.keyCode == KbEsc) ||
      (e.what == CommandEvent && e.message.command == CancelCmd)) {
    // Consumed first, because closeForm() may destroy the form.
    consumeEvent(e);
    closeForm(CancelCmd);
    return;
  }
  if (e.what == CommandEvent && e.message.command == SaveFormCmd) {
    consumeEvent(e);
    if (!changed() || saveForm()) {
      closeForm(SaveFormCmd);
    }
    return;
  }
  Dialog::onEvent(e);
  if (e.what != BroadcastEvent) {
    return;
  }
  const void* info = e.message.infoPtr;
  switch (e.message.command) {
  case FindRecordFormCmd:
    // A form for a new record has no savedRecord and must not answer for one.
    if (savedRecord != nullptr && info == savedRecord) {
      consumeEvent(e);
    }
    break;
  case FindListFormCmd:
    if (listWindow != nullptr && info == listWindow) {
      consumeEvent(e);
    }
    break;
  case CanCloseFormsCmd:
    // Consuming the event here means no: the list window takes an answer as a refusal to close.
    if (listWindow != nullptr && info == listWindow && !validate(CloseCmd)) {
      consumeEvent(e);
    }
    break;
  case CloseFormsCmd:
    if (listWindow != nullptr && info == listWindow) {
      // The event is left unconsumed so that the broadcast can go on to the window's other forms.
      closeForm(CancelCmd);
    }
    break;
  default: break;
  }
}

bool DataForm::validate(uint16_t command) {
  if (command == CloseCmd) {
    if (!changed()) {
      return true;
    }
    makeCurrent();
    const uint16_t answer =
        messageBox(FormModifiedMessage, WarningKind | YesButton | NoButton | CancelButton);
    // Dropped entries need not be valid, so the Dialog's own check is passed over.
    if (answer == NoCmd) {
      return true;
    }
    if (answer != YesCmd || !saveForm()) {
      return false;
    }
  }
  return Dialog::validate(command);
}

} // namespace qv
