// The stored forms of the dialog classes: byte layouts against hand-written
// fixtures, a whole dialog round trip with its peer references and data, and
// damaged input that must fail cleanly.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"

#include <cstring>
#include <vector>

#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/FormattedText.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

class StoredFormsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::registerStreamTypes(); }
  void TearDown() override { currentCommands = initialCommands(); }

  static std::vector<uint8_t> stored(const BaseObject* object) {
    MemoryStream s;
    s.writeObject(object);
    EXPECT_TRUE(s.ok());
    return s.bytes();
  }
  template <class T> static T* loaded(const std::vector<uint8_t>& bytes) {
    MemoryStream s(bytes);
    BaseObject* object = s.readObject();
    auto* t = dynamic_cast<T*>(object);
    if (object != nullptr && t == nullptr) {
      object->destroy();
    }
    return t;
  }
};

TEST_F(StoredFormsTest, ButtonLayout) {
  auto* b = new Button(Rect(2, 4, 12, 6), "O~K~", OkCmd, IsDefault);
  const std::vector<uint8_t> expected = {
      0x0C, 0x00,                                     // type id 12
      0x02, 0x00, 0x04, 0x00, 0x0A, 0x00, 0x02, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00,                         // cursor
      0x00, 0x20, 0x00, 0x00,                         // grow mode, drag mode, help context
      0x01, 0x00, 0x35, 0x00, 0x11, 0x03,             // state, options, event mask
      0x04, 'O',  '~',  'K',  '~',                    // title
      0x0A, 0x00, 0x01, 0x01,                         // command, flags, amDefault
  };
  EXPECT_EQ(stored(b), expected);
  b->destroy();

  // Disabled follows the command set at load time, not the stream.
  View::forbidCommand(OkCmd);
  Button* back = loaded<Button>(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->title, "O~K~");
  EXPECT_EQ(back->command, OkCmd);
  EXPECT_TRUE(back->amDefault);
  EXPECT_NE(back->state & Disabled, 0);
  back->destroy();
}

TEST_F(StoredFormsTest, InputLineLayoutAndAnOverlongStoredText) {
  auto* line = new InputLine(Rect(0, 0, 10, 1), 8);
  line->setText("abc");
  const std::vector<uint8_t> expected = {
      0x0B, 0x00,                                     // type id 11
      0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, // cursor, modes, help context
      0x03, 0x00, 0x05, 0x00, 0x11, 0x01,             // state, options, event mask
      0x08, 0x00, 0x00, 0x00, 0x00, 0x00,             // maxLength, cursor, scroll
      0x00, 0x00, 0x03, 0x00,                         // selection 0 to 3
      0x03, 'a',  'b',  'c',
  };
  EXPECT_EQ(stored(line), expected);
  line->destroy();

  std::vector<uint8_t> crafted = expected;
  crafted[24] = 2;    // maxLength 2
  crafted[26] = 9;    // cursor 9
  crafted[32] = 0x50; // selection end 80
  InputLine* back = loaded<InputLine>(crafted);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text, "ab");
  EXPECT_EQ(back->cursor, 2);
  EXPECT_EQ(back->selectionEnd, 2);
  back->destroy();
}

TEST_F(StoredFormsTest, CheckBoxesLayout) {
  auto* boxes =
      new CheckBoxes(Rect(0, 0, 20, 2), makeStringItem("~A~", makeStringItem("B", nullptr)));
  const uint16_t value = 5;
  boxes->importData(recordBytes(value));
  const std::vector<uint8_t> expected = {
      0x0F, 0x00,                                     // type id 15
      0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x02, 0x00, // origin, size
      0x02, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, // cursor in the first box
      0x03, 0x00, 0x35, 0x00, 0x11, 0x01,             // state, options, event mask
      0x05, 0x00, 0x00, 0x00,                         // value, sel
      0x02, 0x00, 0x02, 0x00, 0x00, 0x00,             // count, limit, delta
      0x03, '~',  'A',  '~',  0x01, 'B',  0x00,       // the texts in order, duplicates
  };
  EXPECT_EQ(stored(boxes), expected);
  boxes->destroy();
}

