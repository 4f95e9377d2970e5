// Reading a resource file into the designer and writing it back.
#include "ResourceDocument.h"

#include <algorithm>
#include <cstring>

#include "DemoResources.h"
#include "FormRegistration.h"
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/editor/Editor.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/objects/StringTable.h>
#include <quillview/objects/TypeIds.h>
#include <quillview/stddialogs/StdDialogRegistration.h>

namespace qv {

namespace {

// Inclusive limit tested by keyUsable: a key of 255 bytes passes, one of 256 is refused.
constexpr size_t MaxKeyLength = 255;

struct NamedId {
  uint16_t id;
  std::string_view name;
};

// Searched from the front by className, so the order is free. Loading does not consult this table;
// a type id absent from it only changes what `kind` shows.
constexpr NamedId classNames[] = {
    {ViewTypeId, "View"},
    {FrameTypeId, "Frame"},
    {ScrollBarTypeId, "ScrollBar"},
    {ScrollingViewTypeId, "ScrollingView"},
    {ListPaneTypeId, "ListPane"},
    {GroupTypeId, "Group"},
    {WindowTypeId, "Window"},
    {DialogTypeId, "Dialog"},
    {InputLineTypeId, "InputLine"},
    {ButtonTypeId, "Button"},
    {ChoiceGroupTypeId, "ChoiceGroup"},
    {RadioButtonsTypeId, "RadioButtons"},
    {CheckBoxesTypeId, "CheckBoxes"},
    {ListBoxTypeId, "ListBox"},
    {StaticTextTypeId, "StaticText"},
    {LabelTypeId, "Label"},
    {HistoryButtonTypeId, "HistoryButton"},
    {FormattedTextTypeId, "FormattedText"},
    {ColorDialogTypeId, "ColorDialog"},
    {BackgroundTypeId, "Background"},
    {DesktopTypeId, "Desktop"},
    {MenuBarTypeId, "MenuBar"},
    {DropDownMenuTypeId, "DropDownMenu"},
    {StatusLineTypeId, "StatusLine"},
    {CollectionTypeId, "Collection"},
    {StringCollectionTypeId, "StringCollection"},
    {StringTableTypeId, "StringTable"},
    {FileDialogTypeId, "FileDialog"},
    {ChDirDialogTypeId, "ChDirDialog"},
    {EditorTypeId, "Editor"},
    {MemoTypeId, "Memo"},
    {FileEditorTypeId, "FileEditor"},
    {EditWindowTypeId, "EditWindow"},
    {RecordCollectionTypeId, "RecordCollection"},
    {RequiredInputLineTypeId, "RequiredInputLine"},
    {NumberInputLineTypeId, "NumberInputLine"},
    {DataFormTypeId, "DataForm"},
};

// The type id is the record's first two bytes, low byte first: 0x34, 0x12 gives 0x1234. A record
// too short to hold one gives 0.
uint16_t recordTypeId(const std::vector<uint8_t>& record) {
  if (record.size() < 2) {
    return 0;
  }
  return static_cast<uint16_t>(record[0] | (record[1] << 8));
}

// Loads one object from exactly the bytes of `record`; none when the class is
// unknown, the record is damaged, or the load leaves bytes unread (storing such an
// object again would lose them).
BaseObject* loadRecord(const std::vector<uint8_t>& record) {
  MemoryStream stream(record);
  BaseObject* object = stream.readObject();
  // Bytes left over count as a failure just like a stream error: for a 40-byte record, a load that
  // stops at 38 is discarded. The caller then has no object and keeps the raw bytes instead.
  if (object != nullptr && (!stream.ok() || stream.position() != stream.size())) {
    object->destroy();
    return nullptr;
  }
  return object;
}

// `record` is assigned only once the whole object has been written, so a failed store leaves the
// previous bytes intact. `touch` and `duplicate` pass live records and rely on this.
bool storeRecord(const BaseObject& object, std::vector<uint8_t>& record) {
  MemoryStream stream;
  stream.writeObject(&object);
  if (!stream.ok()) {
    return false;
  }
  record = stream.bytes();
  return true;
}

std::string errnoText(int code) { return std::strerror(code); }

} // namespace

std::string_view className(uint16_t typeId) {
  for (const NamedId& n : classNames) {
    if (n.id == typeId) {
      return n.name;
    }
  }
  return {};
}

// The initialiser of a function-local static runs once, so repeated calls register nothing twice.
// It has to run before `open`, since records of unregistered classes load without an object.
void registerDesignerTypes() {
  static const bool registered = [] {
    registerDemoResourceTypes();
    registerStdDialogs();
    registerEditorTypes();
    registerStringTables();
    registerFormTypes();
    return true;
  }();
  (void)registered;
}

// DesignResource has no destructor of its own, so the objects must be destroyed through `clear`.
ResourceDocument::~ResourceDocument() { clear(); }

// Leaves `path_` alone; `open` sets it right after clearing.
void ResourceDocument::clear() {
  for (DesignResource& r : resources_) {
    if (r.object != nullptr) {
      r.object->destroy();
    }
  }
  resources_.clear();
  prefix_.clear();
  modified_ = false;
}

bool ResourceDocument::open(const std::string& path, std::string& error) {
  clear();
  path_ = path;
  // `path_` is already set here, so a later `save` with an empty path creates the file.
  if (!fileExists(path)) {
    return true;
  }
  HostFile file;
  int rc = file.open(path, OpenMode::ReadOnly);
  int64_t length = 0;
  if (rc == 0) {
    rc = file.size(length);
  }
  // Stream positions and the entries' offsets are 32-bit signed, so a longer file could not be
  // addressed.
  if (rc == 0 && length > INT32_MAX) {
    error = path + ": too large for a resource file";
    return false;
  }
  // After a failed open or size query `rc` is not 0: the vector stays empty, the read is skipped,
  // and the error is reported once below.
  std::vector<uint8_t> bytes(static_cast<size_t>(rc == 0 ? length : 0));
  size_t got = 0;
  if (rc == 0 && !bytes.empty()) {
    rc = file.read(bytes.data(), bytes.size(), got);
    if (rc == 0 && got != bytes.size()) {
      error = path + ": read short";
      return false;
    }
  }
  if (rc != 0) {
    error = path + ": " + errnoText(rc);
    return false;
  }

  auto* resources = new ResourceFile(new MemoryStream(bytes));
  const bool streamOk = resources->stream->ok();
  const auto base = static_cast<size_t>(std::max(resources->basePos, 0));
  // The signature is compared in the raw bytes, at the offset where the ResourceFile places its
  // block. The bound is tested first so that memcmp stays inside the buffer.
  const bool found = base + 4 <= bytes.size() && std::memcmp(bytes.data() + base, "FBPR", 4) == 0;
  std::vector<ResourceEntry> entries;
  for (int16_t i = 0; streamOk && i < resources->count(); ++i) {
    // Entries are copied by value because the ResourceFile is destroyed before they are used.
    entries.push_back(*resources->index.entryAt(i));
  }
  resources->destroy();
  if (!streamOk) {
    error = path + ": the resource block is damaged";
    return false;
  }
  // If the block offset equals the file length there is nothing to misread, so an empty file opens
  // as an empty document. Bytes at that offset without the signature are refused, since saving
  // would drop them.
  if (!found && base < bytes.size()) {
    error = path + ": holds no resource block";
    return false;
  }
  prefix_.assign(bytes.begin(),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(base, bytes.size())));
  // Sorting by position makes the list follow the file's record order, which `build` then
  // reproduces.
  std::sort(entries.begin(), entries.end(),
            [](const ResourceEntry& a, const ResourceEntry& b) { return a.pos < b.pos; });
  for (const ResourceEntry& e : entries) {
    const size_t start = base + static_cast<size_t>(e.pos);
    // Positions count from the block's start, and its header takes 12 bytes: signature, size and
    // index position, 4 each. With base 0, a record at 12 of size 50 needs a file of at least 62
    // bytes. The sign tests come first because the sum is unsigned.
    if (e.pos < 12 || e.size < 0 || start + static_cast<size_t>(e.size) > bytes.size()) {
      error = path + ": the record of \"" + e.key + "\" lies outside the file";
      clear();
      return false;
    }
    DesignResource r;
    r.key = e.key;
    r.record.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    bytes.begin() +
                        static_cast<std::ptrdiff_t>(start + static_cast<size_t>(e.size)));
    // A null result is not an error: the resource stays listed, and `build` copies its record
    // unchanged.
    r.object = loadRecord(r.record);
    resources_.push_back(std::move(r));
  }
  return true;
}

