// The entries of the file dialog's list and the sorted collection that holds
// them. An entry keeps the name's own bytes, which are what the host opens and
// also what the screen shows, by the text rule (valid UTF-8 as its characters,
// any other byte as its code page 437 glyph). Nothing shown is ever turned back
// into a name: two names that look alike stay two names.
//
// The collection holds a directory of any size: its entries are compact
// records over one buffer of names, sorted once after the directory was read. The size,
// date and permission of a listed entry are read from the host the first time
// they are asked for, so listing a large directory costs no stat per entry.
// It keeps the entries itself, so the base's own array stays empty (`count` 0):
// reach them through size(), at() and find().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/objects/Collection.h>

namespace qv {

class Stream;

struct FileEntry {
  uint8_t attribute = 0; // 0x10 directory, 0x01 read-only, 0x20 archive
  uint32_t dateTime = 0; // the date word (high) and time word (low) of DirectoryEntry
  int64_t size = 0;      // in bytes
  std::string name;      // the name's own bytes

  bool isDirectory() const { return (attribute & 0x10) != 0; }
  uint16_t date() const { return static_cast<uint16_t>(dateTime >> 16); }
  uint16_t time() const { return static_cast<uint16_t>(dateTime & 0xFFFF); }
};

// The UTF-8 of text as the screen shows it by the text rule: valid UTF-8 stays
// as it is, any other byte becomes the UTF-8 of its code page 437 glyph. A name
// the user typed means these bytes.
std::string typedTextToUtf8(std::string_view text);
// The longest start of `s` of at most `limit` bytes that ends between two
// characters (a name cut to fit a line never ends in half a character).
std::string_view cutAtCharacter(std::string_view s, size_t limit);
// The text rule's form of the list order: Unicode case folding with the ASCII
// letters then in upper case (so "_" sorts after the letters, as it always did).
std::string sortKeyOf(std::string_view name);
// A new entry for `name` (its own bytes).
FileEntry makeFileEntry(std::string_view name, uint8_t attribute, uint16_t date, uint16_t time,
                        int64_t size);

// The list order: ".." after everything, a directory after a file, then the
// names without regard to case (sortKeyOf), then by their bytes (so two names
// that look alike stay two entries). 0 only for equal names.
int compareFileEntries(const FileEntry& a, const FileEntry& b);

class FileEntryCollection : public SortedCollection {
public:
  FileEntryCollection(int16_t aLimit, int16_t aDelta);
  // The stored form (see store).
  explicit FileEntryCollection(Stream& s);

  void destroy() override;
  // Items are FileEntry*; the collection owns the entries it takes.
  void disposeItem(Item item) override;
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;
  int16_t indexOf(Item item) override;
  // Inserts a FileEntry* in order and frees it; an equal name is not inserted
  // (the caller keeps it).
  void insert(Item item) override;
  int compare(const void* key1, const void* key2) override;
  bool search(const void* key, int16_t& index) override;
  // count, limit, delta (16 bits each), each entry (attribute 8 bits, date and
  // time 32 bits, size 32 bits, name as a stream string), the duplicates byte.
  // The count is a 16-bit field: beyond 32767 entries the first 32767 are stored.
  void store(Stream& stream) const override;
  void load(Stream& stream) override;

  // Listing: the directory the entries are in (for their details), then one
  // append per entry (its details unknown until asked for, `attribute` only
  // telling a directory from a file), then sortEntries. An append that runs out
  // of memory adds nothing and answers false.
  void setDirectory(std::string directory) { directory_ = std::move(directory); }
  bool append(std::string_view name, uint8_t attribute);
  bool append(const FileEntry& entry);
  // Sorts the entries, drops repeated names and gives back spare room; fails
  // in no way (without memory to spare the room stays).
  void sortEntries();
  // Takes `entries` over in one step: sorts them and drops repeated names.
  // Answers whether all of them fitted in memory.
  bool adopt(std::vector<FileEntry>&& entries);

  int size() const { return static_cast<int>(records_.size()); }
  // Entry i with its details, none outside 0 .. size() - 1.
  std::optional<FileEntry> at(int i) const;
  std::string_view nameAt(int i) const;
  bool isDirectoryAt(int i) const;
  // The index where `key` is or would go; true when an entry there has the same name.
  bool find(const FileEntry& key, int& index) const;
  // The first entry whose place in the order (kind and sort key, the bytes
  // not counted) is at or after that of `key`: where a typed start of a name
  // leads. size() when there is none.
  int firstFrom(const FileEntry& key) const;
  // The bytes held for the entries and their names, for those who measure.
  size_t heldBytes() const { return records_.capacity() * sizeof(Record) + names_.capacity(); }

private:
  struct Record {
    uint64_t prefix[2] = {}; // the first 16 bytes of the name's sort key
    int64_t size = 0;
    uint32_t nameAt = 0;
    uint32_t dateTime = 0;
    uint16_t nameLength = 0;
    uint8_t attribute = 0;
    uint8_t flags = 0;
  };
  struct Key;
  static int compareKeys(const Key& a, const Key& b, bool bytesCount = true);
  static Key keyOf(const FileEntry& e);
  bool less(const Record& a, const Record& b) const;
  Key keyOf(const Record& r) const;
  std::string_view nameOf(const Record& r) const;
  bool appendRecord(std::string_view name, uint8_t attribute, uint32_t dateTime, int64_t size,
                    bool detailsKnown);
  void completeDetails(Record& r) const;
  FileEntry entryOf(Record& r) const;

  std::string directory_;
  std::string names_;
  // Details are filled in on first use, from const readers too.
  mutable std::vector<Record> records_;
};

} // namespace qv
