// Helpers for the objects tests: byte fixtures written as hex, temporary files,
// and two small storable test classes registered under ids outside the system's
// table (a counted leaf, and a box holding one nested object).
#pragma once

#include <quillview/objects/Stream.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

using Bytes = std::vector<uint8_t>;

// "46 42 50 52" -> {0x46, 0x42, 0x50, 0x52}; blanks and line breaks are ignored.
Bytes hex(std::string_view text);
// The characters of `text` as bytes.
Bytes ascii(std::string_view text);
// Concatenation.
Bytes operator+(Bytes a, const Bytes& b);
// "46 42 ..." for failure messages.
std::string toHex(const Bytes& bytes);

// The demo's executable as the resource walk sees it: an "MZ" image, an "FBOV"
// block and the 3558-byte resource block of six records at 120963.
Bytes workedExample();

// A fresh path under the test's temporary folder.
std::string tempPath(const std::string& name);
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);

constexpr uint16_t LeafTypeId = 30001;
constexpr uint16_t BoxTypeId = 30002;

// A storable leaf: a 16-bit number and a string. `live` counts the leaves alive.
class Leaf : public qv::BaseObject {
public:
  static int live;
  uint16_t number = 0;
  std::string text;

  Leaf(uint16_t n, std::string t);
  explicit Leaf(qv::Stream& s);
  ~Leaf() override;
  void store(qv::Stream& s) const;
};

// A storable box holding one object (or none); destroying it destroys the content.
class Box : public qv::BaseObject {
public:
  static int live;
  qv::BaseObject* content = nullptr;

  explicit Box(qv::BaseObject* c);
  explicit Box(qv::Stream& s);
  ~Box() override;
  void store(qv::Stream& s) const;
};

// Registers Leaf, Box and the objects layer's own classes, once per process.
void registerTestTypes();

} // namespace qv::test
