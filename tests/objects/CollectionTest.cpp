// Collections: growth, index errors, sorted insertion and search, the string
// order, and the stored forms against hand-written bytes.
#include "TestSupport.h"

#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>

#include <gtest/gtest.h>

#include <malloc.h>
#include <vector>

namespace qv::test {

namespace {

// A collection whose errors are recorded instead of ending the program.
template <class Base> class Recording : public Base {
public:
  using Base::Base;
  // Each pair is (code, info) in the order reported. The override returns, so the collection's own
  // code runs on after an error and the tests can check what state it leaves.
  std::vector<std::pair<int16_t, int16_t>> errors;
  void error(int16_t code, int16_t info) override { errors.emplace_back(code, info); }
};

// Items with a key and a tag, to see where equal keys go.
struct Tagged {
  int key;
  char tag;
};

class TaggedCollection : public SortedCollection {
public:
  using SortedCollection::SortedCollection;
  // Only the key counts, so two items with different tags compare as equal. The subtraction cannot
  // overflow for the small keys used here.
  int compare(const void* a, const void* b) override {
    return static_cast<const Tagged*>(a)->key - static_cast<const Tagged*>(b)->key;
  }
  void disposeItem(Item) override {} // the test owns its items
};

// Goes through stringAt, not itemAt, so an item that is null reads as an empty string.
std::vector<std::string> textsOf(StringCollection& c) {
  std::vector<std::string> out;
  for (int16_t i = 0; i < c.count; ++i) {
    out.emplace_back(c.stringAt(i));
  }
  return out;
}

class CollectionTest : public ::testing::Test {
protected:
  // Loading finds a type by the id in the stored record, so the types must be registered before a
  // stream is read.
  void SetUp() override { registerTestTypes(); }
};

TEST_F(CollectionTest, GrowsByDeltaAndOverflowsWhenItCannot) {
  auto* c = new Recording<Collection>(5, 3);
  std::vector<int16_t> limits;
  for (int i = 0; i < 9; ++i) {
    c->insert(new Leaf(static_cast<uint16_t>(i), ""));
    // The limit is noted after each insertion: 5 holds the first five items, the sixth raises it
    // to 5 + 3 = 8, and the ninth to 11.
    limits.push_back(c->limit);
  }
  EXPECT_EQ(limits, (std::vector<int16_t>{5, 5, 5, 5, 5, 8, 8, 8, 11}));
  EXPECT_TRUE(c->errors.empty());
  c->destroy();
  EXPECT_EQ(Leaf::live, 0) << "destroy frees the items";

  // With limit 0 and delta 0 there is no room and no way to grow, so the insertion reports an
  // overflow and count stays 0.
  Recording<Collection> none(0, 0);
  Leaf leaf(1, "");
  none.insert(&leaf);
  EXPECT_EQ(none.count, 0);
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_EQ(none.errors[0], std::make_pair(Collection::CollectionOverflow, int16_t{0}));
}

TEST_F(CollectionTest, SetLimitStaysWithinCountAndTheCeiling) {
  Collection c(10, 0);
  Leaf leaf(1, "");
  for (int i = 0; i < 5; ++i) {
    c.insert(&leaf);
  }
  // A limit below count would cut off items, so 3 is raised to the count of 5. At the other end,
  // 20000 is lowered to 16380.
  c.setLimit(3);
  EXPECT_EQ(c.limit, 5);
  c.setLimit(20000);
  EXPECT_EQ(c.limit, 16380);
  EXPECT_EQ(c.itemAt(4), &leaf);
  // The one stack object sits in all five slots, so the collection must let go of it without
  // freeing it.
  c.removeAll();
}

TEST_F(CollectionTest, IndexesOutsideTheRangeAreErrors) {
  Recording<Collection> c(4, 4);
  Leaf a(1, ""), b(2, ""), x(3, "");
  c.insertAt(0, &a);
  c.insertAt(1, &b); // at count: appends
  // Inserting at 0 shifts the others up: the order is now x, a, b.
  c.insertAt(0, &x);
  EXPECT_EQ(c.itemAt(0), &x);
  EXPECT_EQ(c.itemAt(2), &b);
  // With count 3 the highest valid position is 3, so 4 is refused and nothing is added. That is
  // why reading index 3 on the next line fails as well.
  c.insertAt(4, &x); // count + 1
  EXPECT_EQ(c.itemAt(3), nullptr);
  Leaf absent(9, "");
  // An item that isn't there has index -1, and that index is what the error reports.
  c.remove(&absent);
  EXPECT_EQ(c.errors,
            (std::vector<std::pair<int16_t, int16_t>>{{Collection::CollectionIndexError, 4},
                                                      {Collection::CollectionIndexError, 3},
                                                      {Collection::CollectionIndexError, -1}}));
  // Drops x, so b moves from index 2 to 1.
  c.removeAt(0);
  EXPECT_EQ(c.indexOf(&b), 1);
  c.removeAll();
}

TEST_F(CollectionTest, DefaultErrorsEndTheProgram) {
  // EXPECT_EXIT runs the block in a child process, so the exit ends only the child. An index error
  // exits with 213, an overflow with 214.
  EXPECT_EXIT(
      {
        Collection c(1, 0);
        c.itemAt(1);
      },
      ::testing::ExitedWithCode(213), "Runtime error 213");
  EXPECT_EXIT(
      {
        Collection c(0, 0);
        c.insert(nullptr);
      },
      ::testing::ExitedWithCode(214), "Runtime error 214");
}

TEST_F(CollectionTest, ForEachAndFirstThatWalkInIndexOrder) {
  Collection c(4, 4);
  Leaf a(1, ""), b(2, ""), d(3, "");
  c.insert(&a);
  c.insert(&b);
  c.insert(&d);
  std::vector<uint16_t> seen;
  c.forEach([&](Collection::Item item) { seen.push_back(static_cast<Leaf*>(item)->number); });
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 3}));
  // Accepts every number but 1, so both 2 and 3 match and the searches from the front and from the
  // back give different items.
  auto even = [](Collection::Item item) { return static_cast<Leaf*>(item)->number != 1; };
  EXPECT_EQ(c.firstThat(even), &b);
  EXPECT_EQ(c.lastThat(even), &d);
  c.removeAll();
}

