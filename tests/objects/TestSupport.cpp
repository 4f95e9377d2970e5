#include "TestSupport.h"

#include "objects/Collection.h"
#include "objects/StringTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qvtest {

Bytes hex(std::string_view text) {
  Bytes out;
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
  char cell[4];
  for (uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    out += cell;
  }
  return out;
}

std::string tempPath(const std::string& name) {
  const char* base = std::getenv("QV_TEST_TMP");
  std::filesystem::path dir = base != nullptr ? base : std::filesystem::temp_directory_path();
  dir /= "objects-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / name;
  std::filesystem::remove(path);
  return path.string();
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

int Leaf::live = 0;
int Box::live = 0;

Leaf::Leaf(uint16_t n, std::string t) : number(n), text(std::move(t)) { ++live; }
Leaf::Leaf(qv::Stream& s) {
  ++live;
  number = s.readU16();
  text = s.readString();
}
Leaf::~Leaf() { --live; }
void Leaf::store(qv::Stream& s) const {
  s.writeU16(number);
  s.writeString(text);
}

Box::Box(qv::BaseObject* c) : content(c) { ++live; }
Box::Box(qv::Stream& s) {
  ++live;
  content = s.readObject();
}
Box::~Box() {
  qv::destroy(content);
  --live;
}
void Box::store(qv::Stream& s) const { s.writeObject(content); }

void registerTestTypes() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  static qv::StreamRegistration leaf = qv::registrationFor<Leaf>(LeafTypeId);
  static qv::StreamRegistration box = qv::registrationFor<Box>(BoxTypeId);
  qv::registerType(leaf);
  qv::registerType(box);
  qv::registerCollections();
  qv::registerStringTables();
}

} // namespace qvtest
