// Data records of the list box and the formatted text: which list is shown and
// freed, the focused item handed back, and parameters read live from the record.
#include <gtest/gtest.h>

#include <cstring>

#include "DialogTestSupport.h"
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/FormattedText.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// A list that tells when it is freed.
class WatchedList : public StringCollection {
public:
  WatchedList(bool* freed, std::initializer_list<const char*> texts)
      : StringCollection(4, 4), freed_(freed) {
    for (const char* t : texts) {
      insertString(t);
    }
  }
  void destroy() override {
    *freed_ = true;
    StringCollection::destroy();
  }

private:
  bool* freed_;
};

class DataTransferTest : public DialogTest {
protected:
  DataTransferTest() {
    dialog = new Dialog(Rect(0, 0, 40, 12), "Data");
    auto* bar = new ScrollBar(Rect(20, 2, 21, 8));
    dialog->addSubview(bar);
    box = new ListBox(Rect(2, 2, 20, 8), 1, bar);
    dialog->addSubview(box);
    theDesktop->addSubview(dialog);
  }
  static ListBoxRec exported(ListBox* b) {
    uint8_t bytes[ListBoxDataLength];
    b->exportData(bytes);
    ListBoxRec rec;
    std::memcpy(&rec.list, bytes, ListBoxListBytes);
    std::memcpy(&rec.selection, bytes + ListBoxListBytes, sizeof rec.selection);
    return rec;
  }
  static void imported(ListBox* b, Collection* list, uint16_t selection) {
    uint8_t bytes[ListBoxDataLength];
    std::memcpy(bytes, &list, ListBoxListBytes);
    std::memcpy(bytes + ListBoxListBytes, &selection, sizeof selection);
    b->importData(bytes);
  }

  Dialog* dialog = nullptr;
  ListBox* box = nullptr;
};

TEST_F(DataTransferTest, ListBoxHandsBackItsListAndTheFocusedItem) {
  bool firstFreed = false;
  auto* first = new WatchedList(&firstFreed, {"a", "b", "c"});
  imported(box, first, 2);
  EXPECT_EQ(box->range, 3);
  const ListBoxRec rec = exported(box);
  EXPECT_EQ(rec.list, first);
  EXPECT_EQ(rec.selection, 2);
  expectScreen(host(), {"a                ", "b                ", "c                "},
               Rect(3, 3, 20, 6));

  // Handing back the list already shown keeps it.
  imported(box, first, 0);
  EXPECT_FALSE(firstFreed);
  EXPECT_EQ(box->focused, 0);

  // No list: the box empties and frees the one it showed.
  imported(box, nullptr, 0);
  EXPECT_TRUE(firstFreed);
  EXPECT_EQ(box->range, 0);
  EXPECT_EQ(box->itemText(0, 10), "");

  // Destroying the box leaves its list to the program.
  bool secondFreed = false;
  auto* second = new WatchedList(&secondFreed, {"z"});
  box->newList(second);
  dialog->destroy();
  EXPECT_FALSE(secondFreed);
  second->destroy();
}

TEST_F(DataTransferTest, FormattedTextShowsTheRecordsCurrentValues) {
  auto* text = new FormattedText(Rect(2, 9, 30, 10), "%s has %d files", 2);
  dialog->addSubview(text);
  EXPECT_EQ(text->dataLength(), 2 * sizeof(FormatArg));
  const std::string dir = "/tmp";
  FormatArg params[2] = {&dir, 3};
  text->importData(recordBytes(params));
  text->refresh();
  expectScreen(host(), {"/tmp has 3 files"}, Rect(2, 10, 18, 11));
  params[1] = 12;
  text->refresh();
  expectScreen(host(), {"/tmp has 12 files"}, Rect(2, 10, 19, 11));
  dialog->destroy();
}

// A record one byte short is neither written nor read, by each control alone or
// by the dialog as a whole.
TEST_F(DataTransferTest, ARecordShorterThanTheDataIsLeftAlone) {
  auto* line = new InputLine(Rect(2, 9, 20, 10), 8);
  auto* radios =
      new RadioButtons(Rect(22, 9, 38, 11), makeStringItem("~A~", makeStringItem("~B~", nullptr)));
  dialog->addSubview(line);
  dialog->addSubview(radios);
  line->setText("kept");
  const uint16_t one = 1;
  radios->importData(recordBytes(one));
  for (View* v : {static_cast<View*>(line), static_cast<View*>(radios), static_cast<View*>(box),
                  static_cast<View*>(dialog)}) {
    std::vector<uint8_t> rec(v->dataLength() - 1u, 0xAA);
    v->exportData(rec);
    EXPECT_EQ(rec, std::vector<uint8_t>(rec.size(), 0xAA)) << v->dataLength();
    const std::vector<uint8_t> zeros(rec.size(), 0);
    v->importData(zeros);
  }
  EXPECT_EQ(line->text, "kept");
  EXPECT_EQ(radios->value, 1);
  dialog->destroy();
}

} // namespace
} // namespace qv::test
