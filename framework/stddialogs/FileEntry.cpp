// File entries and their collection. Sorting happens once per listing
// (std::sort, then one pass for repeated names); single inserts use a binary
// search. Loading trusts no stored count: it is checked against the stream.
#include "stddialogs/FileEntry.h"

#include <algorithm>
#include <cctype>

#include "devices/host/CodePage437.h"
#include "objects/Stream.h"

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

std::string shownNameOf(std::string_view name) {
  // Names are bytes, not always UTF-8: only a well-formed, shortest-form
  // sequence is a character; every other byte is one replacement glyph.
  std::string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      least = 0x10000;
    }
    bool valid = length != 0 && i + length <= name.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    valid = valid && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      out += NameReplacementGlyph;
      ++i;
      continue;
    }
    // Control characters show as the replacement too: a name is text to read.
    int c = -1;
    if (cp >= 0x20 && cp < 0x7F) {
      c = static_cast<int>(cp);
    } else if (cp >= 0x80) {
      c = unicodeToCp437(cp);
    }
    out += c < 0 ? NameReplacementGlyph : static_cast<char>(c);
    i += length;
  }
  return out;
}

FileEntry makeFileEntry(std::string_view name, uint8_t attribute, uint16_t date, uint16_t time,
                        int64_t size) {
  FileEntry e;
  e.attribute = attribute;
  e.dateTime = (static_cast<uint32_t>(date) << 16) | time;
  e.size = size;
  e.name.assign(name);
  e.shownName = shownNameOf(name);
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
  if (const int d = compareFolded(a.shownName, b.shownName); d != 0) {
    return d;
  }
  if (const int d = compareBytes(a.shownName, b.shownName); d != 0) {
    return d;
  }
  return compareBytes(a.name, b.name);
}

FileEntryCollection::FileEntryCollection(int16_t aLimit, int16_t aDelta)
    : SortedCollection(0, aDelta) {
  // The base's array stays empty; the entries live in entries_.
  entries_.reserve(static_cast<size_t>(std::max<int16_t>(aLimit, 0)));
}

FileEntryCollection::FileEntryCollection(Stream& s) { load(s); }

void FileEntryCollection::destroy() {
  entries_.clear();
  SortedCollection::destroy();
}

void FileEntryCollection::disposeItem(Item item) { delete static_cast<FileEntry*>(item); }

Collection::Item FileEntryCollection::readItem(Stream& stream) {
  auto* e = new FileEntry();
  e->attribute = stream.readU8();
  e->dateTime = stream.readU32();
  e->size = stream.readU32();
  e->name = stream.readString();
  e->shownName = shownNameOf(e->name);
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

bool FileEntryCollection::find(const FileEntry& key, int& index) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const std::unique_ptr<FileEntry>& e, const FileEntry& k) {
                                     return compareFileEntries(*e, k) < 0;
                                   });
  index = static_cast<int>(at - entries_.begin());
  return at != entries_.end() && compareFileEntries(**at, key) == 0;
}

bool FileEntryCollection::search(const void* key, int16_t& index) {
  int i = 0;
  const bool found = find(*static_cast<const FileEntry*>(key), i);
  index = static_cast<int16_t>(i);
  return found;
}

int16_t FileEntryCollection::indexOf(Item item) {
  int i = 0;
  if (item == nullptr || !find(*static_cast<const FileEntry*>(item), i)) {
    return -1;
  }
  return static_cast<int16_t>(i);
}

void FileEntryCollection::insert(Item item) {
  auto* e = static_cast<FileEntry*>(item);
  int i = 0;
  if (e == nullptr || size() >= MaxEntries || find(*e, i)) {
    return;
  }
  entries_.insert(entries_.begin() + i, std::unique_ptr<FileEntry>(e));
}

const FileEntry* FileEntryCollection::at(int i) const {
  return i >= 0 && i < size() ? entries_[static_cast<size_t>(i)].get() : nullptr;
}

bool FileEntryCollection::adopt(std::vector<FileEntry>&& entries) {
  std::vector<std::unique_ptr<FileEntry>> all;
  all.reserve(entries.size() + entries_.size());
  for (auto& e : entries_) {
    all.push_back(std::move(e));
  }
  for (FileEntry& e : entries) {
    all.push_back(std::make_unique<FileEntry>(std::move(e)));
  }
  entries.clear();
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return compareFileEntries(*a, *b) < 0; });
  all.erase(std::unique(all.begin(), all.end(),
                        [](const auto& a, const auto& b) { return a->name == b->name; }),
            all.end());
  const bool fitted = all.size() <= static_cast<size_t>(MaxEntries);
  if (!fitted) {
    all.resize(static_cast<size_t>(MaxEntries));
  }
  entries_ = std::move(all);
  return fitted;
}

void FileEntryCollection::store(Stream& stream) const {
  const auto n = static_cast<int16_t>(size());
  stream.writeI16(n);
  stream.writeI16(n);
  stream.writeI16(delta);
  for (const auto& e : entries_) {
    writeItem(stream, e.get());
  }
  stream.writeU8(duplicates ? 1 : 0);
}

void FileEntryCollection::load(Stream& stream) {
  entries_.clear();
  const int16_t storedCount = stream.readI16();
  stream.readI16(); // the stored limit: the entries size themselves
  delta = stream.readI16();
  // An entry's stored form is at least 10 bytes: attribute, date, size, name length.
  if (!stream.checkCount(storedCount, 10, MaxEntries)) {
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
