// A whole dialog run modally on the desktop and driven only by keys, or only
// by the mouse, with its data record read back afterwards; Esc and Cancel
// leave the caller's record alone; a control refusing `validate` keeps the
// dialog open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DialogTestSupport.h"
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

constexpr uint16_t KbCtrlY = 0x1519;

#pragma pack(push, 1)
struct FormRecord {
  uint8_t name[21];
  uint8_t city[21];
  uint16_t style;
  uint16_t colour;
  Collection* list;
  uint16_t selection;
};
#pragma pack(pop)
static_assert(sizeof(FormRecord) == 21 + 21 + 2 + 2 + ListBoxDataLength);

void setText(uint8_t (&field)[21], const std::string& s) {
  std::memset(field, 0, sizeof field);
  field[0] = static_cast<uint8_t>(s.size());
  std::memcpy(field + 1, s.data(), s.size());
}
// A packed field by value (the checks take their arguments by reference).
template <class T> T value(T field) { return field; }

std::string textOf(const uint8_t (&field)[21]) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// An input line that will not let its dialog end while it is empty.
class RequiredLine : public InputLine {
public:
  using InputLine::InputLine;
  bool validate(uint16_t command) override {
    ++validateCalls;
    return command == CancelCmd || !text.empty();
  }
  int validateCalls = 0;
};

class DialogDriveTest : public DialogTest {
protected:
  DialogDriveTest() {
    list = new StringCollection(4, 4);
    for (const char* s : {"one", "two", "three", "four"}) {
      list->insertString(s); // sorted: four, one, three, two
    }
    // The dialog sits at the desktop's top-left: screen row = dialog row + 1.
    dialog = new Dialog(Rect(0, 0, 60, 18), "Form");
    name = new RequiredLine(Rect(11, 2, 31, 3), 20);
    dialog->addSubview(new Label(Rect(2, 2, 10, 3), "~N~ame", name));
    dialog->addSubview(name);
    city = new InputLine(Rect(11, 4, 31, 5), 20);
    dialog->addSubview(new Label(Rect(2, 4, 10, 5), "~C~ity", city));
    dialog->addSubview(city);
    style = new CheckBoxes(
        Rect(2, 6, 20, 9),
        makeStringItem("~B~old",
                       makeStringItem("~I~talic", makeStringItem("~U~nderline", nullptr))));
    dialog->addSubview(style);
    colour = new RadioButtons(
        Rect(22, 6, 36, 9),
        makeStringItem("~R~ed", makeStringItem("~G~reen", makeStringItem("B~l~ue", nullptr))));
    dialog->addSubview(colour);
    auto* bar = new ScrollBar(Rect(52, 2, 53, 8));
    dialog->addSubview(bar);
    listBox = new ListBox(Rect(38, 2, 52, 8), 1, bar);
    dialog->addSubview(listBox);
    ok = new Button(Rect(20, 14, 30, 16), "O~K~", OkCmd, IsDefault);
    dialog->addSubview(ok);
    cancel = new Button(Rect(32, 14, 42, 16), "Cancel", CancelCmd, 0);
    dialog->addSubview(cancel);
    dialog->selectNextSubview(false);

    setText(record.name, "Bob");
    setText(record.city, "Rome");
    record.style = 0;
    record.colour = 0;
    record.list = list;
    record.selection = 0;
    dialog->importData(recordBytes(record));
  }
  ~DialogDriveTest() override {
    dialog->destroy();
    list->destroy();
  }

  // Runs the dialog as a program does: the record is read back unless cancelled.
  uint16_t run() {
    const uint16_t result = theDesktop->execModal(dialog);
    if (result != CancelCmd) {
      dialog->exportData(recordBytes(record));
    }
    return result;
  }
  void type(const std::string& s) {
    for (char c : s) {
      host().pressKey(HeadlessHost::keyCodeOf(c));
    }
  }

  StringCollection* list = nullptr;
  Dialog* dialog = nullptr;
  RequiredLine* name = nullptr;
  InputLine* city = nullptr;
  CheckBoxes* style = nullptr;
  RadioButtons* colour = nullptr;
  ListBox* listBox = nullptr;
  Button* ok = nullptr;
  Button* cancel = nullptr;
  FormRecord record{};
};

TEST_F(DialogDriveTest, DataRecordLaysOutTheControlsInInsertionOrder) {
  EXPECT_EQ(dialog->dataLength(), sizeof(FormRecord));
  EXPECT_EQ(dialog->current, name);
  EXPECT_EQ(name->text, "Bob");
  EXPECT_EQ(city->text, "Rome");
  EXPECT_EQ(listBox->range, 4);
}

