// The form on the headless host: saving into the list window's collection, the
// field checks and their messages, duplicate keys, the close question, Escape,
// the list window's broadcasts and low memory while saving.
#include "FormTestSupport.h"

#include "DataForm.h"
#include "NumberInputLine.h"
#include "PartsData.h"
#include "RecordCollection.h"
#include "RecordListWindow.h"
#include "RequiredInputLine.h"

#include <quillview/devices/MemoryPool.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/MessageBox.h>

#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Drives data forms through commands, keys and broadcasts and checks what reaches the list
// window's collection. The first fixture loads the sample parts into a collection, hands it to a
// list window on the desktop, and opens forms tied to that window through listWindow and
// savedRecord; some tests let the window open the forms itself. Replies to message boxes have to
// be queued in app->answers before the call that shows the box, because the box runs modally
// inside that call. A second fixture uses a text-keyed collection to cover a required key and keys
// that differ in case.
class DataFormTest : public FormTest {
protected:
  DataFormTest() {
    RecordCollection* records = makePartsCollection();
    for (const SamplePart& s : SampleParts) {
      const PartRecord r = makePartRecord(s.part, s.quantity, s.description);
      // The item comes from the collection and is filled before insert, which files it by the key
      // in its bytes. The rows therefore follow the part numbers: 1, 2, 45, 2034, 2035.
      void* item = records->newRecord();
      std::memcpy(item, r.data(), r.size());
      records->insert(item);
    }
    list = new RecordListWindow(Rect(40, 1, 60, 20), "Parts list", records, 8);
    theDesktop->addSubview(list);
  }

  // A parts form for the list window, showing `r`, in front on the desktop.
  DataForm* openForm(const PartRecord& r, void* saved = nullptr) {
    DataForm* form = makePartsForm();
    form->listWindow = list;
    // Null makes a save add a new record; a pointer to an item of the collection makes a save
    // replace that item and gives changed() something to compare with.
    form->savedRecord = saved;
    form->importData(r);
    theDesktop->addSubview(form);
    return form;
  }
  // The form's number fields in insertion order: part number, quantity.
  static std::vector<NumberInputLine*> numberFields(DataForm* form) {
    std::vector<NumberInputLine*> fields;
    form->forEachSubview([&](View* v) {
      if (auto* n = dynamic_cast<NumberInputLine*>(v)) {
        // forEachSubview visits the view inserted last first, so putting each field at the front
        // of the vector restores insertion order: index 0 is the part number, index 1 the
        // quantity.
        fields.insert(fields.begin(), n);
      }
    });
    return fields;
  }
  RecordCollection* records() { return list->collection; }
  void* recordWithKey(int32_t part) {
    // The collection compares keys as they are stored, so the number is first turned into its four
    // little-endian bytes. A key that is not found gives null.
    std::array<uint8_t, 4> key{};
    writeLittleInt32(key.data(), part);
    int16_t at = 0;
    return records()->search(key.data(), at) ? records()->itemAt(at) : nullptr;
  }

  // Set by the constructor and owned by the desktop. A test that destroys the window has to clear
  // this pointer, since records() and recordWithKey() go through it.
  RecordListWindow* list = nullptr;
};

TEST_F(DataFormTest, SavesANewRecordAndCloses) {
  DataForm* form = openForm(makePartRecord(7, 3, "Spare.\r\nBoxed."));
  send(form, CommandEvent, SaveFormCmd);
  // onDesktop compares addresses and does not read through its argument, so it can be asked about
  // a form that has just closed.
  EXPECT_FALSE(onDesktop(form));
  EXPECT_TRUE(app->boxes.empty());
  ASSERT_EQ(records()->count, 6);
  void* saved = recordWithKey(7);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(readLittleInt32(static_cast<uint8_t*>(saved) + PartQuantityOffset), 3);
  EXPECT_EQ(partDescription(saved), "Spare.\r\nBoxed.");
  EXPECT_EQ(list->listPane->range, 6);
  // Key 7 sorts after 1 and 2, so the new record shows up in row 2 and not at the end of the list.
  EXPECT_EQ(list->listPane->itemText(2, 20), "7");
  EXPECT_TRUE(list->modified);
}