bool ResourceDocument::build(std::vector<uint8_t>& out, std::string& error) {
  MemoryStream stream;
  stream.write(prefix_.data(), prefix_.size());
  const int32_t base = stream.position();
  stream.write("FBPR", 4);
  // Placeholders for the block size and the index position, neither known until the records and
  // the index are written.
  stream.writeU32(0);
  stream.writeI32(0);
  ResourceIndex index;
  for (DesignResource& r : resources_) {
    const int32_t start = stream.position();
    // An untouched resource keeps its bytes: the standard dialogs fill their lists
    // when they load, and storing them again would write what this machine shows.
    if (r.object != nullptr && r.edited) {
      std::vector<uint8_t> stored;
      if (!storeRecord(*r.object, stored)) {
        error = "\"" + r.key + "\" cannot be stored";
        index.freeAll();
        return false;
      }
      stream.write(stored.data(), stored.size());
    } else {
      stream.write(r.record.data(), r.record.size());
    }
    // The offset is relative to the block, not the file, so it stays right whatever the length of
    // the prefix.
    auto* entry = new ResourceEntry{start - base, stream.position() - start, r.key};
    index.insert(entry);
  }
  const int32_t indexPos = stream.position() - base;
  index.store(stream);
  // The index owns its entries only as the resource file's does: they are freed here.
  index.freeAll();
  const int32_t end = stream.position();
  // Fills in the placeholders. The size counts from behind its own field, hence the 8: with 100
  // bytes of records and a 20-byte index, the block is 132 bytes long, the size is 124 and the
  // index position 112.
  stream.seek(base + 4);
  stream.writeU32(static_cast<uint32_t>(end - base - 8));
  stream.writeI32(indexPos);
  if (!stream.ok()) {
    error = "the resource block cannot be written";
    return false;
  }
  out = stream.bytes();
  return true;
}

