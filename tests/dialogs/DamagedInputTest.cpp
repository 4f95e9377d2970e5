// Stored dialogs come from resource files, which may be damaged or crafted.
// Many seeded mutations of a stored dialog holding every control are loaded;
// each gives either none with the stream in error, or a dialog that can be
// shown, read and destroyed. Run under the sanitizers this finds any read or
// write out of bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "DialogTestSupport.h"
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

std::vector<uint8_t> storedDialog() {
  auto* d = new Dialog(Rect(0, 0, 50, 16), "Every control");
  auto* line = new InputLine(Rect(10, 2, 30, 3), 20);
  d->addSubview(new Label(Rect(2, 2, 9, 3), "~N~ame", line));
  d->addSubview(line);
  d->addSubview(new HistoryButton(Rect(30, 2, 33, 3), line, 100));
  d->addSubview(
      new CheckBoxes(Rect(2, 4, 20, 6), makeStringItem("~O~ne", makeStringItem("~T~wo", nullptr))));
  d->addSubview(
      new RadioButtons(Rect(22, 4, 30, 6), makeStringItem("~A~", makeStringItem("~B~", nullptr))));
  auto* bar = new ScrollBar(Rect(45, 2, 46, 8));
  d->addSubview(bar);
  auto* box = new ListBox(Rect(32, 2, 45, 8), 1, bar);
  d->addSubview(box);
  auto* strings = new StringCollection(2, 2);
  strings->insertString("x");
  strings->insertString("y");
  box->newList(strings);
  d->addSubview(new FormattedText(Rect(2, 8, 20, 9), "%d items", 1));
  d->addSubview(new StaticText(Rect(2, 9, 20, 10), "\x03plain text\r\nmore"));
  d->addSubview(new Button(Rect(2, 12, 12, 14), "O~K~", OkCmd, IsDefault));
  line->setText("kept");
  MemoryStream s;
  s.writeObject(d);
  d->destroy();
  strings->destroy();
  return s.bytes();
}

class DamagedInputTest : public DialogTest {
protected:
  static void SetUpTestSuite() { registerStreamTypes(); }
};

TEST_F(DamagedInputTest, MutatedDialogsLoadCleanlyOrNotAtAll) {
  const std::vector<uint8_t> base = storedDialog();
  std::mt19937 random(20261222);
  int loadedCount = 0;
  for (int round = 0; round < 1500; ++round) {
    std::vector<uint8_t> bytes = base;
    const size_t at = random() % bytes.size();
    switch (round % 4) {
    case 0: bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1u << (random() % 8))); break;
    case 1: bytes.resize(at); break;
    case 2: // a 16-bit field at an extreme
      bytes[at] = (random() % 2) != 0 ? 0xFF : 0x00;
      if (at + 1 < bytes.size()) {
        bytes[at + 1] = (random() % 2) != 0 ? 0x7F : 0x80;
      }
      break;
    default: bytes[at] = static_cast<uint8_t>(random()); break;
    }
    MemoryStream s(bytes);
    BaseObject* object = s.readObject();
    if (object == nullptr) {
      continue;
    }
    ++loadedCount;
    auto* dialog = dynamic_cast<Dialog*>(object);
    ASSERT_NE(dialog, nullptr) << "round " << round;
    // Shown, read back and destroyed; the list box's list stays the program's.
    dialog->state &= ~Modal;
    theDesktop->addSubview(dialog);
    std::vector<uint8_t> record(dialog->dataLength() + 16u);
    dialog->exportData(record);
    ListBox* box = nullptr;
    dialog->forEachSubview([&](View* v) {
      if (auto* b = dynamic_cast<ListBox*>(v)) {
        box = b;
      }
    });
    Collection* list = box != nullptr ? box->list : nullptr;
    dialog->destroy();
    if (list != nullptr) {
      list->destroy();
    }
  }
  // Most single-byte changes still give a dialog: the test exercises the loaded views.
  EXPECT_GT(loadedCount, 100);
}

} // namespace
} // namespace qv::test
