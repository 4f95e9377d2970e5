// The stream base: numbers, strings and object records on top of the raw
// operations, and the registry of storable classes.
#include <quillview/objects/Stream.h>

#include <quillview/devices/host/RunError.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <link.h>

namespace qv {

StreamErrorHook streamErrorHook = nullptr;

namespace {

// Head of a list threaded through the records' own `next` fields; new records go in front, so a
// walk meets the newest first.
const StreamRegistration* registry = nullptr;
// Counts the `readObject` calls now inside a load, for the whole program: a load that reads from a
// second stream adds to the same depth.
int nesting = 0;

// Keeps the low 16 bits as a pattern: 40000 comes out as -25536.
int16_t cut16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// The 16-bit identity reported for a class that has no registration.
int16_t classIdentity(const BaseObject& object) {
  return cut16(static_cast<int64_t>(typeid(object).hash_code() & 0xFFFF));
}

// Whether `address` lies in the writable data of a loaded program image (its data
// and zero-filled sections): where static and function-local static objects live,
// and neither the heap nor a stack does.
bool inStaticStorage(const void* address) {
  struct Search {
    uintptr_t address;
    bool found;
  } search{reinterpret_cast<uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) {
            continue;
          }
          // Segment addresses are relative to where the image was loaded. p_memsz also covers the
          // zero-filled part: p_vaddr 0x4000 with p_memsz 0x300 in an image at 0x10000 spans
          // 0x14000 to 0x142FF.
          const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (s->address >= start && s->address < start + segment.p_memsz) {
            s->found = true;
            return 1;
          }
        }
        return 0;
      },
      &search);
  return search.found;
}

} // namespace

void registerType(StreamRegistration& registration) {
  // The registry links the records themselves for the rest of the program, so a
  // record that can go away (on the heap or a stack) would leave it dangling.
  if (registration.typeId == 0 || !inStaticStorage(&registration)) {
    runError(RegistrationError);
  }
  // The whole list is checked before anything is linked. Linking a record twice would point its
  // `next` back into the list and make a cycle that a failed lookup could not leave.
  for (const StreamRegistration* r = registry; r != nullptr; r = r->next) {
    const bool sameId = r->typeId == registration.typeId;
    if (r == &registration ||
        (sameId && ((r->load != nullptr && registration.load != nullptr) ||
                    (r->store != nullptr && registration.store != nullptr)))) {
      runError(RegistrationError);
    }
  }
  registration.next = registry;
  registry = &registration;
}

void registerTypes(std::span<StreamRegistration> table) {
  if (table.empty()) {
    return;
  }
  for (const StreamRegistration* r = registry; r != nullptr; r = r->next) {
    if (r == &table.front()) {
      return;
    }
  }
  for (StreamRegistration& record : table) {
    registerType(record);
  }
}

const StreamRegistration* findRegistration(uint16_t typeId) {
  for (const StreamRegistration* r = registry; r != nullptr; r = r->next) {
    // A store-only record under the same id is passed over, so the search goes on to the one that
    // can load.
    if (r->typeId == typeId && r->load != nullptr) {
      return r;
    }
  }
  return nullptr;
}

const StreamRegistration* findRegistration(const BaseObject& object) {
  const std::type_info& type = typeid(object);
  for (const StreamRegistration* r = registry; r != nullptr; r = r->next) {
    // Only the exact dynamic class matches: an object of an unregistered subclass is not found
    // under its base's record, and so is not stored under an id meant for the base.
    if (r->store != nullptr && r->classRef != nullptr && *r->classRef == type) {
      return r;
    }
  }
  return nullptr;
}

void Stream::error(int16_t code, int16_t info) {
  // The first error is the one worth reporting; later ones are its consequences.
  if (status == StreamOk) {
    status = code;
    errorInfo = info;
  }
  // Runs for later errors too, after the status is set; the hook then still sees the first code.
  if (streamErrorHook != nullptr) {
    streamErrorHook(*this);
  }
}