bool ResourceDocument::save(const std::string& path, std::string& error) {
  const std::string target = path.empty() ? path_ : path;
  std::vector<uint8_t> bytes;
  // Everything is built in memory first, so a resource that cannot be stored ends the save before
  // the target is touched.
  if (!build(bytes, error)) {
    return false;
  }
  const int rc = SafeFileWriter::writeWhole(
      target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (rc != 0) {
    error = target + ": " + errnoText(rc);
    return false;
  }
  // What was written is now what the file holds.
  for (DesignResource& r : resources_) {
    // The record must be refreshed before `edited` is cleared, because the next `build` copies the
    // record of an unedited resource instead of storing its object.
    if (r.object != nullptr && r.edited) {
      storeRecord(*r.object, r.record);
    }
    r.edited = false;
  }
  path_ = target;
  modified_ = false;
  return true;
}

int ResourceDocument::find(std::string_view key) const {
  for (size_t i = 0; i < resources_.size(); ++i) {
    if (resources_[i].key == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Reads the id from the record rather than the object, so it also answers for resources that could
// not be loaded. An unlisted id 4660 gives "? (type 4660)". `i` must be a valid index.
std::string ResourceDocument::kind(int i) const {
  const uint16_t id = recordTypeId(resources_[static_cast<size_t>(i)].record);
  const std::string_view name = className(id);
  return name.empty() ? "? (type " + std::to_string(id) + ")" : std::string(name);
}

bool ResourceDocument::keyUsable(std::string_view key) const {
  return !key.empty() && key.size() <= MaxKeyLength && find(key) < 0;
}

bool ResourceDocument::rename(std::string_view key, std::string_view newKey) {
  const int i = find(key);
  // Renaming a key to itself is refused too, since `find` sees it as taken.
  if (i < 0 || !keyUsable(newKey)) {
    return false;
  }
  resources_[static_cast<size_t>(i)].key = std::string(newKey);
  modified_ = true;
  return true;
}

bool ResourceDocument::duplicate(std::string_view key, std::string_view newKey) {
  const int i = find(key);
  if (i < 0 || !keyUsable(newKey)) {
    return false;
  }
  DesignResource copy;
  copy.key = std::string(newKey);
  const DesignResource& from = resources_[static_cast<size_t>(i)];
  copy.record = from.record;
  // Stores the live object so that the copy carries its current state; without an object, the
  // bytes copied above serve. The copy gets an object of its own, so the two can be edited and
  // destroyed independently.
  if (from.object != nullptr && !storeRecord(*from.object, copy.record)) {
    return false;
  }
  copy.object = loadRecord(copy.record);
  resources_.push_back(std::move(copy));
  modified_ = true;
  return true;
}

bool ResourceDocument::remove(std::string_view key) {
  const int i = find(key);
  if (i < 0) {
    return false;
  }
  if (resources_[static_cast<size_t>(i)].object != nullptr) {
    resources_[static_cast<size_t>(i)].object->destroy();
  }
  // Resources behind the removed one move down by one, so indexes obtained earlier from `find`
  // must be looked up again.
  resources_.erase(resources_.begin() + i);
  modified_ = true;
  return true;
}

bool ResourceDocument::add(std::string_view key, BaseObject* object) {
  DesignResource r;
  // Storing at once proves that the object can be stored and gives `kind` a record to read. On
  // refusal the object is destroyed, so the caller must not use it after a false answer.
  if (object == nullptr || !keyUsable(key) || !storeRecord(*object, r.record)) {
    if (object != nullptr) {
      object->destroy();
    }
    return false;
  }
  r.key = std::string(key);
  r.object = object;
  r.edited = true;
  resources_.push_back(std::move(r));
  modified_ = true;
  return true;
}

void ResourceDocument::touch(int i) {
  DesignResource& r = resources_[static_cast<size_t>(i)];
  r.edited = true;
  if (r.object != nullptr) {
    // Keeps the record in step with the object between saves. If storing fails the old bytes
    // remain, and `build` reports the failure because `edited` is set.
    storeRecord(*r.object, r.record);
  }
  modified_ = true;
}

} // namespace qv
