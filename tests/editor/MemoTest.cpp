// The memo: its data record, its life inside a dialog, its stored form.
#include <gtest/gtest.h>

#include <vector>

#include "editor/EditorTestKit.h"
#include <quillview/devices/MemoryPool.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/editor/Memo.h>
#include <quillview/objects/MemoryStream.h>

namespace qv::test {
namespace {

// A heap of 40000 bytes: small buffers fit, a 64 KB one does not.
class SmallHeap : public HeapModel {
public:
  size_t heapTop() override { return used; }
  size_t heapEnd() override { return 40000; }
  void* allocate(size_t size) override {
    used += size;
    return ::operator new(size);
  }
  void release(void* block, size_t size) override {
    used -= size;
    ::operator delete(block);
  }
  size_t used = 0;
};

class MemoTest : public EditorTest {
protected:
  void SetUp() override { registerEditorTypes(); }
};

TEST_F(MemoTest, DataRecordIsLengthThenTheWholeBuffer) {
  auto* memo = new Memo(Rect(0, 0, 20, 4), nullptr, nullptr, nullptr, 10);
  EXPECT_EQ(memo->dataLength(), 12);
  loadText(memo->content, "a|bc");
  std::vector<uint8_t> record(12, 0xEE);
  memo->exportData(record);
  EXPECT_EQ(record, (std::vector<uint8_t>{3, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0}));

  const std::vector<uint8_t> incoming = {5, 0, 'h', 'e', 'l', 'l', 'o', 'x', 'x', 'x', 'x', 'x'};
  memo->importData(incoming);
  EXPECT_EQ(textPicture(memo->content), "|hello");
  EXPECT_FALSE(memo->content.modified);

  // A record claiming more than the buffer holds gives only what fits.
  const std::vector<uint8_t> claims = {200, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  memo->importData(claims);
  EXPECT_EQ(memo->content.text(), "0123456789");
  memo->destroy();
}

TEST_F(MemoTest, TabMovesTheFocusAndCtrlIInsertsATab) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 12), "Parts");
  auto* name = new InputLine(Rect(2, 2, 20, 3), 10);
  auto* memo = new Memo(Rect(2, 4, 30, 8), nullptr, nullptr, nullptr, 64);
  dialog->addSubview(name);
  dialog->addSubview(memo);
  root->addSubview(dialog);
  memo->makeCurrent();
  ASSERT_EQ(dialog->current, memo);

  pressKey(host(), *dialog, {0x1709}); // Ctrl-I: character 9, scan code 0x17
  pressKey(host(), *dialog, {HeadlessHost::keyCodeOf('x')});
  EXPECT_EQ(memo->content.text(), "\tx");
  pressKey(host(), *dialog, {KbTab});
  EXPECT_EQ(dialog->current, name) << "Tab left the memo";
  EXPECT_EQ(memo->content.text(), "\tx");

  // The dialog's data record: the input line's 11 bytes, then the memo's 66.
  ASSERT_EQ(dialog->dataLength(), 11 + 66);
  std::vector<uint8_t> record(dialog->dataLength(), 0);
  record[0] = 3;
  record[1] = 'P';
  record[2] = 'N';
  record[3] = '1';
  record[11] = 4;
  const char description[] = "bolt";
  std::copy_n(description, 4, record.begin() + 13);
  dialog->importData(record);
  EXPECT_EQ(memo->content.text(), "bolt");
  pressKey(host(), *dialog, {KbTab});
  ASSERT_EQ(dialog->current, memo);
  pressKey(host(), *dialog, {KbCtrlPgDn});
  pressKey(host(), *dialog, {HeadlessHost::keyCodeOf('s')});
  std::vector<uint8_t> out(dialog->dataLength(), 0xEE);
  dialog->exportData(out);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4),
            (std::vector<uint8_t>{3, 'P', 'N', '1'}));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 11, out.begin() + 18),
            (std::vector<uint8_t>{5, 0, 'b', 'o', 'l', 't', 's'}));
  EXPECT_EQ(out.back(), 0);
}