TEST_F(DialogDriveTest, KeysOnly) {
  type("Ada");                    // replaces the selected "Bob"
  host().pressKey(altKeyOf('C')); // the label focuses its line
  type("Paris");
  host().pressKey(KbTab);   // the check boxes
  host().pressKey(KbSpace); // Bold
  host().pressKey(KbDown);
  host().pressKey(HeadlessHost::keyCodeOf('u')); // Underline, by its letter
  host().pressKey(altKeyOf('L'));                // Blue, from another control
  host().pressKey(KbTab);                        // the list box
  host().pressKey(KbDown);
  host().pressKey(KbDown);
  host().pressKey(KbEnter); // the default button

  EXPECT_EQ(run(), OkCmd);
  EXPECT_EQ(host().keysWaiting(), 0u);
  EXPECT_EQ(textOf(record.name), "Ada");
  EXPECT_EQ(textOf(record.city), "Paris");
  EXPECT_EQ(value(record.style), 0x0005);
  EXPECT_EQ(value(record.colour), 2);
  EXPECT_EQ(value(record.list), list);
  EXPECT_EQ(value(record.selection), 2);
  EXPECT_EQ(listBox->itemText(value(record.selection), 20), "three");
}

TEST_F(DialogDriveTest, MouseOnly) {
  uint16_t t = static_cast<uint16_t>(now() + 5);
  click(t, 4, 8);        // Italic's box (dialog row 7)
  click(t += 20, 24, 8); // Green
  // Pressed on Bold, released on Underline: nothing toggles.
  host().mouseTo(t += 20, LeftButton, 4, 7);
  host().mouseTo(++t, LeftButton, 4, 9);
  host().mouseTo(++t, 0, 4, 9);
  click(t += 20, 40, 6); // the fourth item of the list ("two")
  // Cancel's shadow column and shadow row do nothing, and neither does a press on its
  // face that moves off before the release; OK's face presses it.
  click(t += 20, 32 + 9, 15);
  click(t += 20, 36, 16);
  host().mouseTo(t += 20, LeftButton, 36, 15);
  host().mouseTo(++t, LeftButton, 36, 17);
  host().mouseTo(++t, 0, 36, 17);
  click(t += 20, 24, 15);

  EXPECT_EQ(run(), OkCmd);
  EXPECT_EQ(textOf(record.name), "Bob");
  EXPECT_EQ(textOf(record.city), "Rome");
  EXPECT_EQ(value(record.style), 0x0002);
  EXPECT_EQ(value(record.colour), 1);
  EXPECT_EQ(value(record.selection), 3);
}

TEST_F(DialogDriveTest, EscCancelsAndLeavesTheRecordAlone) {
  host().pressKey(KbCtrlY); // empties the required line
  type("Zed");
  host().pressKey(HeadlessHost::keyCodeOf(' '));
  host().pressKey(KbEsc);
  EXPECT_EQ(run(), CancelCmd);
  EXPECT_EQ(name->text, "Zed ");
  EXPECT_EQ(textOf(record.name), "Bob");
  // Cancel is accepted without asking the controls.
  EXPECT_EQ(name->validateCalls, 0);
}

TEST_F(DialogDriveTest, RefusedValidateKeepsTheDialogOpen) {
  host().pressKey(KbCtrlY);
  host().pressKey(KbEnter); // refused: the line is empty
  type("x");
  host().pressKey(KbEnter);
  EXPECT_EQ(run(), OkCmd);
  EXPECT_EQ(name->validateCalls, 2);
  EXPECT_EQ(textOf(record.name), "x");
  EXPECT_EQ(host().keysWaiting(), 0u);
}

TEST_F(DialogDriveTest, EnterPressesTheFocusedButton) {
  // Shift-Tab goes backwards in insertion order: from the name line to Cancel.
  host().pressKey(KbShiftTab);
  host().pressKey(KbEnter);
  // The default OK button would have answered OkCmd.
  EXPECT_EQ(run(), CancelCmd);
  EXPECT_EQ(host().keysWaiting(), 0u);
}

TEST_F(DialogDriveTest, DisabledDefaultButtonIsNotPressedByEnter) {
  View::forbidCommand(OkCmd);
  Event changed;
  changed.what = BroadcastEvent;
  changed.message.command = CommandsChangedCmd;
  dialog->onEvent(changed);
  ASSERT_NE(ok->state & Disabled, 0);
  host().pressKey(KbEnter); // nothing to press
  host().pressKey(KbEsc);
  EXPECT_EQ(run(), CancelCmd);
  EXPECT_EQ(host().keysWaiting(), 0u);
  View::allowCommand(OkCmd);
}

} // namespace
} // namespace qv::test
