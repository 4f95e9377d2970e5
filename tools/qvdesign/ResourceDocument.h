// A resource file opened for editing: every resource in the order its record
// was put, each with its stored bytes and, when its class is registered, the
// object loaded from them. Saving writes a new block through the framework's
// streams (edited objects stored by their registrations, the records of the others
// copied byte for byte) and replaces the file atomically; a file that
// carried its block behind an executable image keeps the image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/BaseObject.h>

namespace qv {

struct DesignResource {
  std::string key;
  std::vector<uint8_t> record;  // the stored record as read (or as last stored)
  BaseObject* object = nullptr; // owned; none when the class cannot be loaded
  bool edited = false;          // object changed since the record was read
};

class ResourceDocument {
public:
  ResourceDocument() = default;
  ~ResourceDocument();
  ResourceDocument(const ResourceDocument&) = delete;
  ResourceDocument& operator=(const ResourceDocument&) = delete;

  // Reads `path` (a missing file is a new, empty document). False with `error` set
  // when the file cannot be read or its block is damaged; the document is then empty.
  bool open(const std::string& path, std::string& error);
  // Writes the document to `path` (the file it was opened from when empty). False
  // with `error` set when any resource cannot be stored or the file cannot be
  // replaced; the old file then stays as it was.
  bool save(const std::string& path, std::string& error);
  // The bytes `save` would write.
  bool build(std::vector<uint8_t>& out, std::string& error);

  int count() const { return static_cast<int>(resources_.size()); }
  DesignResource& at(int i) { return resources_[static_cast<size_t>(i)]; }
  // The index of `key`, -1 when absent.
  int find(std::string_view key) const;
  // The class name of resource `i`'s record ("?" and its type id when unknown).
  std::string kind(int i) const;

  // Each answers false (and changes nothing) for an absent key, a taken or empty
  // new key, or a key longer than 255 bytes.
  bool rename(std::string_view key, std::string_view newKey);
  bool duplicate(std::string_view key, std::string_view newKey);
  bool remove(std::string_view key);
  // Takes ownership of `object` (destroyed when the key is refused).
  bool add(std::string_view key, BaseObject* object);
  // Marks resource `i`'s object changed, to be stored again on save.
  void touch(int i);
  void markModified() { modified_ = true; }

  const std::string& path() const { return path_; }
  bool modified() const { return modified_; }

private:
  bool keyUsable(std::string_view key) const;
  void clear();

  std::string path_;
  std::vector<uint8_t> prefix_; // the bytes before the block (an executable's image)
  std::vector<DesignResource> resources_;
  bool modified_ = false;
};

// The class name stored under `typeId`; empty when the designer does not know it.
std::string_view className(uint16_t typeId);
// Registers every class a resource file of the framework, the demo and the forms
// generator holds. Safe to call more than once.
void registerDesignerTypes();

} // namespace qv