// A memo at (1,2)-(11,5), buffer size 10, text "ab", as an object record.
const std::vector<uint8_t> memoRecord = {
    0x47, 0x00,                                     // type id 71
    0x01, 0x00, 0x02, 0x00, 0x0A, 0x00, 0x03, 0x00, // origin, size
    0x01, 0x00, 0x00, 0x00,                         // cursor (after the "a")
    0x0C, 0x20, 0x00, 0x00,                         // grow mode, drag mode, help number
    0x03, 0x00, 0x01, 0x00, 0x11, 0x03,             // state, options, event mask
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // no scroll bars, no indicator
    0x0A, 0x00, 0x01,                               // buffer size, undo allowed
    0x02, 0x00, 'a',  'b',                          // the text
};

TEST_F(MemoTest, StoredFormMatchesTheFixture) {
  auto* memo = new Memo(Rect(1, 2, 11, 5), nullptr, nullptr, nullptr, 10);
  loadText(memo->content, "a|b");
  MemoryStream out;
  out.writeObject(memo);
  EXPECT_EQ(out.bytes(), memoRecord);
  memo->destroy();

  MemoryStream in(memoRecord);
  auto* loaded = dynamic_cast<Memo*>(in.readObject());
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(loaded->content.text(), "ab");
  EXPECT_EQ(loaded->content.bufferSize, 10);
  EXPECT_EQ(loaded->size, Point(10, 3));
  loaded->destroy();
}

TEST_F(MemoTest, DamagedOrUnallocatableRecordsLoadSafely) {
  // A text longer than the stored buffer size puts the stream into error.
  std::vector<uint8_t> tooLong = memoRecord;
  tooLong[tooLong.size() - 4] = 0x20;
  MemoryStream bad(tooLong);
  EXPECT_EQ(bad.readObject(), nullptr);
  EXPECT_FALSE(bad.ok());

  // A memo that gets no buffer skips its text, so the record after it loads.
  std::vector<uint8_t> two = memoRecord;
  two[30] = 0xF0; // buffer size 0xFFF0
  two[31] = 0xFF;
  two.insert(two.end(), memoRecord.begin(), memoRecord.end());
  SmallHeap heap;
  setHeapModel(&heap);
  MemoryStream in(two);
  auto* first = dynamic_cast<Memo*>(in.readObject());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->validate(ValidityCheckCmd));
  EXPECT_EQ(PromptLog::prompts, std::vector<uint16_t>{OutOfMemoryPrompt});
  auto* second = dynamic_cast<Memo*>(in.readObject());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->content.text(), "ab");
  first->destroy();
  second->destroy();
  setHeapModel(nullptr);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// Every truncation and every byte set to 0xFF or 0x00: a clean error or a sound
// memo, never a crash (the sanitizer build checks the reads and the leaks).
TEST_F(MemoTest, MutatedRecordsNeverCrash) {
  int loaded = 0;
  for (size_t cut = 0; cut < memoRecord.size(); ++cut) {
    MemoryStream in(std::span<const uint8_t>(memoRecord.data(), cut));
    BaseObject* o = in.readObject();
    EXPECT_TRUE(o == nullptr || cut == memoRecord.size()) << "cut at " << cut;
    qv::destroy(o);
  }
  for (size_t at = 2; at < memoRecord.size(); ++at) {
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
      std::vector<uint8_t> bytes = memoRecord;
      bytes[at] = value;
      MemoryStream in(bytes);
      auto* memo = dynamic_cast<Memo*>(in.readObject());
      if (memo != nullptr) {
        ++loaded;
        EXPECT_LE(memo->content.textLength, memo->content.bufferSize);
        memo->draw();
        memo->destroy();
      }
    }
  }
  EXPECT_GT(loaded, 0);
}

} // namespace
} // namespace qv::test
