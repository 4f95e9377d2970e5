// A sorted collection of fixed-size records, each a block of `itemSize` bytes
// the collection owns, ordered by the key at the record's start: a
// length-prefixed text compared without regard to letter case, or a signed
// 32-bit little-endian integer. It never stops the program: its errors only
// set `status`. A key is never read beyond its record's `itemSize` bytes.
#pragma once

#include <quillview/objects/Collection.h>

#include <cstdint>

namespace qv {

constexpr uint8_t TextKey = 0;
constexpr uint8_t IntegerKey = 1;

class RecordCollection : public SortedCollection {
public:
  uint16_t itemSize = 0;
  uint8_t keyKind = TextKey;
  // The last error code of a collection operation, 0 when none.
  int16_t status = 0;

  RecordCollection(int16_t aLimit, int16_t aDelta, uint16_t anItemSize, uint8_t aKeyKind);

  // Text keys: both in capitals, then the string order of the collections; integer
  // keys: -1, 0 or 1 by signed comparison.
  int compare(const void* key1, const void* key2) override;
  // status := code; nothing else.
  void error(int16_t code, int16_t info) override;
  // Frees the record's itemSize bytes.
  void disposeItem(Item item) override;
  // A new record of itemSize bytes read from the stream.
  Item readItem(Stream& stream) override;
  // The record's itemSize bytes.
  void writeItem(Stream& stream, Item item) const override;
  // Raised to the count, capped at 16380; when the array cannot be had without
  // the safety pool, the current one is kept unchanged.
  void setLimit(int16_t newLimit) override;

  // itemSize, the sorted collection's form, keyKind.
  void store(Stream& stream) const override;
  // The same order; status := 0. A record size too small to hold a key, or an
  // unknown key kind, puts the stream into error.
  void load(Stream& stream) override;

  // A zero-filled record of itemSize bytes from an allocation that refuses to use
  // the safety pool; none when memory is short. Free it with `freeRecord` (or
  // hand it to the collection).
  void* newRecord() const;
  void freeRecord(void* record) const;

  // The registered load operation.
  static BaseObject* loadNew(Stream& stream);

private:
  RecordCollection() = default;
  int compareText(const uint8_t* a, const uint8_t* b) const;
};

// The integer key (or any 32-bit field) at the start of `bytes`.
int32_t readLittleInt32(const void* bytes);
void writeLittleInt32(void* bytes, int32_t value);

} // namespace qv
