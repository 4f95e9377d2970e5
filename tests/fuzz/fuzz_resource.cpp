// Resource files and object streams from arbitrary bytes: the block walk (MZ,
// ELF and "FB" blocks), the index, and every object the objects layer loads
// (collections, string collections, string lists). Any input must end in a
// clean error or valid objects; the sanitizers catch the rest.
#include <quillview/objects/Collection.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/objects/StringTable.h>

#include <cstddef>
#include <cstdint>
#include <span>

using namespace qv;

namespace {

void exercise(BaseObject* object) {
  if (auto* table = dynamic_cast<StringTable*>(object)) {
    for (const uint16_t key : std::initializer_list<uint16_t>{0, 1, 2, 5, 100, 0xFFFF}) {
      (void)table->get(key);
    }
  } else if (auto* strings = dynamic_cast<StringCollection*>(object)) {
    int16_t at = 0;
    std::string probe = "probe";
    (void)strings->search(&probe, at);
  }
  destroy(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    registerCollections();
    registerStringTables();
    return true;
  }();
  (void)registered;
  const std::span<const uint8_t> bytes(data, size);

  auto* rf = new ResourceFile(new MemoryStream(bytes));
  for (int16_t i = 0; i < rf->count(); ++i) {
    exercise(rf->get(rf->keyAt(i)));
  }
  rf->destroy();

  MemoryStream objects(bytes);
  for (int i = 0; i < 8 && objects.ok(); ++i) {
    exercise(objects.readObject());
  }
  return 0;
}
