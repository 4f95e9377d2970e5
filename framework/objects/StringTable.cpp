// String lists: building, storing, loading and lookup.
#include <quillview/objects/StringTable.h>

#include <quillview/objects/TypeIds.h>

namespace qv {

namespace {
constexpr size_t MaxStringsSize = 0xFFFF;
constexpr size_t MaxIndexCount = 0xFFFF;
} // namespace

bool StringTableWriter::put(uint16_t key, std::string_view text) {
  const size_t length = text.size() > 255 ? 255 : text.size();
  if (strings_.size() + 1 + length > MaxStringsSize) {
    return false;
  }
  // Keys 10, 11, 12 share one record; 20 then opens another. The sum is not cut to 16 bits, so
  // after key 65535 (sum 65536) key 0 opens a new record. The 0xFFFF bound keeps `count` from
  // wrapping to 0, which would mark the record as unused.
  const bool extends = current_.count != 0 && current_.count < 0xFFFF &&
                       static_cast<uint32_t>(current_.key) + current_.count == key;
  if (!extends) {
    if (current_.count != 0) {
      // The pushed record and the new current one must both fit in the index.
      if (index_.size() + 2 > MaxIndexCount) {
        return false;
      }
      index_.push_back(current_);
    }
    // The offset is taken before the text is appended. "ab" under 5, "c" under 6 and "xyz" under 9
    // give records {5, 2, 0} and {9, 1, 5}, since the first two strings take 3 + 2 bytes.
    current_ = StringIndexRecord{key, 0, static_cast<uint16_t>(strings_.size())};
  }
  ++current_.count;
  strings_.push_back(static_cast<uint8_t>(length));
  strings_.insert(strings_.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(length));
  return true;
}

void StringTableWriter::store(Stream& stream) const {
  stream.writeU16(static_cast<uint16_t>(strings_.size()));
  if (!strings_.empty()) {
    stream.write(strings_.data(), strings_.size());
  }
  // The run still being built is counted and written but not pushed, so storing changes nothing
  // and more strings may follow.
  const size_t records = index_.size() + (current_.count != 0 ? 1 : 0);
  stream.writeU16(static_cast<uint16_t>(records));
  auto writeRecord = [&stream](const StringIndexRecord& r) {
    stream.writeU16(r.key);
    stream.writeU16(r.count);
    stream.writeU16(r.offset);
  };
  for (const StringIndexRecord& r : index_) {
    writeRecord(r);
  }
  if (current_.count != 0) {
    writeRecord(current_);
  }
}

StringTable::StringTable(Stream& s) : stream(&s) {
  stringsSize = s.readU16();
  if (!s.checkCount(stringsSize, 1, MaxStringsSize)) {
    return;
  }
  basePos = s.position();
  s.seek(basePos + stringsSize);
  const uint16_t indexCount = s.readU16();
  // A record takes 6 bytes; the count is checked before the resize so that a damaged one cannot
  // ask for memory the stream could not fill.
  if (!s.checkCount(indexCount, 6, MaxIndexCount)) {
    return;
  }
  index.resize(indexCount);
  for (StringIndexRecord& r : index) {
    r.key = s.readU16();
    r.count = s.readU16();
    r.offset = s.readU16();
  }
  if (!s.ok()) {
    index.clear();
  }
}

std::string StringTable::get(uint16_t key) {
  if (stream == nullptr || !stream->ok()) {
    return {};
  }
  const StringIndexRecord* record = nullptr;
  for (const StringIndexRecord& r : index) {
    // The first matching record wins, so of a key put twice the earlier text is found.
    if (key >= r.key && static_cast<uint32_t>(key) < static_cast<uint32_t>(r.key) + r.count) {
      record = &r;
      break;
    }
  }
  if (record == nullptr) {
    return {};
  }
  Stream& s = *stream;
  const int32_t kept = s.position();
  // Walk over the strings in front of the wanted one, never past the string data.
  uint32_t at = record->offset;
  // With record {5, 2, 0} and key 6, one step reads the length 2 at offset 0 and moves to 3.
  // Running off the end leaves `at` beyond the data, which ends in the error below.
  for (uint32_t skip = key - record->key; skip > 0 && s.ok(); --skip) {
    if (at >= stringsSize) {
      break;
    }
    s.seek(basePos + static_cast<int32_t>(at));
    at += 1 + s.readU8();
  }
  std::string result;
  if (s.ok() && at < stringsSize) {
    s.seek(basePos + static_cast<int32_t>(at));
    const uint8_t length = s.readU8();
    // Equality passes: in 9 bytes of data a string of length 3 at offset 5 ends exactly at 9. Only
    // then does `readString`, which wants the length byte again, run from `at`.
    if (at + 1 + length <= stringsSize) {
      s.seek(basePos + static_cast<int32_t>(at));
      result = s.readString();
    } else {
      s.invalidData(length);
    }
  } else if (s.ok()) {
    s.invalidData(at);
  }
  if (s.ok()) {
    s.seek(kept);
  }
  // Looked at once more because the seek back may fail as well.
  return s.ok() ? result : std::string();
}

namespace {

BaseObject* loadStringTable(Stream& stream) { return new StringTable(stream); }

void storeStringTableWriter(const BaseObject& object, Stream& stream) {
  static_cast<const StringTableWriter&>(object).store(stream);
}

// The writer only stores and the table only loads, so they share their id.
StreamRegistration stringTableRegistrations[] = {
    {StringTableTypeId, &typeid(StringTableWriter), nullptr, &storeStringTableWriter},
    {StringTableTypeId, &typeid(StringTable), &loadStringTable, nullptr},
};

} // namespace

void registerStringTables() { registerTypes(stringTableRegistrations); }

} // namespace qv
