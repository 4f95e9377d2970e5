// The block layout: byte 0 is always 0; from byte 1 the entries, newest first,
// each 0x00, id, length n (>= 1) and n characters. Entries are found by walking
// forward from byte 1, so ids and characters of any value are safe.
#include <quillview/dialogs/HistoryStore.h>

#include <quillview/app/Application.h>
#include <quillview/dialogs/InputLine.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace qv {

uint16_t historySize = 1024;
uint16_t historyUsed = 0;

namespace {

constexpr int EntryOverhead = 3;
constexpr uint16_t SmallestHistorySize = 260;

std::unique_ptr<uint8_t[]> block;
uint16_t blockSize = 0;

int entrySize(int offset) { return block[offset + 2] + EntryOverhead; }

// Offset of the entry after the one at `offset`, or historyUsed at the end.
int nextEntry(int offset) { return offset + entrySize(offset); }

void removeEntry(int offset) {
  const int size = entrySize(offset);
  std::memmove(&block[offset], &block[offset + size], historyUsed - offset - size);
  historyUsed = static_cast<uint16_t>(historyUsed - size);
}

void dropOldest() {
  int last = 1;
  for (int p = 1; p < historyUsed; p = nextEntry(p)) {
    last = p;
  }
  historyUsed = static_cast<uint16_t>(last);
}

bool entryEquals(int offset, std::string_view text) {
  const int n = block[offset + 2];
  return n == static_cast<int>(text.size()) &&
         std::memcmp(&block[offset + 3], text.data(), text.size()) == 0;
}

} // namespace

void startHistory() {
  historySize = std::max(historySize, SmallestHistorySize);
  block = std::make_unique<uint8_t[]>(historySize);
  blockSize = historySize;
  clearHistory();
}

void endHistory() {
  block.reset();
  blockSize = 0;
  historyUsed = 0;
}

void clearHistory() {
  if (!block) {
    return;
  }
  std::memset(block.get(), 0, blockSize);
  historyUsed = 1;
}

void historyAdd(uint8_t id, std::string_view text) {
  if (!block || text.empty()) {
    return;
  }
  text = wholeClustersPrefix(text, 255);
  const int n = static_cast<int>(text.size());
  for (int p = 1; p < historyUsed;) {
    if (block[p + 1] == id && entryEquals(p, text)) {
      removeEntry(p);
    } else {
      p = nextEntry(p);
    }
  }
  while (historyUsed + n + EntryOverhead >= blockSize && historyUsed > 1) {
    dropOldest();
  }
  if (historyUsed + n + EntryOverhead >= blockSize) {
    return;
  }
  std::memmove(&block[1 + n + EntryOverhead], &block[1], historyUsed - 1);
  block[1] = 0;
  block[2] = id;
  block[3] = static_cast<uint8_t>(n);
  std::memcpy(&block[4], text.data(), text.size());
  historyUsed = static_cast<uint16_t>(historyUsed + n + EntryOverhead);
}

uint16_t historyCount(uint8_t id) {
  uint16_t count = 0;
  if (block) {
    for (int p = 1; p < historyUsed; p = nextEntry(p)) {
      if (block[p + 1] == id) {
        ++count;
      }
    }
  }
  return count;
}

std::string historyText(uint8_t id, int index) {
  if (block && index >= 0) {
    for (int p = 1; p < historyUsed; p = nextEntry(p)) {
      if (block[p + 1] == id && index-- == 0) {
        return std::string(reinterpret_cast<const char*>(&block[p + 3]), block[p + 2]);
      }
    }
  }
  return {};
}

const uint8_t* historyBlock() { return block.get(); }

namespace {
// The application starts and ends the store with its other services; this layer
// sits above it, so it hands over its steps when it is linked in.
const bool historyStepsInstalled = [] {
  startHistoryStep = &startHistory;
  endHistoryStep = &endHistory;
  return true;
}();
} // namespace

} // namespace qv
