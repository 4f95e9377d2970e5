// Resource files: the block walk, the keyed index and the header.
#include "objects/ResourceFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace qv {

namespace {

constexpr std::array<uint8_t, 4> ResourceMagic = {'F', 'B', 'P', 'R'};
constexpr int32_t HeaderSize = 12;
constexpr int64_t MaxPosition = std::numeric_limits<int32_t>::max();

// Reads `n` bytes at absolute `pos` only when they are all inside the stream, so
// probing an image's headers never puts the stream into error.
bool readInside(Stream& s, int64_t pos, void* out, size_t n, int64_t streamSize) {
  if (pos < 0 || pos > streamSize || static_cast<int64_t>(n) > streamSize - pos) {
    return false;
  }
  s.seek(static_cast<int32_t>(pos));
  s.read(out, n);
  return s.ok();
}

// Little- or big-endian unsigned number of `width` bytes at `p`.
uint64_t number(const uint8_t* p, size_t width, bool bigEndian) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const uint8_t byte = bigEndian ? p[i] : p[width - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

// The end of `offset` + `length`, or -1 when it overflows what a position can hold.
int64_t endOf(uint64_t offset, uint64_t length) {
  if (offset > static_cast<uint64_t>(MaxPosition) || length > static_cast<uint64_t>(MaxPosition)) {
    return -1;
  }
  return static_cast<int64_t>(offset + length);
}

} // namespace

int64_t elfImageLength(Stream& s, int32_t base) {
  const int64_t streamSize = s.size();
  if (streamSize < 0 || base < 0) {
    return 0;
  }
  const int64_t available = streamSize - base;
  std::array<uint8_t, 64> header{};
  if (!readInside(s, base, header.data(), 16, streamSize) || header[0] != 0x7F ||
      header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
    return 0;
  }
  const bool wide = header[4] == 2;
  const bool bigEndian = header[5] == 2;
  if ((header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2)) {
    return 0;
  }
  const size_t headerSize = wide ? 64 : 52;
  if (!readInside(s, base, header.data(), headerSize, streamSize)) {
    return 0;
  }
  const uint8_t* h = header.data();
  const size_t word = wide ? 8 : 4;
  const uint64_t phoff = number(h + (wide ? 0x20 : 0x1C), word, bigEndian);
  const uint64_t shoff = number(h + (wide ? 0x28 : 0x20), word, bigEndian);
  const size_t tail = wide ? 0x34 : 0x28;
  const uint64_t ehsize = number(h + tail, 2, bigEndian);
  const uint64_t phentsize = number(h + tail + 2, 2, bigEndian);
  uint64_t phnum = number(h + tail + 4, 2, bigEndian);
  const uint64_t shentsize = number(h + tail + 6, 2, bigEndian);
  uint64_t shnum = number(h + tail + 8, 2, bigEndian);

  const size_t programEntry = wide ? 56 : 32;
  const size_t sectionEntry = wide ? 64 : 40;
  if ((phnum > 0 && phentsize < programEntry) || (shoff != 0 && shentsize < sectionEntry)) {
    return 0;
  }
  std::array<uint8_t, 64> entry{};
  // A section count too large for the header is kept in the first section's size.
  if (shoff != 0 && shnum == 0) {
    if (!readInside(s, base + static_cast<int64_t>(std::min<uint64_t>(shoff, MaxPosition)),
                    entry.data(), sectionEntry, streamSize)) {
      return 0;
    }
    shnum = number(entry.data() + (wide ? 0x20 : 0x14), word, bigEndian);
  }
  if (shoff == 0) {
    shnum = 0;
  }
  if (phoff == 0) {
    phnum = 0;
  }

  // Tables with more entries than the stream has room for are damage; checking the
  // counts first also keeps the products below from overflowing.
  if ((phnum > 0 && phnum > static_cast<uint64_t>(available) / phentsize) ||
      (shnum > 0 && shnum > static_cast<uint64_t>(available) / shentsize)) {
    return 0;
  }
  int64_t length = static_cast<int64_t>(std::max<uint64_t>(ehsize, headerSize));
  const int64_t programTableEnd = endOf(phoff, phnum * phentsize);
  const int64_t sectionTableEnd = endOf(shoff, shnum * shentsize);
  if (programTableEnd < 0 || sectionTableEnd < 0 || programTableEnd > available ||
      sectionTableEnd > available) {
    return 0;
  }
  length = std::max({length, programTableEnd, sectionTableEnd});

  for (uint64_t i = 0; i < phnum; ++i) {
    if (!readInside(s, base + static_cast<int64_t>(phoff + i * phentsize), entry.data(),
                    programEntry, streamSize)) {
      return 0;
    }
    const uint64_t offset = number(entry.data() + (wide ? 0x08 : 0x04), word, bigEndian);
    const uint64_t fileSize = number(entry.data() + (wide ? 0x20 : 0x10), word, bigEndian);
    const int64_t end = endOf(offset, fileSize);
    if (end < 0) {
      return 0;
    }
    length = std::max(length, end);
  }
  constexpr uint64_t NoBits = 8; // a section that occupies no bytes in the file
  for (uint64_t i = 0; i < shnum; ++i) {
    if (!readInside(s, base + static_cast<int64_t>(shoff + i * shentsize), entry.data(),
                    sectionEntry, streamSize)) {
      return 0;
    }
    const uint64_t type = number(entry.data() + 4, 4, bigEndian);
    if (type == NoBits) {
      continue;
    }
    const uint64_t offset = number(entry.data() + (wide ? 0x18 : 0x10), word, bigEndian);
    const uint64_t sectionSize = number(entry.data() + (wide ? 0x20 : 0x14), word, bigEndian);
    const int64_t end = endOf(offset, sectionSize);
    if (end < 0) {
      return 0;
    }
    length = std::max(length, end);
  }
  return length <= available ? length : 0;
}

void ResourceIndex::disposeItem(Item item) { delete static_cast<ResourceEntry*>(item); }

Collection::Item ResourceIndex::readItem(Stream& stream) {
  auto* entry = new ResourceEntry();
  entry->pos = stream.readI32();
  entry->size = stream.readI32();
  entry->key = stream.readString();
  return entry;
}

void ResourceIndex::writeItem(Stream& stream, Item item) const {
  const auto* entry = static_cast<const ResourceEntry*>(item);
  stream.writeI32(entry->pos);
  stream.writeI32(entry->size);
  stream.writeString(entry->key);
}

const void* ResourceIndex::itemKey(Item item) {
  return item == nullptr ? nullptr : &static_cast<ResourceEntry*>(item)->key;
}

void ResourceIndex::load(Stream& stream) {
  StringCollection::load(stream);
  duplicates = false;
  // An entry that could not be read leaves a hole; holes have no key to find them by.
  for (int16_t i = count; i-- > 0;) {
    if (itemAt(i) == nullptr) {
      removeAt(i);
    }
  }
}

ResourceFile::ResourceFile(Stream* s) : stream(s) {
  if (stream != nullptr) {
    findBlock();
  }
}

ResourceFile::~ResourceFile() {
  index.freeAll();
  index.setLimit(0);
  qv::destroy(stream);
}

void ResourceFile::destroy() {
  flush();
  BaseObject::destroy();
}

void ResourceFile::findBlock() {
  Stream& s = *stream;
  basePos = s.position();
  indexPos = HeaderSize;
  bool found = false;
  while (s.ok()) {
    const int32_t streamSize = s.size();
    if (!s.ok() || static_cast<int64_t>(streamSize) - 8 < basePos) {
      break;
    }
    s.seek(basePos);
    std::array<uint8_t, 8> head{};
    s.read(head.data(), head.size());
    if (!s.ok()) {
      break;
    }
    const uint16_t w1 = static_cast<uint16_t>(head[2] | head[3] << 8);
    const uint16_t w2 = static_cast<uint16_t>(head[4] | head[5] << 8);
    const uint16_t w3 = static_cast<uint16_t>(head[6] | head[7] << 8);
    int64_t length = 0;
    if (head[0] == 'M' && head[1] == 'Z') {
      length = static_cast<int64_t>(w2) * 512 - (512 - w1 % 512) % 512;
    } else if (head[0] == 'F' && head[1] == 'B') {
      if (head[2] == 'P' && head[3] == 'R') {
        found = true;
        break;
      }
      length = (static_cast<int64_t>(w3) << 16 | w2) + 8;
    } else if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
      length = elfImageLength(s, basePos);
    } else {
      break;
    }
    // A step that does not move forward would walk for ever; one that leaves the
    // positions a stream can address cannot lead to a block either.
    if (length <= 0 || basePos + length > MaxPosition) {
      break;
    }
    basePos = static_cast<int32_t>(basePos + length);
  }
  if (!found || !s.ok()) {
    return;
  }
  s.seek(basePos + 8);
  const int32_t storedIndexPos = s.readI32();
  if (!s.ok()) {
    return;
  }
  const int64_t blockRoom = static_cast<int64_t>(s.size()) - basePos;
  if (storedIndexPos < HeaderSize || storedIndexPos > blockRoom) {
    s.invalidData(storedIndexPos);
    return;
  }
  indexPos = storedIndexPos;
  s.seek(basePos + indexPos);
  index.load(s);
  if (!s.ok()) {
    // Half an index would file new resources against keys that are not there.
    index.freeAll();
  }
}