TEST_F(StoredFormsTest, DialogRoundTripKeepsControlsLinksAndData) {
  auto* d = new Dialog(Rect(0, 0, 50, 16), "Stored");
  auto* line = new InputLine(Rect(10, 2, 30, 3), 20);
  d->addSubview(new Label(Rect(2, 2, 9, 3), "~N~ame", line));
  d->addSubview(line);
  d->addSubview(new HistoryButton(Rect(30, 2, 33, 3), line, 100));
  d->addSubview(new RadioButtons(Rect(2, 4, 20, 6),
                                 makeStringItem("~O~ne", makeStringItem("~T~wo", nullptr))));
  auto* bar = new ScrollBar(Rect(40, 2, 41, 8));
  d->addSubview(bar);
  auto* list = new ListBox(Rect(30, 4, 40, 8), 1, bar);
  d->addSubview(list);
  auto* strings = new StringCollection(2, 2);
  strings->insertString("x");
  strings->insertString("y");
  list->newList(strings);
  d->addSubview(new FormattedText(Rect(2, 8, 20, 9), "%d items", 1));
  d->addSubview(new StaticText(Rect(2, 9, 20, 10), "plain"));
  d->addSubview(new Button(Rect(2, 12, 12, 14), "O~K~", OkCmd, IsDefault));
  line->setText("kept");

  const std::vector<uint8_t> bytes = stored(d);
  const uint16_t length = d->dataLength();
  d->destroy();
  // Destroying the list box left its list to the program.
  strings->destroy();

  Dialog* back = loaded<Dialog>(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->title, "Stored");
  EXPECT_EQ(back->dataLength(), length);
  Label* label = nullptr;
  InputLine* backLine = nullptr;
  HistoryButton* history = nullptr;
  ListBox* backList = nullptr;
  ScrollBar* backBar = nullptr;
  back->forEachSubview([&](View* v) {
    if (auto* l = dynamic_cast<Label*>(v)) {
      label = l;
    }
    if (auto* i = dynamic_cast<InputLine*>(v)) {
      backLine = i;
    }
    if (auto* h = dynamic_cast<HistoryButton*>(v)) {
      history = h;
    }
    if (auto* b = dynamic_cast<ListBox*>(v)) {
      backList = b;
    }
    if (auto* s = dynamic_cast<ScrollBar*>(v)) {
      backBar = s;
    }
  });
  ASSERT_NE(backLine, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->link, backLine);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->link, backLine);
  EXPECT_EQ(history->historyId, 100);
  EXPECT_EQ(backLine->text, "kept");
  ASSERT_NE(backList, nullptr);
  EXPECT_EQ(backList->vBar, backBar);
  ASSERT_NE(backList->list, nullptr);
  EXPECT_EQ(backList->range, 2);
  EXPECT_EQ(backList->itemText(1, 10), "y");
  // Handed out through the data record, the loaded list is the program's.
  std::vector<uint8_t> record(back->dataLength());
  back->exportData(record);
  Collection* handedOut = backList->list;
  back->destroy();
  EXPECT_EQ(handedOut->count, 2);
  handedOut->destroy();

  // Not handed out, it goes with the list box (a failed load leaks nothing either).
  Dialog* unread = loaded<Dialog>(bytes);
  ASSERT_NE(unread, nullptr);
  unread->destroy();
}

TEST_F(StoredFormsTest, DamagedRecordsFailCleanly) {
  auto* b = new Button(Rect(0, 0, 10, 2), "Long title here", OkCmd, 0);
  std::vector<uint8_t> bytes = stored(b);
  b->destroy();
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    MemoryStream s(std::span<const uint8_t>(bytes.data(), cut));
    EXPECT_EQ(s.readObject(), nullptr) << cut;
    EXPECT_FALSE(s.ok()) << cut;
  }

  // A list box whose list record is not a collection.
  auto* lb = new ListBox(Rect(0, 0, 10, 4), 1, nullptr);
  std::vector<uint8_t> listBytes = stored(lb);
  lb->destroy();
  listBytes.resize(listBytes.size() - 2); // drop the none list record
  auto* t = new StaticText(Rect(0, 0, 1, 1), "t");
  const std::vector<uint8_t> text = stored(t);
  t->destroy();
  listBytes.insert(listBytes.end(), text.begin(), text.end());
  MemoryStream s(listBytes);
  EXPECT_EQ(s.readObject(), nullptr);
  EXPECT_EQ(s.status, StreamInvalidData);
}

} // namespace
} // namespace qv::test