// The form has no saved record, so key 45 counts as a new one and collides with the sample. The
// refusal must leave everything as it was: the old quantity 8567, the count, the form and the
// window's modified flag.
TEST_F(DataFormTest, DuplicateKeyIsRefusedAndTheFormStays) {
  DataForm* form = openForm(makePartRecord(45, 1, "Another prototype."));
  app->answers = {OkCmd};
  send(form, CommandEvent, SaveFormCmd);
  ASSERT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(app->boxes[0].text, DuplicateKeyMessage);
  EXPECT_EQ(app->boxes[0].title, "Error");
  EXPECT_EQ(app->boxes[0].buttons, (std::vector<std::string>{"O~K~"}));
  EXPECT_TRUE(onDesktop(form));
  EXPECT_EQ(form->savedRecord, nullptr);
  EXPECT_EQ(records()->count, 5);
  EXPECT_EQ(readLittleInt32(static_cast<uint8_t*>(recordWithKey(45)) + PartQuantityOffset), 8567);
  EXPECT_FALSE(list->modified);
  form->destroy();
}

TEST_F(DataFormTest, ResavingItsOwnRecordReplacesIt) {
  void* original = recordWithKey(45);
  // The form gets a copy of the record's own bytes, so it starts out equal to its saved record and
  // changed() is false.
  PartRecord r{};
  std::memcpy(r.data(), original, r.size());
  DataForm* form = openForm(r, original);
  EXPECT_FALSE(form->changed());
  form->importData(makePartRecord(45, 8567, "Prototype, revised."));
  EXPECT_TRUE(form->changed());
  EXPECT_TRUE(form->saveForm());
  EXPECT_EQ(records()->count, 5);
  EXPECT_EQ(partDescription(recordWithKey(45)), "Prototype, revised.");
  // The record is looked up again by key because the save may have put a different item in its
  // place; the form has to point at the one now in the collection.
  EXPECT_EQ(form->savedRecord, recordWithKey(45));
  EXPECT_FALSE(form->changed());
  // Unchanged now: the save button just closes.
  send(form, CommandEvent, SaveFormCmd);
  EXPECT_FALSE(onDesktop(form));
  EXPECT_TRUE(app->boxes.empty());
}

// Each text is set and then validated as if OK had been pressed. "-100000" has seven characters
// and is cut to "-10000", which lies in range, while an accepted empty field is rewritten as "0".
// Text that is no number, such as "12a", gets the same message as one out of range.
TEST_F(DataFormTest, QuantityMustLieWithinItsLimits) {
  struct Case {
    const char* text;
    bool accepted;
    const char* shown;
  };
  // The field holds six characters, so "-100000" cannot even be typed in full.
  const Case cases[] = {{"-99999", true, "-99999"},  {"99999", true, "99999"},
                        {"100000", false, "100000"}, {"-100000", true, "-10000"},
                        {"12a", false, "12a"},       {"", true, "0"}};
  DataForm* form = openForm(makePartRecord(9, 0, ""));
  NumberInputLine* part = numberFields(form).at(0);
  NumberInputLine* quantity = numberFields(form).at(1);
  for (const Case& k : cases) {
    app->boxes.clear();
    // The focus is moved away first, so that finding it on the quantity afterwards proves the
    // failed check put it there.
    part->makeCurrent();
    quantity->setText(k.text);
    if (!k.accepted) {
      // A reply is queued just for the cases that show a box; one left over would answer the box
      // of a later case.
      app->answers = {OkCmd};
    }
    EXPECT_EQ(form->validate(OkCmd), k.accepted) << k.text;
    EXPECT_EQ(quantity->text, k.shown) << k.text;
    if (k.accepted) {
      EXPECT_TRUE(app->boxes.empty()) << k.text;
      continue;
    }
    ASSERT_EQ(app->boxes.size(), 1u) << k.text;
    EXPECT_EQ(app->boxes[0].text, "Number must be from -99999 to 99999.") << k.text;
    EXPECT_EQ(form->current, quantity) << k.text;
    EXPECT_EQ(quantity->selectionEnd - quantity->selectionStart,
              static_cast<int>(quantity->text.size()))
        << k.text;
  }
  // Cancelling never checks.
  quantity->setText("12a");
  EXPECT_TRUE(quantity->validate(CancelCmd));
  form->destroy();
}