ResourceEntry* ResourceFile::find(std::string_view key) {
  const std::string wanted(key.substr(0, 255));
  int16_t i = 0;
  if (!index.search(&wanted, i)) {
    return nullptr;
  }
  return index.entryAt(i);
}

BaseObject* ResourceFile::get(std::string_view key) {
  if (stream == nullptr) {
    return nullptr;
  }
  const ResourceEntry* entry = find(key);
  if (entry == nullptr) {
    return nullptr;
  }
  stream->seek(basePos + entry->pos);
  return stream->readObject();
}

void ResourceFile::put(const BaseObject* object, std::string_view key) {
  if (stream == nullptr || !stream->ok()) {
    return;
  }
  const std::string wanted(key.substr(0, 255));
  int16_t i = 0;
  ResourceEntry* entry = nullptr;
  if (index.search(&wanted, i)) {
    entry = index.entryAt(i);
  } else {
    // A stored index may say it never grows (delta 0 or below); that is no reason to
    // refuse a new key, let alone to end the program over it.
    if (index.count == index.limit && index.delta <= 0) {
      index.delta = 8;
    }
    const int16_t before = index.count;
    entry = new ResourceEntry{0, 0, wanted};
    index.insertAt(i, entry);
    if (index.count == before) {
      // The index is full and its error handler let the insert fail.
      delete entry;
      return;
    }
  }
  entry->pos = indexPos;
  stream->seek(basePos + indexPos);
  stream->writeObject(object);
  const int32_t end = stream->position();
  if (end >= 0) {
    indexPos = end - basePos;
    entry->size = indexPos - entry->pos;
  }
  modified = true;
}

