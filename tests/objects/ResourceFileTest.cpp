// Resource files: the block walk, the index, the exact header bytes, an ELF
// executable carrying a block, and damaged files.
#include "TestSupport.h"

#include <quillview/objects/Collection.h>
#include <quillview/objects/FileStream.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/ResourceFile.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace qv::test {

namespace {

class ResourceFileTest : public ::testing::Test {
protected:
  void SetUp() override { registerTestTypes(); }
  // Runs after the test body's locals are gone, so any object still counted here is one that a
  // test or the resource file failed to free.
  void TearDown() override {
    EXPECT_EQ(Leaf::live, 0);
    EXPECT_EQ(Box::live, 0);
  }
};

TEST_F(ResourceFileTest, WalksOverAnExecutableAndABlockToTheIndex) {
  const Bytes file = workedExample();
  ASSERT_EQ(file.size(), 120963u + 3558u);
  auto* rf = new ResourceFile(new MemoryStream(file));
  // basePos is counted from the start of the stream, while indexPos and the entries' positions are
  // counted from basePos. The index is therefore at 120963 + 3427 = 124390.
  EXPECT_EQ(rf->basePos, 120963);
  EXPECT_EQ(rf->indexPos, 3427);
  ASSERT_EQ(rf->count(), 6);
  struct Expected {
    const char* key;
    int32_t pos, size;
  };
  // Listed in key order, as the index keeps them. By position the records follow each other
  // without gaps, from 12, just behind the header, to 2970 + 457 = 3427, where the index starts.
  const Expected expected[] = {
      {"AboutDialog", 1139, 194},   {"ChDirDialog", 2970, 457}, {"ColorSelectDialog", 1333, 1637},
      {"FileOpenDialog", 639, 500}, {"MenuBar", 12, 524},       {"StatusLine", 536, 103}};
  for (int16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rf->keyAt(i), expected[i].key);
    EXPECT_EQ(rf->index.entryAt(i)->pos, expected[i].pos);
    EXPECT_EQ(rf->index.entryAt(i)->size, expected[i].size);
  }
  EXPECT_EQ(rf->get("menuBar"), nullptr) << "keys are case-sensitive";
  // A key that isn't found is no stream error, in contrast to the failed load below, which also
  // gives null but sets the status.
  EXPECT_EQ(rf->stream->status, StreamOk);
  // The record's type id is read at the entry's position: 40, which no test registers.
  EXPECT_EQ(rf->get("MenuBar"), nullptr);
  EXPECT_EQ(rf->stream->status, StreamUnregisteredId);
  EXPECT_EQ(rf->stream->errorInfo, 40);
  rf->destroy();
}

TEST_F(ResourceFileTest, ANewFileStaysEmptyUntilAPutAndThenHasTheExactLayout) {
  const std::string path = tempPath("new.rez");
  auto* rf = new ResourceFile(new FileStream(path, CreateFile));
  EXPECT_EQ(rf->basePos, 0);
  // The header takes 12 bytes, so in an empty block the index would come right behind it.
  EXPECT_EQ(rf->indexPos, 12);
  EXPECT_EQ(rf->count(), 0);
  rf->destroy();
  EXPECT_TRUE(readFile(path).empty());

  rf = new ResourceFile(new FileStream(path, OpenReadWrite));
  Leaf leaf(1, "ab"); // a 7-byte record
  rf->put(&leaf, "K");
  // No flush was called: destroy itself writes the index and the header.
  rf->destroy();
  // 1C is 28, the block's 36 bytes without the first 8. 13 is 19, the index position: 12 for the
  // header and 7 for the record. The index holds count 1, limit 8, delta 8, then the entry's
  // position 12, size 7 and key, and the duplicates flag.
  const Bytes expected = hex("46 42 50 52  1C 00 00 00  13 00 00 00"
                             "  31 75 01 00 02 61 62"
                             "  01 00 08 00 08 00  0C 00 00 00 07 00 00 00 01 4B  00");
  EXPECT_EQ(toHex(readFile(path)), toHex(expected));
}