namespace {

// A failed read leaves zeros, so the result is then 0. Working down from the last byte, 34 12
// gives 0x12 and then 0x1234, whatever the host's own byte order.
template <size_t N> uint64_t readLittle(Stream& s) {
  std::array<uint8_t, N> bytes{};
  s.read(bytes.data(), N);
  uint64_t value = 0;
  for (size_t i = N; i-- > 0;) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

template <size_t N> void writeLittle(Stream& s, uint64_t value) {
  std::array<uint8_t, N> bytes{};
  for (size_t i = 0; i < N; ++i) {
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  s.write(bytes.data(), N);
}

} // namespace

uint8_t Stream::readU8() { return static_cast<uint8_t>(readLittle<1>(*this)); }
int8_t Stream::readI8() { return static_cast<int8_t>(readU8()); }
uint16_t Stream::readU16() { return static_cast<uint16_t>(readLittle<2>(*this)); }
int16_t Stream::readI16() { return static_cast<int16_t>(readU16()); }
uint32_t Stream::readU32() { return static_cast<uint32_t>(readLittle<4>(*this)); }
int32_t Stream::readI32() { return static_cast<int32_t>(readU32()); }
void Stream::writeU8(uint8_t value) { writeLittle<1>(*this, value); }
void Stream::writeI8(int8_t value) { writeU8(static_cast<uint8_t>(value)); }
void Stream::writeU16(uint16_t value) { writeLittle<2>(*this, value); }
void Stream::writeI16(int16_t value) { writeU16(static_cast<uint16_t>(value)); }
void Stream::writeU32(uint32_t value) { writeLittle<4>(*this, value); }
void Stream::writeI32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }

Point Stream::readPoint() {
  // Two statements, since C++ leaves the order of evaluating call arguments open and x must be
  // read before y.
  const int16_t x = readI16();
  const int16_t y = readI16();
  return Point(x, y);
}

void Stream::writePoint(Point p) {
  writeI16(p.x);
  writeI16(p.y);
}

Rect Stream::readRect() {
  const Point a = readPoint();
  const Point b = readPoint();
  return Rect(a, b);
}

void Stream::writeRect(const Rect& r) {
  writePoint(r.a);
  writePoint(r.b);
}

std::string Stream::readString() {
  const uint8_t length = readU8();
  if (length == 0) {
    return {};
  }
  std::array<char, 255> characters{};
  read(characters.data(), length);
  // Without this a short read would come back as a string of `length` zero characters.
  if (!ok()) {
    return {};
  }
  return std::string(characters.data(), length);
}

void Stream::writeString(std::string_view s) {
  const size_t length = s.size() > 255 ? 255 : s.size();
  writeU8(static_cast<uint8_t>(length));
  if (length > 0) {
    write(s.data(), length);
  }
}

BaseObject* Stream::readObject() {
  const uint16_t typeId = readU16();
  if (typeId == 0 || !ok()) {
    return nullptr;
  }
  const StreamRegistration* r = findRegistration(typeId);
  if (r == nullptr) {
    error(StreamUnregisteredId, cut16(typeId));
    return nullptr;
  }
  // A load that reads child objects comes back through here, so this bounds the recursion on the
  // call stack: with 64 loads running, the next record is refused and 65 is reported.
  if (nesting >= MaxObjectNesting) {
    invalidData(nesting + 1);
    return nullptr;
  }
  ++nesting;
  BaseObject* object = r->load(*this);
  --nesting;
  // The status is sticky, so a failure deep inside shows at each enclosing level as the calls
  // return, and each level destroys its own object.
  if (!ok()) {
    qv::destroy(object);
    return nullptr;
  }
  return object;
}

void Stream::writeObject(const BaseObject* object) {
  if (object == nullptr) {
    writeU16(0);
    return;
  }
  // Looked up before anything is written, so an unknown class leaves no id behind.
  const StreamRegistration* r = findRegistration(*object);
  if (r == nullptr) {
    error(StreamUnregisteredClass, classIdentity(*object));
    return;
  }
  writeU16(r->typeId);
  r->store(*object, *this);
}

int64_t Stream::remaining() {
  if (!ok()) {
    return 0;
  }
  const int32_t end = size();
  const int32_t here = position();
  if (!ok() || end < here) {
    return 0;
  }
  return static_cast<int64_t>(end) - here;
}

bool Stream::checkCount(int64_t count, int64_t minimumItemBytes, int64_t ceiling) {
  if (!ok()) {
    return false;
  }
  if (count < 0 || count > ceiling) {
    invalidData(count);
    return false;
  }
  // Lets a loader check a stored count before it allocates: 1000 items of 6 bytes with 5000 bytes
  // left fail here. The product is formed in 64 bits.
  if (count * minimumItemBytes > remaining()) {
    // `remaining` answers 0 after failing itself; that error is already recorded, and a second one
    // would call the hook again.
    if (ok()) {
      error(StreamReadShort, 0);
    }
    return false;
  }
  return true;
}

void Stream::invalidData(int64_t value) { error(StreamInvalidData, cut16(value)); }

int Stream::objectNesting() { return nesting; }

} // namespace qv