void ResourceFile::flush() {
  if (!modified || stream == nullptr) {
    return;
  }
  Stream& s = *stream;
  s.seek(basePos + indexPos);
  index.store(s);
  const int32_t size = s.position() - basePos - 8;
  s.seek(basePos);
  s.write(ResourceMagic.data(), ResourceMagic.size());
  s.writeI32(size);
  s.writeI32(indexPos);
  s.flush();
  modified = false;
}

std::string ResourceFile::keyAt(int16_t i) {
  const ResourceEntry* entry = index.entryAt(i);
  return entry == nullptr ? std::string() : entry->key;
}

void ResourceFile::remove(std::string_view key) {
  const std::string wanted(key.substr(0, 255));
  int16_t i = 0;
  if (index.search(&wanted, i)) {
    index.atFree(i);
    modified = true;
  }
}

namespace {

// Copies `length` bytes from `from` at absolute `source` to `to` at its position.
void copyBytes(Stream& from, int32_t source, Stream& to, int64_t length) {
  std::vector<uint8_t> chunk(4096);
  from.seek(source);
  while (length > 0 && from.ok() && to.ok()) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(length, chunk.size()));
    from.read(chunk.data(), n);
    if (!from.ok()) {
      return;
    }
    to.write(chunk.data(), n);
    length -= static_cast<int64_t>(n);
  }
}

} // namespace

Stream* ResourceFile::switchTo(Stream* newStream, bool pack) {
  if (newStream == nullptr) {
    return nullptr;
  }
  Stream* old = stream;
  const int32_t newBase = newStream->position();
  if (old == nullptr) {
    index.freeAll();
    indexPos = HeaderSize;
  } else {
    newStream->seek(newBase + HeaderSize);
    if (pack) {
      int32_t next = HeaderSize;
      for (int16_t i = 0; i < index.count; ++i) {
        ResourceEntry* entry = index.entryAt(i);
        copyBytes(*old, basePos + entry->pos, *newStream, entry->size);
        entry->pos = next;
        next += entry->size;
      }
      indexPos = next;
    } else {
      copyBytes(*old, basePos + HeaderSize, *newStream, indexPos - HeaderSize);
    }
    // Records that could not be copied must not be listed as if they were there.
    if (!old->ok() && newStream->ok()) {
      newStream->error(old->status, old->errorInfo);
    }
  }
  stream = newStream;
  basePos = newBase;
  modified = true;
  return old;
}

} // namespace qv
