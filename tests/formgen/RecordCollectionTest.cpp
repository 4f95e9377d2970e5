// The record collection: key order for both key kinds, its stored form (a
// hand-written fixture), damaged stored forms, and growth that fails into the
// status instead of ending the program.
#include "RecordCollection.h"
#include "FormRegistration.h"

#include <quillview/devices/MemoryPool.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Checks how a record collection orders keys, stores itself and refuses bad input or failed
// growth. Tests build collections through make(), which keeps them for TearDown to destroy, so a
// test must not destroy those itself. record() and textKey() prepare raw records, which insert()
// takes over unless the key is already present or growth fails; the test then frees the record.
class RecordCollectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerCollections();
    registerFormTypes();
  }
  void TearDown() override {
    for (RecordCollection* c : made_) {
      c->destroy();
    }
  }
  RecordCollection* make(int16_t limit, uint16_t itemSize, uint8_t keyKind) {
    // The growth step is fixed at 2, which is also the delta in the stored fixture; changing it
    // here breaks the byte comparison.
    made_.push_back(new RecordCollection(limit, 2, itemSize, keyKind));
    return made_.back();
  }
  // A record of the collection's size holding `bytes` at its start.
  static void* record(RecordCollection* c, std::vector<uint8_t> bytes) {
    void* r = c->newRecord();
    EXPECT_NE(r, nullptr);
    // The copy stops at the record size. Shorter input leaves the tail as newRecord gave it: the
    // key "abc" fills 4 bytes of an 8-byte record.
    std::memcpy(r, bytes.data(), std::min<size_t>(bytes.size(), c->itemSize));
    return r;
  }
  static std::vector<uint8_t> textKey(const std::string& s) {
    std::vector<uint8_t> key{static_cast<uint8_t>(s.size())};
    key.insert(key.end(), s.begin(), s.end());
    return key;
  }

private:
  std::vector<RecordCollection*> made_;
};

TEST_F(RecordCollectionTest, TextKeysIgnoreLetterCase) {
  RecordCollection* c = make(4, 8, TextKey);
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  for (const Case& k :
       {Case{"abc", "ABC", 0}, Case{"abd", "ABC", 1}, Case{"AB", "abc", -1}, Case{"", "a", -1}}) {
    // Both temporary keys live until the end of this full expression, so the pointers stay valid
    // during the call.
    const int result = c->compare(textKey(k.a).data(), textKey(k.b).data());
    // Only the sign counts, so compare() may return any magnitude: 5 and 1 both reduce to 1.
    EXPECT_EQ((result > 0) - (result < 0), k.sign) << k.a << " vs " << k.b;
  }
  c->insert(record(c, textKey("abc")));
  void* upper = record(c, textKey("ABC"));
  c->insert(upper); // the same key: not taken, still the caller's
  EXPECT_EQ(c->count, 1);
  c->freeRecord(upper);
}

TEST_F(RecordCollectionTest, TextKeysAreReadWithinTheRecord) {
  // A length byte beyond the record reads only the record's own bytes.
  RecordCollection* c = make(4, 4, TextKey);
  // A 4-byte record has room for 3 characters after its length byte, so the claimed 200 is read as
  // 3 and "abc" equals "ABC".
  const std::array<uint8_t, 4> longKey = {200, 'a', 'b', 'c'};
  const std::array<uint8_t, 4> shortKey = {3, 'A', 'B', 'C'};
  EXPECT_EQ(c->compare(longKey.data(), shortKey.data()), 0);
}

TEST_F(RecordCollectionTest, IntegerKeysCompareSigned) {
  RecordCollection* c = make(4, 4, IntegerKey);
  // Compared unsigned, -123 and -2 would sort after 0x7FFFFFFF. The fifth key also exceeds the
  // limit of 4, so the collection has to grow.
  for (int32_t key : {2035, -123, 1, 0x7FFFFFFF, -2}) {
    std::vector<uint8_t> bytes(4);
    writeLittleInt32(bytes.data(), key);
    c->insert(record(c, bytes));
  }
  std::vector<int32_t> order;
  for (int16_t i = 0; i < c->count; ++i) {
    order.push_back(readLittleInt32(c->itemAt(i)));
  }
  EXPECT_EQ(order, (std::vector<int32_t>{-123, -2, 1, 2035, 0x7FFFFFFF}));
}

// type id 10050, item size 6, count 2, limit 4, delta 2, the records in key
// order, duplicates 0, key kind 1.
const std::vector<uint8_t> StoredFixture = {0x42, 0x27, 0x06, 0x00, 0x02, 0x00, 0x04, 0x00,
                                            0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 'c',  'd',
                                            0x05, 0x00, 0x00, 0x00, 'a',  'b',  0x00, 0x01};