TEST_F(ResourceFileTest, RecordsGoInPutOrderAndTheIndexInKeyOrder) {
  auto* stream = new MemoryStream();
  ResourceFile rf(stream);
  Leaf b(2, "B"), a(1, "A");
  rf.put(&b, "B");
  rf.put(&a, "A");
  ASSERT_EQ(rf.count(), 2);
  EXPECT_EQ(rf.keyAt(0), "A");
  // A leaf with one character takes 6 bytes: id 2, number 2, length 1, text 1. B was put first and
  // is at 12, so A is at 18 and the next record goes to 24.
  EXPECT_EQ(rf.index.entryAt(0)->pos, 18);
  EXPECT_EQ(rf.index.entryAt(1)->pos, 12);

  // The same key again: one entry, pointing at the newer record; the old bytes stay.
  Leaf newer(3, "C");
  rf.put(&newer, "B");
  EXPECT_EQ(rf.count(), 2);
  EXPECT_EQ(rf.index.entryAt(1)->pos, 24);
  rf.flush();
  // Byte 14 is the low byte of the number in the record at 12, behind the two bytes of its type
  // id.
  EXPECT_EQ(stream->bytes()[14], 2) << "the first B record is still in the block";
  BaseObject* got = rf.get("B");
  ASSERT_NE(dynamic_cast<Leaf*>(got), nullptr);
  EXPECT_EQ(static_cast<Leaf*>(got)->number, 3);
  // get builds a new object each time, and the caller has to destroy it.
  destroy(got);
}

TEST_F(ResourceFileTest, ObjectsComeBackFromAReopenedFile) {
  const std::string path = tempPath("round.rez");
  {
    // The inner scope ends the writing before the file is opened again: destroy writes out the
    // index, and the box on the stack goes with its leaf.
    auto* rf = new ResourceFile(new BufferedFileStream(path, CreateFile, 4096));
    Box box(new Leaf(5, "inside"));
    auto* names = new StringCollection(4, 4);
    names->insertString("one");
    names->insertString("two");
    rf->put(&box, "box");
    rf->put(names, "names");
    names->destroy();
    rf->destroy();
  }
  auto* rf = new ResourceFile(new BufferedFileStream(path, OpenForReading, 4096));
  BaseObject* box = rf->get("box");
  ASSERT_NE(dynamic_cast<Box*>(box), nullptr);
  auto* leaf = dynamic_cast<Leaf*>(static_cast<Box*>(box)->content);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->text, "inside");
  destroy(box);
  BaseObject* names = rf->get("names");
  ASSERT_NE(dynamic_cast<StringCollection*>(names), nullptr);
  EXPECT_EQ(static_cast<StringCollection*>(names)->stringAt(1), "two");
  destroy(names);
  // The lookup fails in the index alone, so the stream stays usable.
  EXPECT_EQ(rf->get("absent"), nullptr);
  EXPECT_EQ(rf->stream->status, StreamOk);
  rf->destroy();
}

TEST_F(ResourceFileTest, RemoveAndPackedSwitchDropDeadRecords) {
  auto* rf = new ResourceFile(new MemoryStream());
  Leaf first(1, "first"), second(2, "second"), replaced(3, "x");
  rf->put(&first, "a");
  rf->put(&second, "b");
  rf->put(&replaced, "a"); // the first record is now dead
  // Only the entry goes; removing a key that isn't there, as on the next line, changes nothing.
  rf->remove("b");
  rf->remove("nothing");
  ASSERT_EQ(rf->count(), 1);

  auto* packed = new MemoryStream();
  packed->write("pre", 3); // the new block starts where the new stream stands
  // Packing copies just the records the index still points to. The old stream is handed back to
  // the caller to destroy, while the new one now belongs to the resource file.
  Stream* old = rf->switchTo(packed, true);
  destroy(old);
  rf->flush();
  EXPECT_EQ(rf->basePos, 3);
  // The header and the one live record, a 6-byte leaf.
  EXPECT_EQ(rf->indexPos, 12 + 6);
  BaseObject* got = rf->get("a");
  ASSERT_NE(dynamic_cast<Leaf*>(got), nullptr);
  EXPECT_EQ(static_cast<Leaf*>(got)->number, 3);
  destroy(got);
  // The prefix 3, header 12, record 6, then the index: 6 for count, limit and delta, 10 for the
  // entry (position 4, size 4, key 2) and 1 for the flag, 38 in all.
  EXPECT_EQ(packed->bytes().size(), 3u + 12 + 6 + 6 + 10 + 1);
  rf->destroy();
}

