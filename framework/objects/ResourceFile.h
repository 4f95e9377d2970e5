// Resource files: a keyed store of object records inside a stream. A block
// starts with "FBPR", its size and the position of its index; the object
// records follow in the order they were put, and the index (a sorted
// collection of keys with positions and sizes) closes the block.
//
// The block may sit behind other data in the same file (an executable's own
// image, "MZ" or ELF, and blocks that begin with "FB"), which the constructor
// walks over. A damaged block never yields half-read objects: a walk that
// cannot advance, an index the stream cannot hold, or a record that fails to
// load ends in the stream's error status, and `get` then answers none.
// Nothing is written before the first `put`; replaced records stay in the
// block as dead bytes until the file is copied with `switchTo(..., true)`.
#pragma once

#include <quillview/devices/BaseObject.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/Stream.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// One index entry: 9 + key length bytes when stored.
struct ResourceEntry {
  int32_t pos = 0;  // start of the object record, relative to the block's base
  int32_t size = 0; // length of the object record
  std::string key;  // at most 255 characters
};

// The keys of a resource file: a string collection whose items are
// ResourceEntry* ordered by key, without duplicates. Made with limit 0, delta 8.
class ResourceIndex : public StringCollection {
public:
  ResourceIndex() : StringCollection(0, 8) {}

  void disposeItem(Item item) override;
  // pos (32), size (32), key (a stream string).
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;
  const void* itemKey(Item item) override;
  // Loads as any sorted collection; the index never allows duplicates, whatever the
  // stored byte says.
  void load(Stream& stream) override;

  ResourceEntry* entryAt(int16_t index) { return static_cast<ResourceEntry*>(itemAt(index)); }
};

class ResourceFile : public BaseObject {
public:
  Stream* stream = nullptr; // owned: destroyed with the resource file
  bool modified = false;    // resources were added or removed since the last flush
  int32_t basePos = 0;      // absolute stream position of the block's first byte
  int32_t indexPos = 0;     // index position relative to basePos: where the next record goes
  ResourceIndex index;

  // Takes ownership of `s` and finds the block at or after its current position, or
  // prepares a new one there (written by the first flush after a put).
  explicit ResourceFile(Stream* s);
  ~ResourceFile() override;

  // flush, then free the index and destroy the stream.
  void destroy() override;

  // The object filed under `key` (the caller owns it); none when the key is absent or
  // the record cannot be read (the stream is then in error).
  BaseObject* get(std::string_view key);
  // Stores `object` under `key` (cut to 255 characters), replacing the key's previous
  // entry. Does nothing while the stream is in error.
  void put(const BaseObject* object, std::string_view key);
  // Writes the index and the header when modified, then flushes the stream.
  void flush();

  // The number of resources.
  int16_t count() const { return index.count; }
  // The key of the resource at `i` in key order (index errors as Collection::itemAt).
  std::string keyAt(int16_t i);
  // Forgets `key` (its record stays as dead bytes); nothing when absent.
  void remove(std::string_view key);
  // Moves the resource file onto `newStream`, starting a block at its current
  // position: with `pack` only the live records are copied (dead bytes are left
  // behind), else every record byte is. The resource file then owns `newStream`
  // and is modified; the old stream is given back to the caller, unflushed. Answers
  // none (and changes nothing) when `newStream` is none.
  Stream* switchTo(Stream* newStream, bool pack);

private:
  void findBlock();
  // Answers the entry for `key`, none when absent.
  ResourceEntry* find(std::string_view key);
};

// The length of the ELF image that begins at `base` in `stream`: the furthest end of
// its header, program header table, section header table, sections and segments.
// Answers 0 when the bytes there are not a well-formed ELF image that fits in the
// stream. Leaves the stream position undefined.
int64_t elfImageLength(Stream& stream, int32_t base);

} // namespace qv