// The lowest number six characters can hold is -99999, so the form's own quantity field cannot get
// below its minimum. This field takes seven characters, which lets "-100000" reach the check
// whole.
TEST_F(DataFormTest, ANumberBelowTheMinimumIsRefused) {
  DataForm* form = openForm(makePartRecord(9, 0, ""));
  auto* wide = new NumberInputLine(Rect(20, 4, 30, 5), 7, -99999, 99999);
  form->addSubview(wide);
  wide->setText("-100000");
  app->answers = {OkCmd};
  EXPECT_FALSE(wide->validate(OkCmd));
  ASSERT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(app->boxes[0].text, "Number must be from -99999 to 99999.");
  form->destroy();
}

TEST_F(DataFormTest, ClosingAChangedFormAsksFirst) {
  struct Case {
    const char* name;
    uint16_t answer;
    bool closes;
    int16_t countAfter;
  };
  // The cases share one collection, so their order matters: "yes" comes last because it leaves
  // part 100 behind and raises the count from 5 to 6.
  for (const Case& k : {Case{"cancel stays", CancelCmd, false, 5}, Case{"no drops", NoCmd, true, 5},
                        Case{"yes saves", YesCmd, true, 6}}) {
    app->boxes.clear();
    DataForm* form = openForm(makePartRecord(100, 1, "New."));
    app->answers = {k.answer};
    EXPECT_EQ(form->validate(CloseCmd), k.closes) << k.name;
    ASSERT_EQ(app->boxes.size(), 1u) << k.name;
    EXPECT_EQ(app->boxes[0].text, FormModifiedMessage) << k.name;
    EXPECT_EQ(app->boxes[0].title, "Warning") << k.name;
    EXPECT_EQ(app->boxes[0].buttons, (std::vector<std::string>{"~Y~es", "~N~o", "Cancel"}))
        << k.name;
    EXPECT_EQ(records()->count, k.countAfter) << k.name;
    // validate() just says whether the form may close and does not remove it, so the form is
    // destroyed here even when the answer was yes.
    form->destroy();
  }
  // An unchanged form closes without a word.
  app->boxes.clear();
  // A record of zero bytes in a form without a saved record counts as unchanged.
  DataForm* unchanged = openForm(PartRecord{});
  EXPECT_TRUE(unchanged->validate(CloseCmd));
  EXPECT_TRUE(app->boxes.empty());
  unchanged->destroy();
}

// The same changed form would ask on CloseCmd; Escape goes without a box and the new record is
// lost.
TEST_F(DataFormTest, EscapeDropsChangesWithoutAsking) {
  DataForm* form = openForm(makePartRecord(100, 1, "New."));
  sendKey(form, KbEsc);
  EXPECT_FALSE(onDesktop(form));
  EXPECT_TRUE(app->boxes.empty());
  EXPECT_EQ(records()->count, 5);
}

// A form from a file may hold no data fields at all: it compares as unchanged.
TEST_F(DataFormTest, AFormWithoutFieldsIsUnchanged) {
  auto* form = new DataForm(Rect(0, 0, 20, 6), "Empty");
  form->listWindow = list;
  form->savedRecord = recordWithKey(2);
  EXPECT_EQ(form->dataLength(), 0);
  EXPECT_FALSE(form->changed());
  form->destroy();
}

