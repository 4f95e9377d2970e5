// File entries and their collection. Sorting happens once per listing
// (std::sort of the records, then one pass for repeated names); single inserts
// use a binary search. Loading trusts no stored count: it is checked against
// the stream.
#include <quillview/stddialogs/FileEntry.h>

#include <algorithm>
#include <cctype>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {

int foldCase(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int compareFolded(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int d =
        foldCase(static_cast<unsigned char>(a[i])) - foldCase(static_cast<unsigned char>(b[i]));
    if (d != 0) {
      return d;
    }
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareBytes(std::string_view a, std::string_view b) {
  const int d = a.compare(b);
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// The stored form keeps the size in 32 bits, like the record it stands for.
uint32_t storedSize(int64_t size) {
  return size < 0 ? 0 : size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

} // namespace

std::string typedTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t length = text::decodeUtf8(text, i, cp);
    if (length == 0) {
      text::appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(text[i])));
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string_view cutAtCharacter(std::string_view s, size_t limit) {
  size_t end = 0;
  while (end < s.size()) {
    const size_t next = text::nextBoundary(s, end);
    if (next > limit || next <= end) {
      break;
    }
    end = next;
  }
  return s.substr(0, end);
}

std::string sortKeyOf(std::string_view name) {
  std::string key = text::foldCase(name);
  for (char& c : key) {
    c = static_cast<char>(foldCase(static_cast<unsigned char>(c)));
  }
  return key;
}

FileEntry makeFileEntry(std::string_view name, uint8_t attribute, uint16_t date, uint16_t time,
                        int64_t size) {
  FileEntry e;
  e.attribute = attribute;
  e.dateTime = (static_cast<uint32_t>(date) << 16) | time;
  e.size = size;
  e.name.assign(name);
  return e;
}

int compareFileEntries(const FileEntry& a, const FileEntry& b) {
  if (a.name == b.name) {
    return 0;
  }
  const bool aUp = a.name == "..";
  const bool bUp = b.name == "..";
  if (aUp != bUp) {
    return aUp ? 1 : -1;
  }
  if (a.isDirectory() != b.isDirectory()) {
    return a.isDirectory() ? 1 : -1;
  }
  if (const int d = compareBytes(sortKeyOf(a.name), sortKeyOf(b.name)); d != 0) {
    return d;
  }
  return compareBytes(a.name, b.name);
}

namespace {

constexpr uint8_t DetailsKnown = 0x01;
constexpr uint8_t NotAscii = 0x02; // the sort key is not just the name in upper case
constexpr int OrderShift = 2;      // 0 a file, 1 a directory, 2 ".."
// The most entries a stored form holds: its count is a 16-bit field.
constexpr int MaxStoredEntries = 0x7FFF;

uint8_t orderOf(std::string_view name, uint8_t attribute) {
  return name == ".." ? 2 : (attribute & 0x10) != 0 ? 1 : 0;
}

bool isAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes `from` to `from` + 7 of a sort key as one number that orders as the
// bytes do (keys hold no NUL, so the padding sorts a shorter key first). An
// ASCII name is its own key once upper-cased.
uint64_t keyWord(std::string_view key, size_t from, bool ascii) {
  uint64_t word = 0;
  for (size_t i = from; i < from + 8; ++i) {
    int c = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
    if (ascii) {
      c = foldCase(static_cast<unsigned char>(c));
    }
    word = (word << 8) | static_cast<uint64_t>(c);
  }
  return word;
}

// The rest of two keys whose first 16 bytes agree: equal words mean equal
// lengths below 16, so both tails start at 16 or are empty.
std::string_view tailOf(std::string_view key) {
  return key.substr(std::min<size_t>(key.size(), 16));
}

} // namespace

struct FileEntryCollection::Key {
  uint8_t order;
  bool ascii;
  uint64_t prefix[2];
  std::string_view name;
};

// The list order as a strict order over all fields, so that sorting and
// searching never meet two keys that are equal one way and ordered another.
int FileEntryCollection::compareKeys(const Key& a, const Key& b, bool bytesCount) {
  if (a.order != b.order) {
    return a.order < b.order ? -1 : 1;
  }
  for (int w = 0; w < 2; ++w) {
    if (a.prefix[w] != b.prefix[w]) {
      return a.prefix[w] < b.prefix[w] ? -1 : 1;
    }
  }
  // Names that share a long start (IMG_2024...) meet here often: ASCII ones
  // compare without making their keys.
  const int d = a.ascii && b.ascii
                    ? compareFolded(tailOf(a.name), tailOf(b.name))
                    : compareBytes(tailOf(sortKeyOf(a.name)), tailOf(sortKeyOf(b.name)));
  if (d != 0) {
    return d < 0 ? -1 : 1;
  }
  return bytesCount ? compareBytes(a.name, b.name) : 0;
}

FileEntryCollection::Key FileEntryCollection::keyOf(const Record& r) const {
  return Key{static_cast<uint8_t>(r.flags >> OrderShift),
             (r.flags & NotAscii) == 0,
             {r.prefix[0], r.prefix[1]},
             nameOf(r)};
}

bool FileEntryCollection::less(const Record& a, const Record& b) const {
  // Most pairs differ in their first 16 folded bytes: decided without the texts.
  const uint8_t orderA = a.flags >> OrderShift;
  const uint8_t orderB = b.flags >> OrderShift;
  if (orderA != orderB) {
    return orderA < orderB;
  }
  if (a.prefix[0] != b.prefix[0]) {
    return a.prefix[0] < b.prefix[0];
  }
  if (a.prefix[1] != b.prefix[1]) {
    return a.prefix[1] < b.prefix[1];
  }
  return compareKeys(keyOf(a), keyOf(b)) < 0;
}

std::string_view FileEntryCollection::nameOf(const Record& r) const {
  return std::string_view(names_).substr(r.nameAt, r.nameLength);
}

FileEntryCollection::FileEntryCollection(int16_t aLimit, int16_t aDelta)
    : SortedCollection(0, aDelta) {
  // The base's array stays empty; the entries live in records_.
  records_.reserve(static_cast<size_t>(std::max<int16_t>(aLimit, 0)));
}

FileEntryCollection::FileEntryCollection(Stream& s) { load(s); }

void FileEntryCollection::destroy() {
  records_.clear();
  records_.shrink_to_fit();
  names_.clear();
  names_.shrink_to_fit();
  SortedCollection::destroy();
}

void FileEntryCollection::disposeItem(Item item) { delete static_cast<FileEntry*>(item); }

Collection::Item FileEntryCollection::readItem(Stream& stream) {
  auto* e = new FileEntry();
  e->attribute = stream.readU8();
  e->dateTime = stream.readU32();
  e->size = stream.readU32();
  e->name = stream.readString();
  return e;
}

void FileEntryCollection::writeItem(Stream& stream, Item item) const {
  const auto* e = static_cast<const FileEntry*>(item);
  stream.writeU8(e->attribute);
  stream.writeU32(e->dateTime);
  stream.writeU32(storedSize(e->size));
  stream.writeString(e->name);
}

int FileEntryCollection::compare(const void* key1, const void* key2) {
  return compareFileEntries(*static_cast<const FileEntry*>(key1),
                            *static_cast<const FileEntry*>(key2));
}

bool FileEntryCollection::appendRecord(std::string_view name, uint8_t attribute, uint32_t dateTime,
                                       int64_t size, bool detailsKnown) {
  // Offsets are 32 bits: a names buffer that would pass 4 GiB counts as full.
  if (name.size() > 0xFFFF || names_.size() > 0xFFFFFFFFu - name.size()) {
    return false;
  }
  const size_t at = names_.size();
  Record r;
  if (records_.size() == records_.capacity()) {
    records_.reserve(std::max<size_t>(16, records_.size() * 2));
  }
  if (isAscii(name)) {
    r.prefix[0] = keyWord(name, 0, true);
    r.prefix[1] = keyWord(name, 8, true);
  } else {
    const std::string key = sortKeyOf(name);
    r.prefix[0] = keyWord(key, 0, false);
    r.prefix[1] = keyWord(key, 8, false);
    r.flags |= NotAscii;
  }
  names_.append(name);
  r.nameAt = static_cast<uint32_t>(at);
  r.nameLength = static_cast<uint16_t>(name.size());
  r.attribute = attribute;
  r.dateTime = dateTime;
  r.size = size;
  r.flags |= static_cast<uint8_t>(orderOf(name, attribute) << OrderShift);
  if (detailsKnown) {
    r.flags |= DetailsKnown;
  }
  records_.push_back(r); // room was made above: this does not allocate
  return true;
}

bool FileEntryCollection::append(std::string_view name, uint8_t attribute) {
  return appendRecord(name, attribute, 0, 0, false);
}

bool FileEntryCollection::append(const FileEntry& entry) {
  return appendRecord(entry.name, entry.attribute, entry.dateTime, entry.size, true);
}

void FileEntryCollection::sortEntries() {
  std::sort(records_.begin(), records_.end(),
            [this](const Record& a, const Record& b) { return less(a, b); });
  records_.erase(
      std::unique(records_.begin(), records_.end(),
                  [this](const Record& a, const Record& b) { return nameOf(a) == nameOf(b); }),
      records_.end());
  // The lists grew by doubling: give the spare room back.
  records_.shrink_to_fit();
  names_.shrink_to_fit();
}

bool FileEntryCollection::adopt(std::vector<FileEntry>&& entries) {
  bool fitted = true;
  for (const FileEntry& e : entries) {
    if (!append(e)) {
      fitted = false;
      break;
    }
  }
  entries.clear();
  sortEntries();
  return fitted;
}

void FileEntryCollection::completeDetails(Record& r) const {
  if ((r.flags & DetailsKnown) != 0) {
    return;
  }
  r.flags |= DetailsKnown;
  DirectoryEntry d;
  if (entryDetails(directory_ + std::string(nameOf(r)), d) != 0) {
    return; // gone since the listing: no details to show
  }
  if ((r.attribute & 0x10) == 0 && d.kind == EntryKind::File) {
    r.attribute = d.attribute;
  }
  r.dateTime = (static_cast<uint32_t>(d.date) << 16) | d.time;
  r.size = (r.attribute & 0x10) != 0 ? 0 : d.size;
}

FileEntry FileEntryCollection::entryOf(Record& r) const {
  completeDetails(r);
  FileEntry e;
  e.attribute = r.attribute;
  e.dateTime = r.dateTime;
  e.size = r.size;
  e.name.assign(nameOf(r));
  return e;
}

std::optional<FileEntry> FileEntryCollection::at(int i) const {
  if (i < 0 || i >= size()) {
    return std::nullopt;
  }
  return entryOf(records_[static_cast<size_t>(i)]);
}

std::string_view FileEntryCollection::nameAt(int i) const {
  return i >= 0 && i < size() ? nameOf(records_[static_cast<size_t>(i)]) : std::string_view();
}

bool FileEntryCollection::isDirectoryAt(int i) const {
  return i >= 0 && i < size() && (records_[static_cast<size_t>(i)].attribute & 0x10) != 0;
}

FileEntryCollection::Key FileEntryCollection::keyOf(const FileEntry& e) {
  const bool ascii = isAscii(e.name);
  const std::string sortKey = ascii ? std::string() : sortKeyOf(e.name);
  const std::string_view words = ascii ? std::string_view(e.name) : std::string_view(sortKey);
  return Key{orderOf(e.name, e.attribute),
             ascii,
             {keyWord(words, 0, ascii), keyWord(words, 8, ascii)},
             e.name};
}

int FileEntryCollection::firstFrom(const FileEntry& key) const {
  const Key k = keyOf(key);
  const auto at = std::lower_bound(records_.begin(), records_.end(), k,
                                   [this](const Record& r, const Key& sought) {
                                     return compareKeys(keyOf(r), sought, false) < 0;
                                   });
  return static_cast<int>(at - records_.begin());
}

bool FileEntryCollection::find(const FileEntry& key, int& index) const {
  const Key k = keyOf(key);
  const auto at = std::lower_bound(
      records_.begin(), records_.end(), k,
      [this](const Record& r, const Key& sought) { return compareKeys(keyOf(r), sought) < 0; });
  index = static_cast<int>(at - records_.begin());
  return at != records_.end() && nameOf(*at) == key.name;
}

bool FileEntryCollection::search(const void* key, int16_t& index) {
  int i = 0;
  const bool found = find(*static_cast<const FileEntry*>(key), i);
  index = static_cast<int16_t>(std::min(i, 0x7FFF));
  return found;
}

int16_t FileEntryCollection::indexOf(Item item) {
  int i = 0;
  if (item == nullptr || !find(*static_cast<const FileEntry*>(item), i) || i > 0x7FFF) {
    return -1;
  }
  return static_cast<int16_t>(i);
}

void FileEntryCollection::insert(Item item) {
  auto* e = static_cast<FileEntry*>(item);
  int i = 0;
  if (e == nullptr || find(*e, i) || !append(*e)) {
    return;
  }
  std::rotate(records_.begin() + i, records_.end() - 1, records_.end());
  delete e;
}

void FileEntryCollection::store(Stream& stream) const {
  const int n = std::min(size(), MaxStoredEntries);
  stream.writeI16(static_cast<int16_t>(n));
  stream.writeI16(static_cast<int16_t>(n));
  stream.writeI16(delta);
  for (int i = 0; i < n; ++i) {
    const FileEntry e = entryOf(records_[static_cast<size_t>(i)]);
    writeItem(stream, const_cast<FileEntry*>(&e));
  }
  stream.writeU8(duplicates ? 1 : 0);
}

void FileEntryCollection::load(Stream& stream) {
  records_.clear();
  names_.clear();
  const int16_t storedCount = stream.readI16();
  stream.readI16(); // the stored limit: the entries size themselves
  delta = stream.readI16();
  // An entry's stored form is at least 10 bytes: attribute, date, size, name length.
  if (!stream.checkCount(storedCount, 10, MaxStoredEntries)) {
    return;
  }
  std::vector<FileEntry> loaded;
  loaded.reserve(static_cast<size_t>(storedCount));
  for (int16_t i = 0; i < storedCount && stream.ok(); ++i) {
    std::unique_ptr<FileEntry> e(static_cast<FileEntry*>(readItem(stream)));
    loaded.push_back(std::move(*e));
  }
  duplicates = stream.readU8() != 0;
  if (stream.ok()) {
    adopt(std::move(loaded));
  }
}

} // namespace qv
