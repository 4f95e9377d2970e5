// Resource files: the block walk, the keyed index and the header.
#include <quillview/objects/ResourceFile.h>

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

// An executable image at `base` in a stream, and what its header says of its tables.
struct ElfImage {
  Stream& s;
  int32_t base;
  int64_t streamSize;
  bool wide = false;
  bool bigEndian = false;
  size_t headerSize = 0;
  size_t word = 0;
  size_t programEntry = 0;
  size_t sectionEntry = 0;
  uint64_t phoff = 0;
  uint64_t shoff = 0;
  uint64_t ehsize = 0;
  uint64_t phentsize = 0;
  uint64_t phnum = 0;
  uint64_t shentsize = 0;
  uint64_t shnum = 0;

  bool readAt(uint64_t offset, uint8_t* out, size_t n) const {
    return readInside(s, base + static_cast<int64_t>(offset), out, n, streamSize);
  }
  uint64_t numberAt(const uint8_t* p) const { return number(p, word, bigEndian); }
};

// Reads the identification and the header; false unless it is a 32- or 64-bit image.
bool readElfHeader(ElfImage& elf) {
  std::array<uint8_t, 64> header{};
  if (!elf.readAt(0, header.data(), 16) || header[0] != 0x7F || header[1] != 'E' ||
      header[2] != 'L' || header[3] != 'F') {
    return false;
  }
  if ((header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2)) {
    return false;
  }
  elf.wide = header[4] == 2;
  elf.bigEndian = header[5] == 2;
  elf.headerSize = elf.wide ? 64 : 52;
  if (!elf.readAt(0, header.data(), elf.headerSize)) {
    return false;
  }
  const uint8_t* h = header.data();
  elf.word = elf.wide ? 8 : 4;
  elf.phoff = elf.numberAt(h + (elf.wide ? 0x20 : 0x1C));
  elf.shoff = elf.numberAt(h + (elf.wide ? 0x28 : 0x20));
  const size_t tail = elf.wide ? 0x34 : 0x28;
  elf.ehsize = number(h + tail, 2, elf.bigEndian);
  elf.phentsize = number(h + tail + 2, 2, elf.bigEndian);
  elf.phnum = number(h + tail + 4, 2, elf.bigEndian);
  elf.shentsize = number(h + tail + 6, 2, elf.bigEndian);
  elf.shnum = number(h + tail + 8, 2, elf.bigEndian);
  elf.programEntry = elf.wide ? 56 : 32;
  elf.sectionEntry = elf.wide ? 64 : 40;
  return true;
}

// Settles the table counts: entries too small are damage, a table at offset 0 is none.
bool settleTableCounts(ElfImage& elf) {
  if ((elf.phnum > 0 && elf.phentsize < elf.programEntry) ||
      (elf.shoff != 0 && elf.shentsize < elf.sectionEntry)) {
    return false;
  }
  // A section count too large for the header is kept in the first section's size.
  if (elf.shoff != 0 && elf.shnum == 0) {
    std::array<uint8_t, 64> entry{};
    if (!elf.readAt(std::min<uint64_t>(elf.shoff, MaxPosition), entry.data(), elf.sectionEntry)) {
      return false;
    }
    elf.shnum = elf.numberAt(entry.data() + (elf.wide ? 0x20 : 0x14));
  }
  if (elf.shoff == 0) {
    elf.shnum = 0;
  }
  if (elf.phoff == 0) {
    elf.phnum = 0;
  }
  return true;
}

// The end of the header and both tables, or -1 when they do not fit in `available`.
int64_t tablesEnd(const ElfImage& elf, int64_t available) {
  // Tables with more entries than the stream has room for are damage; checking the
  // counts first also keeps the products below from overflowing.
  if ((elf.phnum > 0 && elf.phnum > static_cast<uint64_t>(available) / elf.phentsize) ||
      (elf.shnum > 0 && elf.shnum > static_cast<uint64_t>(available) / elf.shentsize)) {
    return -1;
  }
  const int64_t programTableEnd = endOf(elf.phoff, elf.phnum * elf.phentsize);
  const int64_t sectionTableEnd = endOf(elf.shoff, elf.shnum * elf.shentsize);
  if (programTableEnd < 0 || sectionTableEnd < 0 || programTableEnd > available ||
      sectionTableEnd > available) {
    return -1;
  }
  const auto header = static_cast<int64_t>(std::max<uint64_t>(elf.ehsize, elf.headerSize));
  return std::max({header, programTableEnd, sectionTableEnd});
}

// The end of the furthest segment, at least `length`; -1 when an entry is damaged.
int64_t segmentsEnd(const ElfImage& elf, int64_t length) {
  std::array<uint8_t, 64> entry{};
  for (uint64_t i = 0; i < elf.phnum; ++i) {
    if (!elf.readAt(elf.phoff + i * elf.phentsize, entry.data(), elf.programEntry)) {
      return -1;
    }
    const uint64_t offset = elf.numberAt(entry.data() + (elf.wide ? 0x08 : 0x04));
    const uint64_t fileSize = elf.numberAt(entry.data() + (elf.wide ? 0x20 : 0x10));
    const int64_t end = endOf(offset, fileSize);
    if (end < 0) {
      return -1;
    }
    length = std::max(length, end);
  }
  return length;
}

// The end of the furthest section with bytes in the file, at least `length`; -1 when
// an entry is damaged.
int64_t sectionsEnd(const ElfImage& elf, int64_t length) {
  constexpr uint64_t NoBits = 8; // a section that occupies no bytes in the file
  std::array<uint8_t, 64> entry{};
  for (uint64_t i = 0; i < elf.shnum; ++i) {
    if (!elf.readAt(elf.shoff + i * elf.shentsize, entry.data(), elf.sectionEntry)) {
      return -1;
    }
    if (number(entry.data() + 4, 4, elf.bigEndian) == NoBits) {
      continue;
    }
    const uint64_t offset = elf.numberAt(entry.data() + (elf.wide ? 0x18 : 0x10));
    const uint64_t sectionSize = elf.numberAt(entry.data() + (elf.wide ? 0x20 : 0x14));
    const int64_t end = endOf(offset, sectionSize);
    if (end < 0) {
      return -1;
    }
    length = std::max(length, end);
  }
  return length;
}

} // namespace

int64_t elfImageLength(Stream& s, int32_t base) {
  const int64_t streamSize = s.size();
  if (streamSize < 0 || base < 0) {
    return 0;
  }
  const int64_t available = streamSize - base;
  ElfImage elf{s, base, streamSize};
  if (!readElfHeader(elf) || !settleTableCounts(elf)) {
    return 0;
  }
  int64_t length = tablesEnd(elf, available);
  if (length >= 0) {
    length = segmentsEnd(elf, length);
  }
  if (length >= 0) {
    length = sectionsEnd(elf, length);
  }
  return length >= 0 && length <= available ? length : 0;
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
