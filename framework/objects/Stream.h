// Streams: positioned byte sequences with a sticky error status, and the
// registry of storable classes that lets a stream carry objects as records
// (a 16-bit type id, then the class's stored form).
//
// A stream never throws and never reads or writes outside the caller's buffer.
// Once `status` leaves StreamOk every operation is inert (reads give zeros), so a
// caller may run a whole load or store and look at `status` once at the end.
// Input is treated as hostile: `readObject` limits nesting, destroys an object
// whose load left the stream in error, and counts read from a stream can be
// checked against what the stream can still hold (`checkCount`).
#pragma once

#include <quillview/devices/BaseObject.h>
#include <quillview/devices/Geometry.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

namespace qv {

// Status codes.
constexpr int16_t StreamOk = 0;
constexpr int16_t StreamAccessError = -1;    // an OS call failed; info: errno
constexpr int16_t StreamOpenError = -2;      // cannot open/create; info: errno (0: buffer size 0)
constexpr int16_t StreamReadShort = -3;      // fewer bytes than asked for; info 0
constexpr int16_t StreamWriteShort = -4;     // the OS wrote fewer bytes; info 0
constexpr int16_t StreamUnregisteredId = -5; // readObject met an unknown id; info: the id
constexpr int16_t StreamUnregisteredClass = -6; // writeObject got an unknown class; info: class id
// Stored data that cannot be right (a count beyond its ceiling or beyond what the
// stream still holds, objects nested too deep); info: the offending value, cut to 16 bits.
constexpr int16_t StreamInvalidData = -7;

// Nesting limit of `readObject` (a record inside a record inside ...).
constexpr int MaxObjectNesting = 64;

class Stream;

// Program-wide: when set, every stream error calls it with the stream.
using StreamErrorHook = void (*)(Stream& stream);
extern StreamErrorHook streamErrorHook;

// One record per storable class, program-lifetime (static storage): the registry
// links the records themselves and never copies them.
struct StreamRegistration {
  // Builds a new object from its stored form (the type id is already read). The
  // object it answers must be destroyable at every point of its load: when the
  // stream is in error afterwards, `readObject` destroys it.
  using LoadFunction = BaseObject* (*)(Stream& stream);
  // Writes the object's stored form (after the type id).
  using StoreFunction = void (*)(const BaseObject& object, Stream& stream);

  uint16_t typeId = 0;                 // written in front of each object; 0 is the absent object
  const std::type_info* classRef = {}; // the class: typeid(TheClass)
  LoadFunction load = nullptr;         // none: the class is only ever written
  StoreFunction store = nullptr;       // none: the class is only ever read
  const StreamRegistration* next = nullptr; // set by registerType
};

// Adds a class to the registry, newest first. Ends the program with run-time error
// 212 when the id is 0, when the record is not in static storage (a namespace-scope
// or function-local static), when the record is already registered, or when another
// record with the same id could be chosen for the same direction (both can load,
// or both can store). A load-only and a store-only record may share an id.
void registerType(StreamRegistration& registration);
// Registers every record of a unit's table. A unit's routine may be reached on
// several start-up paths: when the table's first record is already registered,
// the whole table is, and nothing happens.
void registerTypes(std::span<StreamRegistration> table);
// The newest record with a load operation for `typeId`; none when there is none.
const StreamRegistration* findRegistration(uint16_t typeId);
// The newest record with a store operation for the class of `object`; none when none.
const StreamRegistration* findRegistration(const BaseObject& object);

// The usual load and store functions for a class with a load constructor
// `T(Stream&)` and a `store(Stream&) const` operation.
template <class T> BaseObject* loadObject(Stream& stream) { return new T(stream); }
template <class T> void storeObject(const BaseObject& object, Stream& stream) {
  static_cast<const T&>(object).store(stream);
}
// A registration record for such a class.
template <class T> StreamRegistration registrationFor(uint16_t typeId) {
  return StreamRegistration{typeId, &typeid(T), &loadObject<T>, &storeObject<T>, nullptr};
}

class Stream : public BaseObject {
public:
  int16_t status = StreamOk;
  int16_t errorInfo = 0;

  // --- Virtual operations ----------------------------------------------------
  // Records the first error (status stays at the first code) and calls the hook.
  // Programs override it to change what an error does.
  virtual void error(int16_t code, int16_t info);
  // Writes out what is waiting; the base has nothing to do.
  virtual void flush() {}
  // The current position; -1 when the stream is in error.
  virtual int32_t position() = 0;
  // The size; -1 when the stream is in error.
  virtual int32_t size() = 0;
  // Reads exactly `count` bytes; on any failure all `count` bytes are zero.
  virtual void read(void* buffer, size_t count) = 0;
  virtual void seek(int32_t pos) = 0;
  // Cuts the stream at the current position.
  virtual void truncate() = 0;
  virtual void write(const void* buffer, size_t count) = 0;

  // --- Numbers, little-endian ------------------------------------------------
  uint8_t readU8();
  int8_t readI8();
  uint16_t readU16();
  int16_t readI16();
  uint32_t readU32();
  int32_t readI32();
  void writeU8(uint8_t value);
  void writeI8(int8_t value);
  void writeU16(uint16_t value);
  void writeI16(int16_t value);
  void writeU32(uint32_t value);
  void writeI32(int32_t value);
  // A point is x, y (16 bits each); a rectangle a.x, a.y, b.x, b.y.
  Point readPoint();
  void writePoint(Point p);
  Rect readRect();
  void writeRect(const Rect& r);

  // --- Strings -----------------------------------------------------------------
  // A length byte and the characters; the empty string is one 0 byte and reads back
  // as the empty string (none). Strings longer than 255 characters are stored cut.
  std::string readString();
  void writeString(std::string_view s);

  // --- Objects -------------------------------------------------------------------
  // Reads an object record. Answers none for type id 0, for an unknown id
  // (StreamUnregisteredId), beyond MaxObjectNesting (StreamInvalidData), or when the
  // stream is in error after the load (the partly read object is destroyed).
  // The caller owns the result.
  BaseObject* readObject();
  // Writes an object record: 00 00 for none; nothing at all (and
  // StreamUnregisteredClass) for a class without a store registration.
  void writeObject(const BaseObject* object);

  // --- Checks for stored counts --------------------------------------------------
  // The bytes between the position and the end (0 when in error).
  int64_t remaining();
  // Whether `count` items of at least `minimumItemBytes` bytes each can still be in
  // the stream and `count` is within 0 ... `ceiling`. On false the stream is put into
  // error: StreamInvalidData beyond the ceiling or below 0, StreamReadShort when the
  // stream is too short.
  bool checkCount(int64_t count, int64_t minimumItemBytes, int64_t ceiling);
  // Puts the stream into StreamInvalidData with `value` (cut to 16 bits) as info.
  void invalidData(int64_t value);

  bool ok() const { return status == StreamOk; }

  // The readObject nesting of the current load (0 outside any load).
  static int objectNesting();
};

} // namespace qv