TEST_F(DataFormTest, AnswersTheListWindowsBroadcasts) {
  void* original = recordWithKey(2);
  PartRecord r{};
  std::memcpy(r.data(), original, r.size());
  DataForm* form = openForm(r, original);
  // A form answers a broadcast by clearing the event and leaving its own address in infoPtr, which
  // is how the sender learns which form replied. For CanCloseFormsCmd an answer means an
  // objection, so silence lets the forms close.
  auto consumed = [&](uint16_t command, void* info) {
    Event e;
    e.what = BroadcastEvent;
    e.message.command = command;
    e.message.infoPtr = info;
    form->onEvent(e);
    return e.what == NoEvent && e.message.infoPtr == form;
  };
  EXPECT_TRUE(consumed(FindRecordFormCmd, original));
  EXPECT_FALSE(consumed(FindRecordFormCmd, recordWithKey(1)));
  EXPECT_TRUE(consumed(FindListFormCmd, list));
  EXPECT_FALSE(consumed(FindListFormCmd, theDesktop));
  EXPECT_FALSE(consumed(CanCloseFormsCmd, list)); // unchanged: may close
  form->importData(makePartRecord(2, 5, "Changed."));
  app->answers = {CancelCmd};
  EXPECT_TRUE(consumed(CanCloseFormsCmd, list)); // the user kept it open
  EXPECT_EQ(app->boxes.size(), 1u);
  // This command closes the form without asking, even though it still holds the changes, and the
  // stored quantity stays -123.
  consumed(CloseFormsCmd, list);
  EXPECT_FALSE(onDesktop(form));
  EXPECT_EQ(readLittleInt32(static_cast<uint8_t*>(recordWithKey(2)) + PartQuantityOffset), -123);
}

TEST_F(DataFormTest, LowMemoryWhileSavingLeavesTheCollectionAlone) {
  DataForm* form = openForm(makePartRecord(8, 8, "Eight."));
  // With no budget left the save cannot get memory for the record. The budget is restored before
  // the checks, as they and the later teardown run on the same application.
  const size_t budget = heapBudget;
  heapBudget = 0;
  const bool saved = form->saveForm();
  heapBudget = budget;
  EXPECT_FALSE(saved);
  EXPECT_EQ(app->lowMemoryReports, 1);
  EXPECT_EQ(records()->count, 5);
  EXPECT_TRUE(onDesktop(form));
  form->destroy();
}

// The list window's forms: choosing a key opens one form per record, Ins a
// blank one, and closing the window asks its changed forms first.
TEST_F(DataFormTest, ListWindowOpensOneFormPerRecordAndClosesThem) {
  list->makeForm = makePartsForm;
  auto formsOnDesktop = [] {
    std::vector<DataForm*> forms;
    theDesktop->forEachSubview([&](View* v) {
      if (auto* f = dynamic_cast<DataForm*>(v)) {
        forms.push_back(f);
      }
    });
    return forms;
  };
  list->listPane->focusItem(1); // part 2
  send(list, BroadcastEvent, ItemChosenCmd, list->listPane);
  ASSERT_EQ(formsOnDesktop().size(), 1u);
  DataForm* form = formsOnDesktop()[0];
  EXPECT_EQ(form->savedRecord, recordWithKey(2));
  EXPECT_EQ(numberFields(form)[1]->text, "-123");
  EXPECT_FALSE(form->changed());

  // The same row is still focused, so this chooses the same record a second time.
  send(list, BroadcastEvent, ItemChosenCmd, list->listPane);
  EXPECT_EQ(formsOnDesktop().size(), 1u) << "the open form is reused";

  sendKey(list, KbIns);
  ASSERT_EQ(formsOnDesktop().size(), 2u);
  // Either form may come first in the desktop's order, so the blank one is picked as the one that
  // is not `form`.
  DataForm* blank = formsOnDesktop()[0] == form ? formsOnDesktop()[1] : formsOnDesktop()[0];
  EXPECT_EQ(blank->savedRecord, nullptr);
  EXPECT_FALSE(blank->changed()) << "an untouched blank form closes without asking";

  form->importData(makePartRecord(2, 7, "Changed."));
  app->answers = {CancelCmd};
  EXPECT_FALSE(list->validate(CloseCmd));
  EXPECT_EQ(formsOnDesktop().size(), 2u);
  app->answers = {NoCmd};
  EXPECT_TRUE(list->validate(CloseCmd));
  EXPECT_TRUE(formsOnDesktop().empty());
  // One box for each attempt to close: the changed form asked twice, the blank one not at all.
  EXPECT_EQ(app->boxes.size(), 2u);
  EXPECT_EQ(readLittleInt32(static_cast<uint8_t*>(recordWithKey(2)) + PartQuantityOffset), -123);
}