TEST_F(ResourceFileTest, AnElfExecutableCarriesABlockBehindItsImage) {
  const std::string path = tempPath("exe-with-block");
  // The running test program serves as a real ELF file. It is copied because the block is appended
  // to it.
  std::filesystem::copy_file("/proc/self/exe", path);
  // Taken before the block is added, since afterwards the file is longer than the image.
  const auto imageSize = static_cast<int32_t>(std::filesystem::file_size(path));
  {
    FileStream probe(path, OpenForReading);
    EXPECT_EQ(elfImageLength(probe, 0), imageSize);
  }
  auto* rf = new ResourceFile(new FileStream(path, OpenReadWrite));
  EXPECT_EQ(rf->basePos, imageSize) << "no block yet: a new one goes behind the image";
  Leaf leaf(77, "appended");
  rf->put(&leaf, "Leaf");
  rf->destroy();

  rf = new ResourceFile(new BufferedFileStream(path, OpenForReading, 4096));
  // The walk skips the image by its computed length and finds the block at the same base where it
  // was written.
  EXPECT_EQ(rf->basePos, imageSize);
  BaseObject* got = rf->get("Leaf");
  ASSERT_NE(dynamic_cast<Leaf*>(got), nullptr);
  EXPECT_EQ(static_cast<Leaf*>(got)->text, "appended");
  destroy(got);
  rf->destroy();
}

// Writes `value` as `width` bytes at `at`, little- or big-endian.
void put(Bytes& bytes, size_t at, uint64_t value, size_t width, bool bigEndian) {
  for (size_t i = 0; i < width; ++i) {
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
    // Byte i is the i-th from the low end, so big-endian order fills the field from its back.
    // 0x1C0 in 4 bytes becomes 00 00 01 C0, or C0 01 00 00 in little-endian.
    bytes[bigEndian ? at + width - 1 - i : at + i] = byte;
  }
}

TEST_F(ResourceFileTest, AnElfImageEndsAtItsFurthestSectionSegmentOrTable) {
  // One segment (0x40..0x200), a section table at 0x80 of two entries: a section
  // that occupies no file bytes (far out) and one ending at 0x400, the image's end.
  struct Case {
    const char* name;
    bool wide, bigEndian;
  };
  for (const Case& c :
       {Case{"64-bit little-endian", true, false}, Case{"32-bit big-endian", false, true}}) {
    const bool w = c.wide, be = c.bigEndian;
    Bytes elf(0x400);
    elf[0] = 0x7F, elf[1] = 'E', elf[2] = 'L', elf[3] = 'F';
    // ELF's class byte is 2 for 64-bit and 1 for 32-bit; the byte after it is 1 for little-endian
    // and 2 for big-endian.
    elf[4] = w ? 2 : 1;
    elf[5] = be ? 2 : 1;
    // Offsets and sizes are 8 or 4 bytes wide by class. From tail on, the header has the same run
    // of 2-byte fields in both classes: header size, then entry size and count for the program
    // headers and for the section headers.
    const size_t word = w ? 8 : 4, tail = w ? 0x34 : 0x28;
    const size_t phentsize = w ? 56 : 32, shentsize = w ? 64 : 40;
    put(elf, w ? 0x20 : 0x1C, 0x40, word, be); // program header table
    put(elf, w ? 0x28 : 0x20, 0x80, word, be); // section header table
    put(elf, tail, w ? 64 : 52, 2, be);
    put(elf, tail + 2, phentsize, 2, be);
    put(elf, tail + 4, 1, 2, be);
    put(elf, tail + 6, shentsize, 2, be);
    put(elf, tail + 8, 2, 2, be);
    put(elf, 0x40 + (w ? 0x08 : 0x04), 0x40, word, be);  // segment offset
    put(elf, 0x40 + (w ? 0x20 : 0x10), 0x1C0, word, be); // segment file size
    const size_t s0 = 0x80, s1 = 0x80 + shentsize;
    // Type 8 is SHT_NOBITS, for sections such as .bss. Its offset and size would end at 0x20000,
    // so counting it would make the image look longer than the file.
    put(elf, s0 + 4, 8, 4, be); // no file bytes
    put(elf, s0 + (w ? 0x18 : 0x10), 0x10000, word, be);
    put(elf, s0 + (w ? 0x20 : 0x14), 0x10000, word, be);
    put(elf, s1 + 4, 1, 4, be);
    put(elf, s1 + (w ? 0x18 : 0x10), 0x100, word, be);
    // Ends at 0x100 + 0x300 = 0x400, behind the segment's end at 0x200 and the section table's at
    // 0x100 or 0xD0, so this section decides the length.
    put(elf, s1 + (w ? 0x20 : 0x14), 0x300, word, be);

    MemoryStream probe(elf);
    EXPECT_EQ(elfImageLength(probe, 0), 0x400) << c.name;
    // One byte less leaves 0x3FF, and the last section no longer fits.
    Bytes shorter(elf.begin(), elf.end() - 1);
    MemoryStream cut(shorter);
    EXPECT_EQ(elfImageLength(cut, 0), 0) << c.name << ": a section past the end is damage";

    // An empty block behind the image: a 12-byte header and a 7-byte index without entries. The
    // stored length 0B is 11, the 19 bytes less the first 8.
    auto* rf = new ResourceFile(new MemoryStream(elf + hex("46 42 50 52 0B 00 00 00 0C 00 00 00"
                                                           " 00 00 08 00 08 00 00")));
    EXPECT_EQ(rf->basePos, 0x400) << c.name;
    EXPECT_EQ(rf->stream->status, StreamOk) << c.name;
    rf->destroy();
  }
}

