#include "RecordCollection.h"

#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/host/RunError.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace qv {

int32_t readLittleInt32(const void* bytes) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits |= static_cast<uint32_t>(b[i]) << (8 * i);
  }
  return static_cast<int32_t>(bits);
}

void writeLittleInt32(void* bytes, int32_t value) {
  auto* b = static_cast<uint8_t*>(bytes);
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
}

RecordCollection::RecordCollection(int16_t aLimit, int16_t aDelta, uint16_t anItemSize,
                                   uint8_t aKeyKind)
    : SortedCollection(0, aDelta), itemSize(anItemSize), keyKind(aKeyKind) {
  // The base constructor cannot reach this class's setLimit; take the array here.
  setLimit(aLimit);
}

int RecordCollection::compareText(const uint8_t* a, const uint8_t* b) const {
  const size_t room = itemSize > 0 ? itemSize - 1u : 0u;
  auto capitals = [room](const uint8_t* key) {
    std::string s(reinterpret_cast<const char*>(key + 1), std::min<size_t>(key[0], room));
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return s;
  };
  return StringCollection::compareStrings(capitals(a), capitals(b));
}

int RecordCollection::compare(const void* key1, const void* key2) {
  if (keyKind == IntegerKey) {
    const int32_t a = readLittleInt32(key1);
    const int32_t b = readLittleInt32(key2);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  return compareText(static_cast<const uint8_t*>(key1), static_cast<const uint8_t*>(key2));
}

void RecordCollection::error(int16_t code, int16_t /*info*/) { status = code; }

void* RecordCollection::newRecord() const {
  void* record = allocateOrNone(itemSize);
  if (record != nullptr) {
    std::memset(record, 0, itemSize);
  }
  return record;
}

void RecordCollection::freeRecord(void* record) const { freeMemory(record, itemSize); }

void RecordCollection::disposeItem(Item item) { freeRecord(item); }

Collection::Item RecordCollection::readItem(Stream& stream) {
  void* record = heapModel().allocate(itemSize);
  if (record == nullptr) {
    runError(HeapOverflowError);
  }
  stream.read(record, itemSize);
  return record;
}

void RecordCollection::writeItem(Stream& stream, Item item) const { stream.write(item, itemSize); }

void RecordCollection::setLimit(int16_t newLimit) {
  newLimit = std::clamp<int16_t>(newLimit, count, MaxCollectionSize);
  if (newLimit == limit) {
    return;
  }
  if (newLimit > limit) {
    // The array itself comes from the ordinary heap; this asks first whether that
    // much can be had without touching the reserve.
    void* room = allocateOrNone(static_cast<size_t>(newLimit) * sizeof(Item));
    if (room == nullptr) {
      return;
    }
    freeMemory(room, static_cast<size_t>(newLimit) * sizeof(Item));
  }
  SortedCollection::setLimit(newLimit);
}

void RecordCollection::store(Stream& stream) const {
  stream.writeU16(itemSize);
  SortedCollection::store(stream);
  stream.writeU8(keyKind);
}

void RecordCollection::load(Stream& stream) {
  itemSize = stream.readU16();
  // Each record takes itemSize bytes of the stream; a count the stream cannot hold
  // is refused before anything is allocated for it.
  const int32_t start = stream.position();
  const int16_t storedCount = stream.readI16();
  stream.seek(start);
  if (!stream.ok() ||
      !stream.checkCount(storedCount, std::max<int64_t>(itemSize, 1), MaxCollectionSize)) {
    return;
  }
  SortedCollection::load(stream);
  keyKind = stream.readU8();
  status = 0;
  const uint16_t keyBytes = keyKind == IntegerKey ? 4 : 1;
  if (stream.ok() && (keyKind > IntegerKey || itemSize < keyBytes)) {
    stream.invalidData(keyKind > IntegerKey ? keyKind : itemSize);
    return;
  }
  // Searching relies on the key order, and a save would lose a record whose key
  // another one already holds: records out of order, or repeated where
  // duplicates are not allowed, are damage.
  for (int16_t i = 1; stream.ok() && i < count; ++i) {
    const int order = compare(itemKey(itemAt(static_cast<int16_t>(i - 1))), itemKey(itemAt(i)));
    if (order > 0 || (order == 0 && !duplicates)) {
      stream.invalidData(i);
    }
  }
}

BaseObject* RecordCollection::loadNew(Stream& stream) {
  auto* collection = new RecordCollection();
  collection->load(stream);
  return collection;
}

} // namespace qv
