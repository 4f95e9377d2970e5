/*
 * Supplies the objects tests with byte fixtures, temporary files and two small storable classes.
 * Expected bytes are written as hex text, turned into vectors and joined, and workedExample builds
 * a whole executable that way. Temporary paths share one folder per process, which is removed when
 * the run ends. Leaf and Box count their live instances, so a test can tell whether a failed load
 * left objects behind. They must be registered through registerTestTypes before a stream can store
 * or load them.
 */
#include "TestSupport.h"

#include <quillview/objects/Collection.h>
#include <quillview/objects/StringTable.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qv::test {

Bytes hex(std::string_view text) {
  Bytes out;
  // -1 means that no first digit is waiting. Characters that are not hex digits are skipped
  // without clearing it, and a last digit without a partner is dropped.
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      continue;
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string toHex(const Bytes& bytes) {
  std::string out;
  // Room for two digits, the blank and the closing zero. Each byte brings its own blank, so the
  // text ends with one.
  char cell[4];
  for (uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    out += cell;
  }
  return out;
}

namespace {

std::filesystem::path tempFolder() {
  const char* base = std::getenv("QV_TEST_TMP");
  std::filesystem::path dir = base != nullptr ? base : std::filesystem::temp_directory_path();
  // The process id keeps test programs that run at the same time out of each other's files.
  return dir / ("objects-" + std::to_string(::getpid()));
}

// Removes the test's temporary folder when the whole run is over (not in the
// children of death tests, which end without tearing down).
class TempFolderCleanup : public ::testing::Environment {
public:
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed clean-up does not fail the run.
    std::error_code ignored;
    std::filesystem::remove_all(tempFolder(), ignored);
  }
};

// Registered during static initialisation, before the tests start. The framework takes ownership
// of the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const cleanup =
    ::testing::AddGlobalTestEnvironment(new TempFolderCleanup);

} // namespace

std::string tempPath(const std::string& name) {
  const std::filesystem::path dir = tempFolder();
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / name;
  // Asking for the same name again deletes the file made before, so keep the returned path instead
  // of calling twice. A folder that is not empty makes this throw.
  std::filesystem::remove(path);
  return path.string();
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just like an empty file.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The demo's executable as the walk sees it: an "MZ" image of 80 pages with 480
// bytes in the last, an "FBOV" block of 80027 bytes, then the 3558-byte resource
// block with six records (only their type ids are filled in) and the index.
Bytes workedExample() {
  // 80 pages of 512 bytes with 480 in the last make 79 * 512 + 480 = 40928.
  Bytes image = hex("4D 5A E0 01 50 00");
  image.resize(40928);
  // 9B 38 01 00 is 80027, and the 8 header bytes bring it to 80035. The resource block therefore
  // starts at 40928 + 80035 = 120963.
  Bytes overlay = hex("46 42 4F 56 9B 38 01 00");
  overlay.resize(80035);
  // The size DE 0D is 3550 without the first 8 bytes, so 3558 in all. 63 0D is 3427, the index
  // position, and must equal the resize below.
  Bytes block = hex("46 42 50 52  DE 0D 00 00  63 0D 00 00");
  block.resize(3427);
  const std::pair<size_t, uint8_t> records[] = {{12, 0x28},   {536, 0x2A},  {639, 0x40},
                                                {1139, 0x0A}, {1333, 0x1A}, {2970, 0x43}};
  for (const auto& [pos, typeId] : records) {
    block[pos] = typeId;
  }
  // Each entry is a position, a size, a name length and the name: 73 04 is 1139 and C2 is 194 for
  // AboutDialog. The positions must match the records above. The index takes 131 bytes, which ends
  // the block at 3558.
  block = block + hex("06 00 08 00 08 00") +                               //
          hex("73 04 00 00 C2 00 00 00 0B") + ascii("AboutDialog") +       //
          hex("9A 0B 00 00 C9 01 00 00 0B") + ascii("ChDirDialog") +       //
          hex("35 05 00 00 65 06 00 00 11") + ascii("ColorSelectDialog") + //
          hex("7F 02 00 00 F4 01 00 00 0E") + ascii("FileOpenDialog") +    //
          hex("0C 00 00 00 0C 02 00 00 07") + ascii("MenuBar") +           //
          hex("18 02 00 00 67 00 00 00 0A") + ascii("StatusLine") + hex("00");
  return image + overlay + block;
}

int Leaf::live = 0;
int Box::live = 0;

Leaf::Leaf(uint16_t n, std::string t) : number(n), text(std::move(t)) { ++live; }
Leaf::Leaf(qv::Stream& s) {
  // Counted before reading, so a leaf whose data is cut short still balances the decrement in its
  // destructor.
  ++live;
  number = s.readU16();
  text = s.readString();
}
Leaf::~Leaf() { --live; }
// The order must match the stream constructor: number first, then string.
void Leaf::store(qv::Stream& s) const {
  s.writeU16(number);
  s.writeString(text);
}

Box::Box(qv::BaseObject* c) : content(c) { ++live; }
Box::Box(qv::Stream& s) {
  ++live;
  // Reads a complete record, so boxes nest by recursion through readObject.
  content = s.readObject();
}
Box::~Box() {
  // The box owns its content, so an object given to it must not be destroyed elsewhere.
  qv::destroy(content);
  --live;
}
void Box::store(qv::Stream& s) const { s.writeObject(content); }

void registerTestTypes() {
  // Registering the Leaf id a second time would end the program with run-time error 212, and the
  // fixtures call this before each test.
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  // Static because the registry refers to the record itself and refuses one on the stack or heap.
  static qv::StreamRegistration leaf = qv::registrationFor<Leaf>(LeafTypeId);
  static qv::StreamRegistration box = qv::registrationFor<Box>(BoxTypeId);
  qv::registerType(leaf);
  qv::registerType(box);
  qv::registerCollections();
  qv::registerStringTables();
}

} // namespace qv::test