TEST_F(DataFormTest, EnterOnAKeyOpensTheFormOnThatRecord) {
  list->makeForm = makePartsForm;
  // The key is sent to the window, and it reaches the list pane just because the pane is current.
  ASSERT_EQ(list->current, list->listPane);
  list->listPane->focusItem(2);
  sendKey(list, KbEnter);
  DataForm* form = nullptr;
  theDesktop->forEachSubview([&](View* v) {
    // The traversal cannot be stopped early, so the null test keeps the first form it meets.
    if (auto* f = dynamic_cast<DataForm*>(v); f != nullptr && form == nullptr) {
      form = f;
    }
  });
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->savedRecord, records()->itemAt(2));
  EXPECT_EQ(theDesktop->current, form);
}

// The form's record belongs to the window's collection, so when the window goes the form must drop
// both pointers. Escape afterwards has to work without them.
TEST_F(DataFormTest, AFormOutlivingItsListWindowIsLetGo) {
  list->makeForm = makePartsForm;
  DataForm* form = list->openForm(recordWithKey(45));
  ASSERT_NE(form, nullptr);
  list->destroy();
  list = nullptr;
  EXPECT_EQ(form->listWindow, nullptr);
  EXPECT_EQ(form->savedRecord, nullptr);
  sendKey(form, KbEsc);
  EXPECT_FALSE(onDesktop(form));
}

// A form on a text-keyed collection whose key field must be filled in.
class NamesFormTest : public FormTest {
protected:
  NamesFormTest() {
    // The item size 17 is the sum of the two fields' data, each one byte longer than its text
    // limit: 10 + 1 for the name and 5 + 1 for the note.
    list = new RecordListWindow(Rect(40, 1, 60, 20), "Names",
                                new RecordCollection(4, 4, 17, TextKey), 10);
    theDesktop->addSubview(list);
  }
  // The record: the name (the key, 11 bytes), then a note (6 bytes).
  DataForm* openForm(const std::string& name, const std::string& note = "x") {
    auto* form = new DataForm(Rect(1, 1, 30, 8), "Name");
    field = new RequiredInputLine(Rect(2, 2, 20, 3), 10);
    form->addSubview(field);
    auto* noteField = new InputLine(Rect(2, 3, 20, 4), 5);
    form->addSubview(noteField);
    // The default note "x" makes a form with an empty name count as changed. Without it the save
    // button would simply close the form and the required field would not be checked.
    noteField->setText(note);
    form->addSubview(new Button(Rect(2, 4, 12, 6), "~S~ave", SaveFormCmd, IsDefault));
    form->selectNextSubview(false);
    form->listWindow = list;
    field->setText(name);
    theDesktop->addSubview(form);
    return form;
  }
  RecordListWindow* list = nullptr;
  // The name field of the form opened last; each openForm call replaces it.
  RequiredInputLine* field = nullptr;
};

TEST_F(NamesFormTest, EmptyKeyIsRefusedWithItsMessage) {
  DataForm* form = openForm("");
  form->current->makeCurrent();
  app->answers = {OkCmd};
  send(form, CommandEvent, SaveFormCmd);
  ASSERT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(app->boxes[0].text, RequiredFieldMessage);
  EXPECT_EQ(form->current, field);
  EXPECT_TRUE(onDesktop(form));
  EXPECT_EQ(list->collection->count, 0);
  // Cancelling has to pass with the field still empty, or the user could not leave the form.
  EXPECT_TRUE(field->validate(CancelCmd));
  form->destroy();
}

// Text keys compare without regard to case, so "ABC" finds the stored "abc" and is refused as a
// duplicate.
TEST_F(NamesFormTest, KeysDifferingOnlyInCaseAreDuplicates) {
  DataForm* first = openForm("abc");
  send(first, CommandEvent, SaveFormCmd);
  EXPECT_FALSE(onDesktop(first));
  ASSERT_EQ(list->collection->count, 1);
  EXPECT_EQ(list->listPane->itemText(0, 20), "abc");

  DataForm* second = openForm("ABC");
  app->answers = {OkCmd};
  send(second, CommandEvent, SaveFormCmd);
  ASSERT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(app->boxes[0].text, DuplicateKeyMessage);
  EXPECT_EQ(list->collection->count, 1);
  second->destroy();
}

} // namespace
} // namespace qv::test
