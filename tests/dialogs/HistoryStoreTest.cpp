// The shared history block: order, duplicates, separate lists, the full block.
#include <quillview/dialogs/HistoryStore.h>

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// Adds entries to a store shared by the whole program and checks what its counts, texts and raw
// bytes then show. Each fixture test gets a fresh 1024-byte block, because the size is a global
// that is set before the store starts. Lists are told apart by a numeric id, and index 0 is the
// newest entry. The last test lets an application start and end the store instead.
class HistoryStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    historySize = 1024;
    startHistory();
  }
  void TearDown() override {
    endHistory();
    // One test leaves the global size at 260, so it is put back here.
    historySize = 1024;
  }

  static std::vector<std::string> list(uint8_t id) {
    std::vector<std::string> texts;
    for (int i = 0; i < historyCount(id); ++i) {
      texts.push_back(historyText(id, i));
    }
    return texts;
  }
};

TEST_F(HistoryStoreTest, NewestFirstDuplicatesMovedUpEmptyIgnored) {
  historyAdd(100, "alpha");
  historyAdd(100, "beta");
  historyAdd(100, "");
  historyAdd(100, "gamma");
  historyAdd(100, "alpha");
  EXPECT_EQ(list(100), (std::vector<std::string>{"alpha", "gamma", "beta"}));
  // Three entries use indexes 0 to 2; 3 and -1 lie just outside and give an empty text.
  EXPECT_EQ(historyText(100, 3), "");
  EXPECT_EQ(historyText(100, -1), "");
}

TEST_F(HistoryStoreTest, ListsAreKeptApartAndComparedCaseSensitively) {
  historyAdd(100, "a.txt");
  historyAdd(101, "/tmp");
  historyAdd(101, "a.txt");
  historyAdd(100, "A.TXT");
  EXPECT_EQ(list(100), (std::vector<std::string>{"A.TXT", "a.txt"}));
  EXPECT_EQ(list(101), (std::vector<std::string>{"a.txt", "/tmp"}));
  EXPECT_EQ(historyCount(7), 0);
}

TEST_F(HistoryStoreTest, BlockLayoutIsPackedNewestFirst) {
  historyAdd(100, "ab");
  historyAdd(101, "c");
  // One leading zero, then for each entry a zero, its id, its length and its characters: 1 + 4 + 5
  // = 10 bytes.
  const std::vector<uint8_t> expected = {0x00, 0x00, 101, 1, 'c', 0x00, 100, 2, 'a', 'b'};
  ASSERT_EQ(historyUsed, expected.size());
  EXPECT_EQ(std::vector<uint8_t>(historyBlock(), historyBlock() + historyUsed), expected);
}

TEST_F(HistoryStoreTest, FullBlockDropsTheOldestEntriesOfAnyList) {
  // Entries of 10 characters take 13 bytes: 78 fill 1 + 1014 bytes; the next must drop one.
  for (int i = 0; i < 78; ++i) {
    historyAdd(i % 2 == 0 ? 100 : 101, "entry-" + std::to_string(1000 + i));
  }
  EXPECT_EQ(historyUsed, 1 + 78 * 13);
  // 1015 + 13 = 1028 would exceed 1024, so the oldest entry goes, though it belongs to another id.
  historyAdd(102, "0123456789");
  EXPECT_EQ(historyUsed, 1 + 78 * 13);
  EXPECT_EQ(historyCount(100), 38); // its oldest, "entry-1000", is gone
  EXPECT_EQ(historyText(100, 37), "entry-1002");
  EXPECT_EQ(historyCount(101), 39);
  EXPECT_EQ(historyText(102, 0), "0123456789");
  EXPECT_LT(historyUsed, historySize);
}

TEST_F(HistoryStoreTest, TooSmallSizeIsRaisedSoTheLongestEntryFits) {
  endHistory();
  historySize = 100;
  startHistory();
  // 1 leading byte + 3 + 255 characters = 259, and use must stay below the size.
  EXPECT_EQ(historySize, 260);
  const std::string longest(300, 'x');
  historyAdd(1, "short");
  historyAdd(1, longest);
  EXPECT_EQ(list(1), std::vector<std::string>{longest.substr(0, 255)});
  EXPECT_EQ(historyUsed, 259);
}

TEST_F(HistoryStoreTest, ClearAndEndLeaveAnEmptyStore) {
  historyAdd(5, "x");
  clearHistory();
  EXPECT_EQ(historyUsed, 1);
  EXPECT_EQ(historyCount(5), 0);
  endHistory();
  // With the store ended, an add is ignored.
  historyAdd(5, "y");
  EXPECT_EQ(historyCount(5), 0);
  EXPECT_EQ(historyText(5, 0), "");
}

TEST(HistoryServiceTest, TheApplicationStartsAndEndsTheStore) {
  // Ends any running store, so the count of 1 below comes from the application's own start.
  endHistory();
  test::DeviceSession session(80, 25, test::DeviceSession::Start::LayerOnly);
  auto* app = makeApplication<Application>();
  EXPECT_EQ(historyUsed, 1);
  historyAdd(1, "kept while the application runs");
  EXPECT_EQ(historyCount(1), 1);
  app->destroy();
  EXPECT_EQ(historyUsed, 0);
  EXPECT_EQ(historyCount(1), 0);
}

} // namespace
} // namespace qv::test
