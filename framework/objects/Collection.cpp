// Collections: growth, block moves of the reference array, search by halving
// and the stored forms.
#include <quillview/objects/Collection.h>

#include <quillview/devices/host/RunError.h>
#include <quillview/objects/TypeIds.h>

#include <algorithm>
#include <cstring>

namespace qv {

// Keeps untyped item references in one array and leaves their ownership, stored form and order to
// virtual methods. Insertions end in insertAt, which grows the array through setLimit; the sorted
// classes first find the position with search. The limit is the promised size and capacity_ the
// slots really allocated; they differ only after a load, until the array is next reallocated.
// Since error may return in a derived class, operations check the outcome and stop themselves.
// Loading fills slots directly in stored order, without insert.
Collection::Collection(int16_t aLimit, int16_t aDelta) {
  setLimit(aLimit);
  delta = aDelta;
}

// The items go first: setLimit never goes below count, so the array is released only once count is
// 0.
void Collection::destroy() {
  freeAll();
  setLimit(0);
  BaseObject::destroy();
}

// The codes are negative, so subtracting counts upwards: 212 - (-1) = 213 for an index error.
void Collection::error(int16_t code, int16_t /*info*/) { runError(212 - code); }

void Collection::disposeItem(Item item) { qv::destroy(static_cast<BaseObject*>(item)); }

Collection::Item Collection::readItem(Stream& stream) { return stream.readObject(); }

void Collection::writeItem(Stream& stream, Item item) const {
  stream.writeObject(static_cast<const BaseObject*>(item));
}

int16_t Collection::indexOf(Item item) {
  for (int16_t i = 0; i < count; ++i) {
    if (items_[i] == item) {
      return i;
    }
  }
  return -1;
}

void Collection::insert(Item item) { insertAt(count, item); }

// Clamping to count means shrinking never drops an item. The new array is filled before it
// replaces the old one, and its unused slots start as null.
void Collection::setLimit(int16_t newLimit) {
  newLimit = std::clamp<int16_t>(newLimit, count, MaxCollectionSize);
  if (newLimit == limit) {
    return;
  }
  std::unique_ptr<Item[]> array;
  if (newLimit > 0) {
    array = std::make_unique<Item[]>(static_cast<size_t>(newLimit));
    if (count > 0) {
      std::copy_n(items_.get(), count, array.get());
    }
  }
  items_ = std::move(array);
  limit = newLimit;
  capacity_ = newLimit;
}

// allowedEnd is exclusive. Callers must heed the answer, because an overridden error may return.
bool Collection::checkIndex(int16_t index, int16_t allowedEnd) {
  if (index < 0 || index >= allowedEnd) {
    error(CollectionIndexError, index);
    return false;
  }
  return true;
}

Collection::Item Collection::itemAt(int16_t index) {
  return checkIndex(index, count) ? items_[index] : nullptr;
}

void Collection::putAt(int16_t index, Item item) {
  if (checkIndex(index, count)) {
    items_[index] = item;
  }
}

// The allowed end is count + 1 because inserting at count appends.
void Collection::insertAt(int16_t index, Item item) {
  if (!checkIndex(index, static_cast<int16_t>(count + 1))) {
    return;
  }
  if (count == limit) {
    // The sum is formed as int and clamped before narrowing: 16000 + 32767 = 48767 becomes 32767,
    // which setLimit cuts to 16380. With delta 0 the limit stays put and the insertion ends as an
    // overflow.
    setLimit(static_cast<int16_t>(std::clamp<int>(count + delta, INT16_MIN, INT16_MAX)));
    if (count == limit) {
      error(CollectionOverflow, count);
      return;
    }
  }
  // With 3 loaded items and a stored limit of 10, count is below limit but all 3 allocated slots
  // are full, so the array of 10 is made now.
  if (count == capacity_) {
    // The rest of a loaded collection's stored limit.
    auto array = std::make_unique<Item[]>(static_cast<size_t>(limit));
    if (count > 0) {
      std::copy_n(items_.get(), count, array.get());
    }
    items_ = std::move(array);
    capacity_ = limit;
  }
  Item* array = items_.get();
  // The ranges overlap, so the move runs from the top down: with count 3 and index 1, slot 2 goes
  // to 3, then slot 1 to 2.
  std::move_backward(array + index, array + count, array + count + 1);
  array[index] = item;
  ++count;
}

void Collection::removeAt(int16_t index) {
  if (!checkIndex(index, count)) {
    return;
  }
  Item* array = items_.get();
  std::move(array + index + 1, array + count, array + index);
  --count;
}

void Collection::remove(Item item) { removeAt(indexOf(item)); }

void Collection::removeAndFree(Item item) {
  remove(item);
  disposeItem(item);
}

// The reference is read first because removeAt closes the gap over it.
void Collection::atFree(int16_t index) {
  Item item = itemAt(index);
  removeAt(index);
  disposeItem(item);
}

void Collection::freeAll() {
  for (int16_t i = 0; i < count; ++i) {
    disposeItem(items_[i]);
  }
  count = 0;
}

// load reads the fields in this order. The limit is written, not capacity_, so a collection loaded
// and stored again keeps its promised size.
void Collection::store(Stream& stream) const {
  stream.writeI16(count);
  stream.writeI16(limit);
  stream.writeI16(delta);
  for (int16_t i = 0; i < count; ++i) {
    writeItem(stream, items_[i]);
  }
}

// Replaces the present contents: old items are freed even if the stored count is then refused.
void Collection::load(Stream& stream) {
  freeAll();
  setLimit(0);
  const int16_t storedCount = stream.readI16();
  const int16_t storedLimit = stream.readI16();
  const int16_t storedDelta = stream.readI16();
  // Every item's stored form takes at least one byte, so a count the stream cannot
  // hold is damage, caught before anything is allocated for it.
  if (!stream.checkCount(storedCount, 1, MaxCollectionSize)) {
    return;
  }
  delta = storedDelta;
  // Only the stored count is allocated here: 3 items with a stored limit of 1000 take 3 slots.
  setLimit(storedCount);
  if (capacity_ < storedCount) {
    // A derived setLimit refused the array (memory is low): the items have no room.
    stream.invalidData(storedCount);
    return;
  }
  // A stored limit below the count is raised to it.
  limit = std::clamp(storedLimit, storedCount, MaxCollectionSize);
  count = storedCount;
  for (int16_t i = 0; i < count; ++i) {
    // Once the stream fails, the remaining slots become null, so every index below count holds a
    // defined value.
    items_[i] = stream.ok() ? readItem(stream) : nullptr;
  }
}

BaseObject* Collection::loadNew(Stream& stream) {
  auto* collection = new Collection();
  collection->load(stream);
  return collection;
}

const void* SortedCollection::itemKey(Item item) { return item; }

// Items below low sort before the key, and items above high do not. On a match, duplicates make
// the search go on to the left, while otherwise low = mid ends the loop. For key 3 in 1, 3, 3, 5
// with duplicates, mid 1 matches, mid 0 is smaller, and index ends at 1. An empty collection
// answers false with index 0.
bool SortedCollection::search(const void* key, int16_t& index) {
  int low = 0;
  int high = count - 1;
  bool found = false;
  while (low <= high) {
    const int mid = static_cast<int>(static_cast<unsigned>(low + high) / 2);
    const int c = compare(itemKey(itemAt(static_cast<int16_t>(mid))), key);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (!duplicates) {
          low = mid;
        }
      }
    }
  }
  index = static_cast<int16_t>(low);
  return found;
}

