// The entries of the file dialog's list and the sorted collection that holds
// them. An entry keeps the name twice: its own bytes (what the host opens) and
// the text shown on screen (code page 437, a replacement glyph for every
// character without one), so a name is always opened by its own bytes whatever
// the screen can show of it.
//
// The collection may hold more entries than a plain Collection's 16380: a
// directory of tens of thousands of files is listed whole, in name order,
// without quadratic insertion. It never holds more than a list pane can count.
// It keeps the entries itself, so the base's own array stays empty (`count` 0):
// reach them through size(), at() and find().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/Collection.h"

namespace qv {

class Stream;

// The glyph shown for a character of a name that code page 437 cannot show.
constexpr char NameReplacementGlyph = static_cast<char>(0xA8);

struct FileEntry {
  uint8_t attribute = 0; // 0x10 directory, 0x01 read-only, 0x20 archive
  uint32_t dateTime = 0; // packed DOS date (high word) and time (low word)
  int64_t size = 0;      // in bytes
  std::string name;      // the name's own bytes
  std::string shownName; // the name as the screen shows it

  bool isDirectory() const { return (attribute & 0x10) != 0; }
  uint16_t date() const { return static_cast<uint16_t>(dateTime >> 16); }
  uint16_t time() const { return static_cast<uint16_t>(dateTime & 0xFFFF); }
};

// The screen text of a name given by its own bytes.
std::string shownNameOf(std::string_view name);
// A new entry for `name` (its own bytes), filling in the shown name.
FileEntry makeFileEntry(std::string_view name, uint8_t attribute, uint16_t date, uint16_t time,
                        int64_t size);

// The list order: ".." after everything, a directory after a file, then the
// shown names without regard to case, then by character code, then the own
// bytes (so two names shown alike stay two entries). 0 only for equal names.
int compareFileEntries(const FileEntry& a, const FileEntry& b);

class FileEntryCollection : public SortedCollection {
public:
  // The most entries one list holds: a list pane counts its items in 16 bits.
  static constexpr int MaxEntries = 0x7FFF;

  FileEntryCollection(int16_t aLimit, int16_t aDelta);
  // The stored form (see store).
  explicit FileEntryCollection(Stream& s);

  void destroy() override;
  // Items are FileEntry*; the collection owns them.
  void disposeItem(Item item) override;
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;
  int16_t indexOf(Item item) override;
  // Inserts a FileEntry* in order; an equal name is not inserted (the caller
  // keeps it). Beyond MaxEntries nothing is inserted either.
  void insert(Item item) override;
  int compare(const void* key1, const void* key2) override;
  bool search(const void* key, int16_t& index) override;
  // count, limit, delta (16 bits each), each entry (attribute 8 bits, date and
  // time 32 bits, size 32 bits, name as a stream string), the duplicates byte.
  void store(Stream& stream) const override;
  void load(Stream& stream) override;

  // Takes `entries` over in one step: sorts them, drops repeated names, keeps
  // at most MaxEntries. Answers whether all of them fitted.
  bool adopt(std::vector<FileEntry>&& entries);

  int size() const { return static_cast<int>(entries_.size()); }
  // Entry i, none outside 0 .. size() - 1.
  const FileEntry* at(int i) const;
  // The index where `key` is or would go; true when an entry there has the same name.
  bool find(const FileEntry& key, int& index) const;

private:
  std::vector<std::unique_ptr<FileEntry>> entries_;
};

} // namespace qv
