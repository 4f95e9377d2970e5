/*
 * Shows the keys of a record collection in a list and opens a form for the record chosen, or an
 * empty one on Ins. The window reaches its open forms by broadcasts to the desktop, with itself or
 * a record as the info pointer, and a form that consumes the event has answered. Forms report a
 * save through recordsChanged(). The window owns the collection and destroys it, so forms still
 * open must be cut off from it first.
 */
#include "RecordListWindow.h"

#include "DataForm.h"
#include "RecordCollection.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Event.h>
#include <quillview/views/ScrollBar.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv {

RecordListPane::RecordListPane(const Rect& bounds, ScrollBar* aVBar, RecordCollection* aCollection,
                               uint16_t aKeyWidth)
    : ListPane(bounds, 1, nullptr, aVBar), collection(aCollection), keyWidth(aKeyWidth) {
  setRange(collection != nullptr ? collection->count : 0);
}

std::string RecordListPane::itemText(int i, int maxLength) {
  if (collection == nullptr || i < 0 || i >= collection->count) {
    return {};
  }
  const auto* record = static_cast<const uint8_t*>(collection->itemAt(static_cast<int16_t>(i)));
  std::string key;
  if (collection->keyKind == IntegerKey) {
    key = std::to_string(readLittleInt32(record));
  } else {
    const size_t room = collection->itemSize > 0 ? collection->itemSize - 1u : 0u;
    // The length byte is held to what the record has room for: with 10-byte records, a length of
    // 200 gives 9 characters.
    key.assign(reinterpret_cast<const char*>(record + 1), std::min<size_t>(record[0], room));
  }
  // A width of 0 means the whole key. The width only cuts and never pads: with 8, "2035" stays
  // four characters long.
  const size_t width = keyWidth > 0 ? keyWidth : key.size();
  key.resize(std::min<size_t>(key.size(), width));
  // A negative maxLength counts as 0; cast to size_t as it is, it would become a huge number and
  // cut nothing.
  key.resize(std::min<size_t>(key.size(), static_cast<size_t>(std::max(maxLength, 0))));
  return key;
}

RecordListWindow::RecordListWindow(const Rect& bounds, std::string_view aTitle,
                                   RecordCollection* aCollection, uint16_t keyWidth)
    : Dialog(bounds, aTitle), collection(aCollection) {
  // For a window of 30 by 12 the bar takes column 28 and the pane columns 1 to 27, both inside the
  // frame on rows 1 to 10.
  Rect r = extent();
  auto* bar = new ScrollBar(Rect(r.b.x - 2, r.a.y + 1, r.b.x - 1, r.b.y - 1));
  addSubview(bar);
  r.grow(-1, -1);
  r.b.x = static_cast<int16_t>(r.b.x - 1);
  listPane = new RecordListPane(r, bar, collection, keyWidth);
  addSubview(listPane);
}

void RecordListWindow::destroy() {
  // A form left open would keep pointing at this window and its records. The
  // forms are let go rather than closed: this may run while the desktop itself
  // is taking its windows down one by one.
  if (theDesktop != nullptr) {
    theDesktop->forEachSubview([this](View* v) {
      if (auto* form = dynamic_cast<DataForm*>(v); form != nullptr && form->listWindow == this) {
        // Without a list window the form ignores the broadcasts and saveForm() answers false.
        form->listWindow = nullptr;
        form->savedRecord = nullptr;
      }
    });
  }
  if (collection != nullptr) {
    collection->destroy();
    collection = nullptr;
  }
  // The pane has its own pointer to the collection, which must not outlive it while the Dialog is
  // taken down.
  listPane->collection = nullptr;
  Dialog::destroy();
}

void RecordListWindow::onEvent(Event& e) {
  // Enter on a key chooses it, as a double click does; the dialog would take it
  // for its default button, which this window does not have.
  if (e.what == KeyPress && e.keyCode == KbEnter && current == listPane && listPane->focused >= 0 &&
      listPane->focused < listPane->range) {
    listPane->chooseItem(listPane->focused);
    consumeEvent(e);
    return;
  }
  Dialog::onEvent(e);
  // Checking the sender keeps a choice made in some other list from opening a form here.
  if (e.what == BroadcastEvent && e.message.command == ItemChosenCmd &&
      e.message.infoPtr == listPane) {
    consumeEvent(e);
    if (collection != nullptr && listPane->focused >= 0 && listPane->focused < collection->count) {
      openForm(collection->itemAt(static_cast<int16_t>(listPane->focused)));
    }
  } else if (e.what == KeyPress && e.keyCode == KbIns) {
    consumeEvent(e);
    openForm(nullptr);
  }
}

bool RecordListWindow::validate(uint16_t command) {
  if ((command == CloseCmd || command == QuitCmd) && theDesktop != nullptr) {
    // Every form is asked before any is closed, so one refusal keeps them all open. The second
    // broadcast closes them through CancelCmd, which asks nothing again.
    if (sendMessage(theDesktop, BroadcastEvent, CanCloseFormsCmd, static_cast<void*>(this)) !=
        nullptr) {
      return false;
    }
    sendMessage(theDesktop, BroadcastEvent, CloseFormsCmd, static_cast<void*>(this));
  }
  return Dialog::validate(command);
}

DataForm* RecordListWindow::openForm(void* record) {
  if (theDesktop == nullptr) {
    return nullptr;
  }
  if (record != nullptr) {
    // A record has one form at a time: if a form already stands for it, that one is brought
    // forward. New records skip this, so several empty forms can be open together.
    if (auto* open = static_cast<View*>(
            sendMessage(theDesktop, BroadcastEvent, FindRecordFormCmd, record))) {
      open->bringToFront();
      return dynamic_cast<DataForm*>(open);
    }
  }
  if (makeForm == nullptr || collection == nullptr) {
    return nullptr;
  }
  DataForm* form = makeForm();
  if (form == nullptr) {
    return nullptr;
  }
  form->listWindow = this;
  form->savedRecord = record;
  if (record != nullptr) {
    // The form may take more bytes than a record holds: the rest reads as zeros.
    std::vector<uint8_t> data(std::max<size_t>(form->dataLength(), collection->itemSize), 0);
    std::memcpy(data.data(), record, collection->itemSize);
    form->importData(data);
  }
  if (theApplication != nullptr) {
    form = theApplication->checkNewView(form);
    if (form == nullptr) {
      return nullptr;
    }
  }
  theDesktop->addSubview(form);
  return form;
}

void RecordListWindow::recordsChanged() {
  listPane->setRange(collection != nullptr ? collection->count : 0);
  // Needed even when the count stays the same, since a save may replace a record by one with
  // another key.
  listPane->refresh();
  modified = true;
}

} // namespace qv
