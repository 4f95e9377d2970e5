// String lists: the stored form written by the maker, read back as a table, and
// lookups that stay inside the string data of a damaged table.
#include "TestSupport.h"

#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/StringTable.h>

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Keys 1 and 2 in one record, key 10 in a second one.
const char* const StoredTable = "34 00  09 00  02 61 62  01 63  03 78 79 7A"
                                "  02 00  01 00 02 00 00 00  0A 00 01 00 05 00";

TEST(StringTableTest, TheMakerStoresConsecutiveKeysInOneRecord) {
  registerTestTypes();
  StringTableWriter writer;
  EXPECT_TRUE(writer.put(1, "ab"));
  EXPECT_TRUE(writer.put(2, "c"));
  EXPECT_TRUE(writer.put(10, "xyz"));
  MemoryStream s;
  s.writeObject(&writer);
  // After the id 34 00 come the data size 9 and the three strings of 3, 2 and 4 bytes. Two index
  // records follow, each a first key, a count and an offset: keys 1 and 2 from offset 0, then key
  // 10 from offset 5, behind "ab" and "c".
  EXPECT_EQ(toHex(s.bytes()), toHex(hex(StoredTable)));
}

TEST(StringTableTest, AStoredTableLoadsAsAListThatLooksUpByKey) {
  registerTestTypes();
  // The stored table is 27 bytes long; the extra EE shows that loading stops right behind it.
  MemoryStream s(hex(StoredTable) + hex("EE"));
  BaseObject* object = s.readObject();
  auto* table = dynamic_cast<StringTable*>(object);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(s.position(), 27) << "left after the index";
  // The string data starts behind the 2-byte id and the 2-byte size, and index offsets count from
  // here.
  EXPECT_EQ(table->basePos, 4);
  EXPECT_EQ(table->get(1), "ab");
  EXPECT_EQ(table->get(2), "c");
  EXPECT_EQ(table->get(10), "xyz");
  EXPECT_EQ(table->get(3), "");
  EXPECT_EQ(table->get(0), "");
  EXPECT_EQ(s.position(), 27) << "lookups keep the stream's position";
  EXPECT_EQ(s.status, StreamOk);
  destroy(object);
}

TEST(StringTableTest, DamagedOffsetsAndLengthsStayInsideTheStringData) {
  registerTestTypes();
  struct Case {
    const char* name;
    const char* bytes;
    uint16_t key;
    int16_t status;
  };
  // The first three tables have 3 bytes of string data. Offset 9 and length 9 both leave it, and
  // key 4 must skip three strings although the first fills it. The last case claims 255 index
  // records with 2 bytes left.
  const Case cases[] = {
      {"offset beyond the data", "34 00 03 00 02 61 62 01 00 01 00 01 00 09 00", 1,
       StreamInvalidData},
      {"length runs past the data", "34 00 03 00 09 61 62 01 00 01 00 01 00 00 00", 1,
       StreamInvalidData},
      {"skipping runs past the data", "34 00 03 00 02 61 62 01 00 01 00 05 00 00 00", 4,
       StreamInvalidData},
      {"more index records than bytes", "34 00 00 00 FF 00 01 00", 1, StreamReadShort},
  };
  for (const Case& c : cases) {
    MemoryStream s(hex(c.bytes));
    BaseObject* object = s.readObject();
    if (auto* table = dynamic_cast<StringTable*>(object)) {
      EXPECT_EQ(table->get(c.key), "") << c.name;
    }
    // Checked after both steps, so it does not matter whether loading or the lookup found the
    // damage.
    EXPECT_EQ(s.status, c.status) << c.name;
    destroy(object);
  }
}

} // namespace
} // namespace qv::test