TEST_F(CollectionTest, SortedInsertKeepsOrderAndRefusesDuplicates) {
  StringCollection c(4, 4);
  EXPECT_TRUE(c.insertString("b"));
  EXPECT_TRUE(c.insertString("a"));
  // Made by hand to keep the pointer: a refused item is not freed by insert, and the test needs it
  // again below.
  Collection::Item secondB = StringCollection::makeItem("b");
  c.insert(secondB);
  EXPECT_EQ(textsOf(c), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.indexOf(secondB), 1) << "without duplicates the equal key is the answer";
  c.disposeItem(secondB); // not inserted: still ours
  int16_t at = -1;
  // "ab" sorts between "a" and "b", so the failed search still sets the position where it would
  // go, 1. The temporary string lives until the call has returned.
  EXPECT_FALSE(c.search(std::make_unique<std::string>("ab").get(), at));
  EXPECT_EQ(at, 1);
  c.freeAll();
}

TEST_F(CollectionTest, EqualKeysGoInFrontWithDuplicates) {
  TaggedCollection c(4, 4);
  c.duplicates = true;
  Tagged one{1, 'a'}, x{5, 'x'}, y{5, 'y'}, z{5, 'z'}, nine{9, 'b'};
  // The equal keys arrive as x, y, z and each goes before those already there, which gives z, y, x
  // between the keys 1 and 9.
  for (Tagged* t : {&nine, &x, &one, &y, &z}) {
    c.insert(t);
  }
  std::string order;
  c.forEach([&](Collection::Item item) { order += static_cast<Tagged*>(item)->tag; });
  EXPECT_EQ(order, "azyxb");
  EXPECT_EQ(c.indexOf(&x), 3) << "with duplicates the very reference is found";
  // Has the key 5 but was never inserted. With duplicates on, an equal key is not enough for
  // indexOf.
  Tagged stranger{5, 's'};
  EXPECT_EQ(c.indexOf(&stranger), -1);
}

TEST_F(CollectionTest, StringOrderIsByUnsignedBytesThenLength) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // A prefix sorts before the longer string, as "ab" before "abc". 0xE9 must sort after "e"
  // (0x65), which fails if bytes are compared as signed chars.
  const Case cases[] = {{"ab", "abc", -1}, {"b", "abc", 1},      {"\xE9", "e", 1},
                        {"", "", 0},       {"Menu", "menu", -1}, {"same", "same", 0}};
  StringCollection c(0, 0);
  for (const Case& k : cases) {
    std::string a = k.a, b = k.b;
    // An empty first string is passed as null, so a null item has to compare equal to an empty
    // string. Only the sign of the result matters, not its size.
    const int result = c.compare(a.empty() ? nullptr : &a, &b);
    EXPECT_EQ((result > 0) - (result < 0), k.sign) << k.a << " / " << k.b;
  }
}

TEST_F(CollectionTest, StringCollectionStoredForm) {
  auto* c = new StringCollection(0, 8);
  c->insertString("bc");
  c->insertString("a");
  MemoryStream s;
  s.writeObject(c);
  c->destroy();
  // Type id, count 2, limit 8 (grown from 0 by one delta), delta 8, then each string behind its
  // length byte in sorted order, and last the duplicates flag.
  const Bytes expected = hex("33 00  02 00 08 00 08 00  01 61  02 62 63  00");
  EXPECT_EQ(toHex(s.bytes()), toHex(expected));

  MemoryStream empty;
  auto* e = new StringCollection(3, 2);
  empty.writeObject(e);
  e->destroy();
  EXPECT_EQ(toHex(empty.bytes()), toHex(hex("33 00  00 00 03 00 02 00  00")));
}