TEST_F(RecordCollectionTest, StoredFormIsItemSizeCollectionAndKeyKind) {
  RecordCollection* c = make(4, 6, IntegerKey);
  c->insert(record(c, {5, 0, 0, 0, 'a', 'b'}));
  // Inserted second but stored first, since -1 sorts before 5.
  c->insert(record(c, {0xFF, 0xFF, 0xFF, 0xFF, 'c', 'd'}));
  MemoryStream out;
  out.writeObject(c);
  EXPECT_EQ(out.bytes(), StoredFixture);

  MemoryStream in(StoredFixture);
  auto* loaded = dynamic_cast<RecordCollection*>(in.readObject());
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(loaded->itemSize, 6);
  EXPECT_EQ(loaded->keyKind, IntegerKey);
  EXPECT_EQ(loaded->status, 0);
  ASSERT_EQ(loaded->count, 2);
  EXPECT_EQ(std::memcmp(loaded->itemAt(0), StoredFixture.data() + 10, 6), 0);
  EXPECT_EQ(std::memcmp(loaded->itemAt(1), StoredFixture.data() + 16, 6), 0);
  // Loaded from the stream rather than built by make(), so TearDown does not know it.
  loaded->destroy();
}

TEST_F(RecordCollectionTest, DamagedStoredFormsLoadNothing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> tooSmall = StoredFixture; // item size 2 cannot hold an integer key
  tooSmall[2] = 2;
  // The two 6-byte records give way to two 2-byte ones, keeping the layout consistent so that the
  // item size alone is at fault.
  tooSmall.erase(tooSmall.begin() + 10, tooSmall.begin() + 22);
  tooSmall.insert(tooSmall.begin() + 10, {1, 0, 2, 0});
  std::vector<uint8_t> unknownKind = StoredFixture;
  unknownKind.at(StoredFixture.size() - 1) = 7;
  std::vector<uint8_t> countBeyondStream = StoredFixture;
  countBeyondStream[4] = 0x00;
  countBeyondStream[5] = 0x30; // 12288 records of 6 bytes
  // 19 bytes end three bytes into the second record, which starts at offset 16.
  std::vector<uint8_t> cut(StoredFixture.begin(), StoredFixture.begin() + 19);
  std::vector<uint8_t> outOfOrder = StoredFixture; // 5 before -1
  std::copy(StoredFixture.begin() + 16, StoredFixture.begin() + 22, outOfOrder.begin() + 10);
  std::copy(StoredFixture.begin() + 10, StoredFixture.begin() + 16, outOfOrder.begin() + 16);
  std::vector<uint8_t> repeatedKey = StoredFixture; // -1 twice, duplicates not allowed
  // Only the four key bytes are copied; the second record keeps its own 'a', 'b'.
  std::copy(StoredFixture.begin() + 10, StoredFixture.begin() + 14, repeatedKey.begin() + 16);
  for (const Case& k :
       {Case{"item size too small", tooSmall}, Case{"unknown key kind", unknownKind},
        Case{"count beyond the stream", countBeyondStream}, Case{"cut short", cut},
        Case{"keys out of order", outOfOrder}, Case{"a repeated key", repeatedKey}}) {
    MemoryStream in(k.bytes);
    EXPECT_EQ(in.readObject(), nullptr) << k.name;
    EXPECT_FALSE(in.ok()) << k.name;
  }
}

TEST_F(RecordCollectionTest, GrowthThatFailsSetsTheStatus) {
  RecordCollection* c = make(1, 4, IntegerKey);
  c->insert(record(c, {1, 0, 0, 0}));
  // Allocated while the budget still allows it, so the later insert() fails on growth and not for
  // want of a record.
  void* second = record(c, {2, 0, 0, 0});
  const size_t budget = heapBudget;
  heapBudget = 0; // every allocation that refuses the reserve now fails
  EXPECT_EQ(c->newRecord(), nullptr);
  c->insert(second);
  // The budget is global, so it goes back before anything else allocates.
  heapBudget = budget;
  EXPECT_EQ(c->status, Collection::CollectionOverflow);
  EXPECT_EQ(c->count, 1);
  EXPECT_EQ(c->limit, 1);
  // The failed insert left the record with the caller.
  c->freeRecord(second);

  c->status = 0;
  c->setLimit(30000);
  EXPECT_EQ(c->limit, Collection::MaxCollectionSize);
  // The limit cannot drop below the count, so asking for 0 with one record held gives 1.
  c->setLimit(0);
  EXPECT_EQ(c->limit, 1);
}

} // namespace
} // namespace qv::test
