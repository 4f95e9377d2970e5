// Parts files and record collections from arbitrary bytes. The input is read
// twice: as a resource file like "PARTS.QVF" (its "FormData" records and its
// "FormDialog" form), and as a plain object stream holding a record
// collection. What loads is used as the forms program would: the records in a
// list window on the desktop, a form (loaded from the file each time) opened
// on each record and on a new one, saved or closed, the window closed, and the
// collection stored and read back again. Message boxes are answered No. Any
// input must end in a clean error or working views; a records collection that
// does not read back as it was stored is a fault, as is anything the
// sanitizers see.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "DataForm.h"
#include "FormRegistration.h"
#include "FuzzHost.h"
#include "RecordCollection.h"
#include "RecordListWindow.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/editor/Editor.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ViewRegistration.h>

using namespace qv;

namespace {

ResourceFile* parts = nullptr;

// Answers every message box with No; a modal run that never ends is a fault.
class FormsApplication : public Application {
public:
  void onIdle() override {
    Application::onIdle();
    static_cast<HeadlessHost*>(host())->advanceTicks(1);
    if (++idlePasses > 5000) {
      std::abort();
    }
    if (modalTopView != nullptr && modalTopView != this) {
      Event e;
      e.what = CommandEvent;
      e.message.command = NoCmd;
      postEvent(e);
    }
  }
  int idlePasses = 0;
};

DataForm* loadForm() {
  BaseObject* object = parts != nullptr ? parts->get("FormDialog") : nullptr;
  auto* form = dynamic_cast<DataForm*>(object);
  if (form == nullptr) {
    destroy(object);
    return nullptr;
  }
  return form;
}

void send(View* v, uint16_t what, uint16_t command, void* info = nullptr) {
  Event e;
  e.what = what;
  e.message.command = command;
  e.message.infoPtr = info;
  v->onEvent(e);
}

void sendKey(View* v, uint16_t keyCode) {
  Event e;
  e.what = KeyPress;
  e.keyCode = keyCode;
  v->onEvent(e);
}

std::vector<DataForm*> formsOnDesktop() {
  std::vector<DataForm*> forms;
  theDesktop->forEachSubview([&](View* v) {
    if (auto* f = dynamic_cast<DataForm*>(v)) {
      forms.push_back(f);
    }
  });
  return forms;
}

std::vector<uint8_t> stored(const BaseObject* object) {
  MemoryStream s;
  s.writeObject(object);
  return s.bytes();
}

// A collection read again from its stored form must store the same bytes.
void checkRoundTrip(const RecordCollection* records) {
  const std::vector<uint8_t> first = stored(records);
  MemoryStream s{std::span<const uint8_t>(first)};
  BaseObject* again = s.readObject();
  if (again == nullptr || !s.ok() || stored(again) != first) {
    std::abort();
  }
  destroy(again);
}

// The records in a list window, forms on them, saved, closed.
void useRecords(FormsApplication* app, RecordCollection* records) {
  checkRoundTrip(records);
  auto* list = new RecordListWindow(Rect(40, 1, 60, 20), "Parts list", records, 8);
  list->makeForm = loadForm;
  theDesktop->addSubview(list);
  const int shown = std::min<int>(records->count, 6);
  for (int i = 0; i < shown; ++i) {
    list->listPane->focusItem(i);
    send(list, BroadcastEvent, ItemChosenCmd, list->listPane);
  }
  list->makeCurrent();
  sendKey(list, KbIns);
  app->refresh();
  for (DataForm* form : formsOnDesktop()) {
    (void)form->changed();
    sendKey(form, 0x0231); // a digit into the focused field
    form->refresh();
    send(form, CommandEvent, SaveFormCmd);
  }
  app->refresh();
  if (list->validate(CloseCmd)) {
    checkRoundTrip(list->collection);
  }
  destroy(list);
}

// A form on its own, with zeros for data, typed into and drawn.
void useForm(FormsApplication* app, DataForm* form) {
  std::vector<uint8_t> data(form->dataLength(), 0);
  form->importData(data);
  form = app->checkNewView(form);
  if (form == nullptr) {
    return;
  }
  theDesktop->addSubview(form);
  sendKey(form, KbTab);
  sendKey(form, 0x0231);
  form->exportData(data);
  app->refresh();
  send(form, CommandEvent, SaveFormCmd);
  if (theDesktop->indexOfSubview(form) > 0) {
    destroy(form);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost* host = [] {
    HeadlessHost* h = fuzz::startHost(fuzz::Start::LayerOnly);
    registerCollections();
    registerViews();
    registerDialogs();
    registerEditorTypes();
    registerFormTypes();
    return h;
  }();
  (void)host;
  const std::span<const uint8_t> bytes(data, size);
  auto* app = makeApplication<FormsApplication>();

  parts = new ResourceFile(new MemoryStream(bytes));
  BaseObject* object = parts->get("FormData");
  if (auto* records = dynamic_cast<RecordCollection*>(object)) {
    useRecords(app, records);
  } else {
    destroy(object);
    if (DataForm* form = loadForm()) {
      useForm(app, form);
    }
  }
  destroy(parts);
  parts = nullptr;

  MemoryStream stream(bytes);
  object = stream.readObject();
  if (auto* records = dynamic_cast<RecordCollection*>(object); records != nullptr && stream.ok()) {
    useRecords(app, records);
  } else {
    destroy(object);
  }
  app->destroy();
  return 0;
}
