// Damaged resource files, made by many seeded mutations of valid ones: each load
// ends in a clean error or valid objects, never a crash, an out-of-bounds access
// (the sanitizer build checks) or a leak (the live counts and LeakSanitizer).
#include "TestSupport.h"

#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/objects/StringTable.h>

#include <gtest/gtest.h>

#include <random>

namespace qv::test {

namespace {

Bytes validResourceFile() {
  registerTestTypes();
  auto* stream = new MemoryStream();
  auto* rf = new ResourceFile(stream);
  Leaf leaf(1, "leaf");
  Box boxes(new Box(new Leaf(2, "deep")));
  auto* names = new StringCollection(2, 4);
  for (const char* n : {"alpha", "beta", "gamma", ""}) {
    names->insertString(n);
  }
  auto* items = new Collection(3, 2);
  items->insert(static_cast<BaseObject*>(new Leaf(3, "x")));
  items->insert(nullptr);
  items->insert(static_cast<BaseObject*>(new Box(nullptr)));
  StringTableWriter strings;
  strings.put(1, "one");
  strings.put(2, "two");
  strings.put(10, "ten");
  rf->put(&leaf, "Leaf");
  rf->put(&boxes, "Boxes");
  rf->put(names, "Names");
  rf->put(items, "Items");
  rf->put(&strings, "Strings");
  names->destroy();
  items->destroy();
  rf->flush();
  Bytes bytes = stream->bytes();
  rf->destroy();
  return bytes;
}

// Loads everything a file offers; answers whether the stream stayed ok.
bool loadAll(const Bytes& bytes) {
  auto* rf = new ResourceFile(new MemoryStream(bytes));
  for (int16_t i = 0; i < rf->count(); ++i) {
    BaseObject* object = rf->get(rf->keyAt(i));
    if (auto* table = dynamic_cast<StringTable*>(object)) {
      for (const uint16_t key : std::initializer_list<uint16_t>{0, 1, 2, 3, 10, 0xFFFF}) {
        (void)table->get(key);
      }
    }
    destroy(object);
  }
  const bool ok = rf->stream->ok();
  rf->destroy();
  return ok;
}

Bytes mutate(const Bytes& original, std::mt19937& random) {
  Bytes bytes = original;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  switch (pick(4)) {
  case 0: // a few bit flips
    for (size_t flips = 1 + pick(4); flips > 0; --flips) {
      bytes[pick(bytes.size())] ^= static_cast<uint8_t>(1u << pick(8));
    }
    break;
  case 1: // truncation
    bytes.resize(pick(bytes.size()));
    break;
  case 2: { // a 16- or 32-bit field set to an extreme value
    static const uint32_t extremes[] = {0,      1,      0x7F,       0xFF,       0x7FFF,
                                        0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const uint32_t value = extremes[pick(std::size(extremes))];
    const size_t width = pick(2) == 0 ? 2 : 4;
    const size_t at = pick(bytes.size() - width);
    for (size_t i = 0; i < width; ++i) {
      bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    break;
  }
  default: { // a run of random bytes
    const size_t at = pick(bytes.size());
    for (size_t i = at; i < bytes.size() && i < at + 1 + pick(16); ++i) {
      bytes[i] = static_cast<uint8_t>(random());
    }
    break;
  }
  }
  return bytes;
}

TEST(MutationTest, DamagedResourceFilesFailCleanly) {
  const Bytes valid = validResourceFile();
  ASSERT_TRUE(loadAll(valid));
  ASSERT_EQ(Leaf::live, 0);
  int clean = 0;
  int failed = 0;
  for (uint32_t seed = 1; seed <= 4000; ++seed) {
    std::mt19937 random(seed);
    const Bytes damaged = mutate(valid, random);
    (loadAll(damaged) ? clean : failed)++;
    ASSERT_EQ(Leaf::live, 0) << "seed " << seed;
    ASSERT_EQ(Box::live, 0) << "seed " << seed;
  }
  // Both outcomes occur: mutations in dead corners load, the rest are caught.
  EXPECT_GT(clean, 0);
  EXPECT_GT(failed, 0);
}

} // namespace
} // namespace qv::test