// search sets i whether or not it finds the key, so i is the insertion place in both cases.
void SortedCollection::insert(Item item) {
  int16_t i = 0;
  if (!search(itemKey(item), i) || duplicates) {
    insertAt(i, item);
  }
}

int16_t SortedCollection::indexOf(Item item) {
  int16_t i = 0;
  if (!search(itemKey(item), i)) {
    return -1;
  }
  if (!duplicates) {
    return i;
  }
  // search gives only the first item with an equal key, so the exact reference is looked for from
  // there to the end.
  while (i < count && itemAt(i) != item) {
    ++i;
  }
  return i < count ? i : static_cast<int16_t>(-1);
}

void SortedCollection::store(Stream& stream) const {
  Collection::store(stream);
  stream.writeU8(duplicates ? 1 : 0);
}

// The items are not sorted again, so they must have been stored in the order compare defines, or
// search will miss some.
void SortedCollection::load(Stream& stream) {
  Collection::load(stream);
  duplicates = stream.readU8() != 0;
}

void StringCollection::disposeItem(Item item) { delete static_cast<std::string*>(item); }

Collection::Item StringCollection::readItem(Stream& stream) {
  return makeItem(stream.readString());
}

void StringCollection::writeItem(Stream& stream, Item item) const {
  stream.writeString(textOf(item));
}

// Plain char may be signed, which would sort bytes from 0x80 up before the letters; the casts
// prevent that. When the common part is equal the shorter string comes first: "ab" against "abc"
// gives 2 - 3 = -1.
int StringCollection::compareStrings(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (d != 0) {
      return d;
    }
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int StringCollection::compare(const void* key1, const void* key2) {
  return compareStrings(textOf(const_cast<void*>(key1)), textOf(const_cast<void*>(key2)));
}

Collection::Item StringCollection::makeItem(std::string_view text) {
  return text.empty() ? nullptr : new std::string(text);
}

std::string_view StringCollection::textOf(Item item) {
  return item == nullptr ? std::string_view() : std::string_view(*static_cast<std::string*>(item));
}

// A refused item shows only in an unchanged count, as insert answers nothing. The pointer could
// not tell, since the empty string is null even when it goes in. The refused copy is freed here
// because insert leaves it with the caller.
bool StringCollection::insertString(std::string_view text) {
  Item item = makeItem(text);
  const int16_t before = count;
  insert(item);
  if (count == before) {
    disposeItem(item);
    return false;
  }
  return true;
}

BaseObject* StringCollection::loadNew(Stream& stream) {
  auto* collection = new StringCollection();
  collection->load(stream);
  return collection;
}

namespace {

// store is virtual, so this one function also writes the duplicates byte of a StringCollection.
void storeCollection(const BaseObject& object, Stream& stream) {
  static_cast<const Collection&>(object).store(stream);
}

StreamRegistration collectionRegistrations[] = {
    {CollectionTypeId, &typeid(Collection), &Collection::loadNew, &storeCollection},
    {StringCollectionTypeId, &typeid(StringCollection), &StringCollection::loadNew,
     &storeCollection},
};

} // namespace

void registerCollections() {
  // Several units and programs may each ask for the collections; once is enough.
  registerTypes(collectionRegistrations);
}

} // namespace qv
