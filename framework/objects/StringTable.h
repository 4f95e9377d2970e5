// String lists: a keyed table of strings. `StringTableWriter` builds one in
// memory and stores it; `StringTable` is what a stored table loads back as
// (both go under one type id, the writer store-only, the table load-only).
// A loaded table keeps only its index in memory and reads each string from
// its stream when asked, never outside the string data it was given.
//
// Stored form: strings size (16), the strings (each a length byte and its
// characters), index count (16), index records (key, count, offset; 16 bits
// each). A record lists `count` strings with consecutive keys from `key`,
// stored one after the other from `offset` in the string data.
#pragma once

#include <quillview/devices/BaseObject.h>
#include <quillview/objects/Stream.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct StringIndexRecord {
  uint16_t key = 0;
  uint16_t count = 0;
  uint16_t offset = 0;
};

class StringTableWriter : public BaseObject {
public:
  StringTableWriter() = default;

  // Adds `text` (cut to 255 characters) under `key`. A key that follows the previous
  // one extends the current index record; any other key starts a new record.
  // Answers false, adding nothing, when the string data (65535 bytes) or the index
  // (65535 records) is full.
  bool put(uint16_t key, std::string_view text);

  // The stored form; the current record is included when its count is not 0.
  void store(Stream& stream) const;

  size_t stringsSize() const { return strings_.size(); }

private:
  std::vector<uint8_t> strings_;
  std::vector<StringIndexRecord> index_;
  StringIndexRecord current_;
};

class StringTable : public BaseObject {
public:
  Stream* stream = nullptr; // not owned: it belongs to whoever opened it
  int32_t basePos = 0;      // absolute position where the string data starts
  uint16_t stringsSize = 0; // bytes of string data
  std::vector<StringIndexRecord> index;

  // Loads a stored table; the stream is left positioned after the index. A table the
  // stream cannot hold puts the stream into error.
  explicit StringTable(Stream& s);

  // The string filed under `key`; empty when absent, when the stored data is damaged
  // (the stream is then in error) or when the stream is in error. The stream's
  // position is kept.
  std::string get(uint16_t key);
};

// Registers StringTableWriter (store only) and StringTable (load only) under id 52;
// later calls do nothing.
void registerStringTables();

} // namespace qv