TEST_F(ResourceFileTest, AStoredIndexThatSaysItCannotGrowStillTakesNewKeys) {
  // A block with one record under "a" and an index of count 1, limit 1, delta 0.
  MemoryStream* stream = nullptr;
  {
    auto* rf = new ResourceFile(stream = new MemoryStream());
    Leaf leaf(1, "one");
    rf->put(&leaf, "a");
    // Allowed because one item is present; the limit cannot go below the count.
    rf->index.setLimit(1);
    rf->index.delta = 0;
    rf->flush();
    // The bytes must be copied before destroy, which takes the stream along with the resource
    // file. The copy then feeds a new stream.
    const Bytes stored = stream->bytes();
    rf->destroy();
    stream = new MemoryStream(stored);
  }
  auto* rf = new ResourceFile(stream);
  ASSERT_EQ(rf->count(), 1);
  ASSERT_EQ(rf->index.delta, 0);
  Leaf second(2, "two");
  // A collection with limit 1 and delta 0 would report an overflow at its second item and by
  // default end the program, so the index has to make room in spite of its stored delta.
  rf->put(&second, "b");
  EXPECT_EQ(rf->count(), 2);
  for (const char* key : {"a", "b"}) {
    auto* back = dynamic_cast<Leaf*>(rf->get(key));
    ASSERT_NE(back, nullptr) << key;
    EXPECT_EQ(back->number, key[0] == 'a' ? 1 : 2);
    destroy(back);
  }
  EXPECT_EQ(rf->stream->status, StreamOk);
  rf->destroy();
}

TEST_F(ResourceFileTest, FilesWithoutABlockOrWithADamagedOneGiveNothing) {
  struct Case {
    const char* name;
    Bytes bytes;
    int16_t status;
  };
  // Where no block is recognised the status stays ok, as such a file is simply one without
  // resources. Once a block header is accepted, a bad index sets an error: position 4 lies inside
  // the 12-byte header, 0x40 is past the 16 bytes present, and F0 claims 240 entries.
  const Case cases[] = {
      {"shorter than a header", hex("46 42 50 52 00 00 00"), StreamOk},
      {"unknown signature", hex("00 01 02 03 04 05 06 07 08"), StreamOk},
      {"image of no length", hex("4D 5A 00 00 00 00 00 00  46 42 50 52"), StreamOk},
      {"block beyond the file", hex("46 42 4F 56 FF FF FF 7F  00 00 00 00"), StreamOk},
      {"an ELF header alone", hex("7F 45 4C 46 02 01 01 00 00 00 00 00 00 00 00 00"), StreamOk},
      {"index position inside the header", hex("46 42 50 52 04 00 00 00 04 00 00 00"),
       StreamInvalidData},
      {"index beyond the end", hex("46 42 50 52 10 00 00 00 40 00 00 00 00 00 00 00"),
       StreamInvalidData},
      {"index of more entries than bytes",
       hex("46 42 50 52 0B 00 00 00 0C 00 00 00 F0 00 08 00 08 00 00 00"), StreamReadShort},
      {"entry cut short", hex("46 42 50 52 0B 00 00 00 0C 00 00 00 01 00 08 00 08 00 0C"),
       StreamReadShort},
  };
  for (const Case& c : cases) {
    auto* rf = new ResourceFile(new MemoryStream(c.bytes));
    EXPECT_EQ(rf->count(), 0) << c.name;
    EXPECT_EQ(rf->stream->status, c.status) << c.name;
    // A lookup must still be possible after a failed load, and gives null from the empty index.
    EXPECT_EQ(rf->get("x"), nullptr) << c.name;
    rf->destroy();
  }
}

} // namespace
} // namespace qv::test
