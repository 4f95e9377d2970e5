// Collections: the framework's one container family. A growable array of
// item references (at most 16380), an ordered variant kept sorted by `compare`,
// and a sorted collection of strings. A collection owns its items: `destroy`
// frees them through `disposeItem`. Every collection can store itself on a
// stream and load itself back, item by item.
//
// Index and overflow errors go to the virtual `error`; by default the program
// ends with run-time error 213 or 214. An override may return instead, and the
// failing operation then does nothing (`itemAt` answers none).
// A load never allocates more than the stream can hold: a stored count beyond
// 16380 or beyond the stream's remaining bytes puts the stream into error and
// loads nothing.
#pragma once

#include <quillview/devices/BaseObject.h>
#include <quillview/objects/Stream.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class Collection : public BaseObject {
public:
  // An item: in a plain Collection a BaseObject* (insert it as BaseObject*); in
  // derived collections whatever their `disposeItem`, `readItem` and `writeItem`
  // agree on.
  using Item = void*;

  // Codes passed to `error`.
  static constexpr int16_t CollectionIndexError = -1; // info: the bad index
  static constexpr int16_t CollectionOverflow = -2;   // info: the count
  // The most items a collection holds (65520 bytes of 4-byte references).
  static constexpr int16_t MaxCollectionSize = 16380;

  // Items in use, at 0 ... count - 1; allocated slots; slots added when full.
  // Read them freely; change them only through the operations.
  int16_t count = 0;
  int16_t limit = 0;
  int16_t delta = 0;

  Collection(int16_t aLimit, int16_t aDelta);

  // --- Virtual operations ----------------------------------------------------
  // Frees every item, then the array.
  void destroy() override;
  // Default: ends the program with run-time error 212 - code.
  virtual void error(int16_t code, int16_t info);
  // Default: destroys the item (a BaseObject*) unless it is none.
  virtual void disposeItem(Item item);
  // Default: one object record.
  virtual Item readItem(Stream& stream);
  // The position of this very reference, from index 0; -1 when absent.
  virtual int16_t indexOf(Item item);
  // Default: appends.
  virtual void insert(Item item);
  // Default: one object record of the item (a BaseObject*).
  virtual void writeItem(Stream& stream, Item item) const;
  // Resizes the array to `newLimit`, kept within count ... 16380.
  virtual void setLimit(int16_t newLimit);

  // --- Stored form -------------------------------------------------------------
  // count, limit, delta (16 bits each), then each item as `writeItem` writes it.
  virtual void store(Stream& stream) const;
  // Fills an empty collection from its stored form (the load half of registration).
  virtual void load(Stream& stream);

  // --- Access and change ----------------------------------------------------------
  // The item at `index`; an index outside 0 ... count - 1 is an index error (none).
  Item itemAt(int16_t index);
  // Replaces the reference at `index` (the old item is not freed).
  void putAt(int16_t index, Item item);
  // Inserts at 0 ... count, moving the items above up; grows the array when full.
  void insertAt(int16_t index, Item item);
  // Takes the item out without freeing it.
  void removeAt(int16_t index);
  // removeAt(indexOf(item)): an absent item is an index error with index -1.
  void remove(Item item);
  // remove, then disposeItem.
  void removeAndFree(Item item);
  // removeAt, then disposeItem of the item that was there.
  void atFree(int16_t index);
  // Frees every item; the array stays allocated.
  void freeAll();
  // Takes every item out without freeing any.
  void removeAll() { count = 0; }

  // Calls `action(item)` for each item in index order. The count and array are
  // taken at the start: the action must not insert or remove.
  template <class Action> void forEach(Action&& action) {
    const int16_t n = count;
    Item* array = items_.get();
    for (int16_t i = 0; i < n; ++i) {
      action(array[i]);
    }
  }
  // The first item (from index 0) for which `test` is true; none when there is none.
  template <class Test> Item firstThat(Test&& test) {
    for (int16_t i = 0; i < count; ++i) {
      if (test(items_[i])) {
        return items_[i];
      }
    }
    return nullptr;
  }
  // The last item for which `test` is true; none when there is none.
  template <class Test> Item lastThat(Test&& test) {
    for (int16_t i = count; i-- > 0;) {
      if (test(items_[i])) {
        return items_[i];
      }
    }
    return nullptr;
  }

  // The registered load operation: a new Collection read from `stream`.
  static BaseObject* loadNew(Stream& stream);

protected:
  // An empty collection for a load (limit 0, delta 0).
  Collection() = default;

private:
  bool checkIndex(int16_t index, int16_t allowedEnd);

  std::unique_ptr<Item[]> items_;
  // Slots actually allocated: `limit` except after a load, which allocates only the
  // loaded items and takes the rest of the stored limit at the first insertion, so
  // that a few stored bytes cannot claim a large array.
  int16_t capacity_ = 0;
};

class SortedCollection : public Collection {
public:
  // Whether items with equal keys may coexist; false unless the owner sets it.
  bool duplicates = false;

  SortedCollection(int16_t aLimit, int16_t aDelta) : Collection(aLimit, aDelta) {}

  // --- Virtual operations beyond Collection's -----------------------------------
  // Without duplicates: the index of the item with an equal key, whether or not it
  // is the same reference. With duplicates: the index of this very reference among
  // the equal ones. -1 when absent.
  int16_t indexOf(Item item) override;
  // Inserts in key order. An item whose key is already present (and duplicates
  // false) is not inserted and not freed: the caller still owns it. A duplicate goes
  // in front of the items with the same key.
  void insert(Item item) override;
  // Negative, zero or positive as key1 sorts before, equal to or after key2.
  virtual int compare(const void* key1, const void* key2) = 0;
  // The key used for ordering; default: the item itself.
  virtual const void* itemKey(Item item);
  // Search by halving. True: `index` is a matching item (the first of several
  // equal ones with duplicates). False: `index` is where the key would go.
  virtual bool search(const void* key, int16_t& index);

  // The Collection form followed by the duplicates byte.
  void store(Stream& stream) const override;
  void load(Stream& stream) override;

protected:
  SortedCollection() = default;
};

// A sorted collection of strings. An item is a std::string* on the heap; the
// empty string is held as none. Ordered by unsigned bytes, so it is case-sensitive.
class StringCollection : public SortedCollection {
public:
  StringCollection(int16_t aLimit, int16_t aDelta) : SortedCollection(aLimit, aDelta) {}

  void disposeItem(Item item) override;
  // A stream string; an empty one reads back as none.
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;
  // Byte-wise unsigned comparison of two std::string* keys; none is the empty string.
  int compare(const void* key1, const void* key2) override;

  // A heap item holding `text` (none for the empty string), for `insert`.
  static Item makeItem(std::string_view text);
  // The text of an item (empty for none).
  static std::string_view textOf(Item item);
  // The text of the item at `index` (index errors as `itemAt`).
  std::string_view stringAt(int16_t index) { return textOf(itemAt(index)); }
  // Inserts a copy of `text`; answers whether it went in (false: already there).
  bool insertString(std::string_view text);

  // The comparison itself, for anyone ordering strings the same way.
  static int compareStrings(std::string_view a, std::string_view b);

  // The registered load operation: a new StringCollection read from `stream`.
  static BaseObject* loadNew(Stream& stream);

protected:
  StringCollection() = default;
};

// Registers Collection (50) and StringCollection (51) with the stream registry;
// later calls do nothing.
void registerCollections();

} // namespace qv