TEST_F(CollectionTest, LoadsFromStoredBytes) {
  // A StringCollection whose stored limit (1) is below its count (3), with an
  // empty string (none) and duplicates on.
  MemoryStream s(hex("33 00  03 00 01 00 04 00  01 61 00 02 7A 7A  01"));
  BaseObject* loaded = s.readObject();
  auto* c = dynamic_cast<StringCollection*>(loaded);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->count, 3);
  // The limit is raised to the count so that all loaded items fit.
  EXPECT_EQ(c->limit, 3);
  EXPECT_EQ(c->delta, 4);
  EXPECT_TRUE(c->duplicates);
  EXPECT_EQ(c->itemAt(1), nullptr);
  // The empty string would sort first, so this order shows that loading keeps the stored order and
  // does not sort again.
  EXPECT_EQ(textsOf(*c), (std::vector<std::string>{"a", "", "zz"}));
  destroy(loaded);

  // A plain Collection of object records, one of them none.
  MemoryStream p(hex("32 00  02 00 02 00 00 00  31 75 2A 00 01 71  00 00"));
  loaded = p.readObject();
  auto* items = dynamic_cast<Collection*>(loaded);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->count, 2);
  EXPECT_EQ(static_cast<Leaf*>(items->itemAt(0))->number, 42);
  EXPECT_EQ(static_cast<Leaf*>(items->itemAt(0))->text, "q");
  EXPECT_EQ(items->itemAt(1), nullptr);
  destroy(loaded);
  EXPECT_EQ(Leaf::live, 0);
}

TEST_F(CollectionTest, AStoredLimitIsKeptButOnlyTheItemsAreAllocatedUntilAnInsert) {
  // 2000 records of 8 bytes, each an empty collection claiming the largest array:
  // held at once they would take 2000 x 16380 slots.
  Bytes bytes = hex("32 00  D0 07 D0 07 00 00");
  for (int i = 0; i < 2000; ++i) {
    bytes = bytes + hex("32 00  00 00 FC 3F 08 00");
  }
  // Large blocks are mapped separately by malloc and counted in hblkhd, not uordblks, so both are
  // needed to notice big arrays.
  const auto heapInUse = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  const size_t before = heapInUse();
  MemoryStream s(bytes);
  auto* outer = dynamic_cast<Collection*>(s.readObject());
  ASSERT_NE(outer, nullptr);
  // With 8-byte pointers the full arrays would take about 262 MB, far above this bound of 16 MiB.
  // The stream's own copy of the 16008 bytes is counted too, but is negligible.
  EXPECT_LT(heapInUse() - before, size_t{16} << 20);
  auto* inner = static_cast<Collection*>(outer->itemAt(1999));
  EXPECT_EQ(inner->limit, 16380);

  // The stored form comes back unchanged, and the first insertion takes the array.
  MemoryStream again;
  again.writeObject(outer);
  EXPECT_EQ(again.bytes(), bytes);
  for (int i = 0; i < 3; ++i) {
    inner->insert(new Leaf(static_cast<uint16_t>(i), "x"));
  }
  EXPECT_EQ(inner->count, 3);
  EXPECT_EQ(inner->limit, 16380);
  EXPECT_EQ(static_cast<Leaf*>(inner->itemAt(2))->number, 2);
  // Frees the inner collections with their items, including the three leaves just added.
  destroy(outer);
  EXPECT_EQ(Leaf::live, 0);
}

TEST_F(CollectionTest, DamagedCountsLoadNothing) {
  struct Case {
    const char* name;
    const char* bytes;
    int16_t status;
  };
  // FD 3F is 16381, one above the ceiling, and FF FF is -1. E8 03 claims 1000 strings where two
  // follow, and the last leaf claims five characters but has one.
  const Case cases[] = {
      {"count above the ceiling", "33 00  FD 3F 00 00 00 00", StreamInvalidData},
      {"negative count", "33 00  FF FF 00 00 00 00  01 61", StreamInvalidData},
      {"more items than bytes", "33 00  E8 03 00 00 00 00  01 61 01 62", StreamReadShort},
      {"item cut short", "32 00  01 00 01 00 00 00  31 75 2A 00 05 71", StreamReadShort},
  };
  for (const Case& c : cases) {
    MemoryStream s(hex(c.bytes));
    EXPECT_EQ(s.readObject(), nullptr) << c.name;
    EXPECT_EQ(s.status, c.status) << c.name;
  }
  // Whatever was built before the damage was met must have been freed again.
  EXPECT_EQ(Leaf::live, 0);
}

} // namespace
} // namespace qv::test
