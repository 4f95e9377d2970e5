// The lines of the change-directory dialog's tree (see ChDirDialog.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/objects/Collection.h>

namespace qv {

// One line of the tree.
struct DirEntry {
  std::string displayText; // graphics and the name shown
  std::string directory;   // the full path it stands for (host bytes), or "Drives"
};

// The tree's lines, for a directory of any number of subdirectories: one buffer
// of texts and compact line records. A subdirectory's line keeps only its own
// name and refers to the line of the directory it is in for the rest of its
// path, so the lines cost what their names do. The base's array stays empty
// (`count` 0): reach the lines through size() and entryAt().
class DirEntryCollection : public Collection {
public:
  DirEntryCollection(int16_t aLimit, int16_t aDelta);
  // The collection's stored form, each item as two strings.
  explicit DirEntryCollection(Stream& s);

  void destroy() override;
  // Items are DirEntry*, taken (and freed) by insert.
  void disposeItem(Item item) override;
  Item readItem(Stream& stream) override;
  void writeItem(Stream& stream, Item item) const override;
  // Appends a DirEntry* as a line and frees it.
  void insert(Item item) override;
  // count, limit, delta, then each line as two strings. The count is a 16-bit
  // field: beyond 32767 lines the first 32767 are stored.
  void store(Stream& stream) const override;
  void load(Stream& stream) override;

  // Appends a line; answers false (nothing added) when memory runs out.
  bool add(std::string_view displayText, std::string_view directory);
  // Appends the line `indent` blanks deep, then `graphics`, then `shown`,
  // standing for the directory of line `parent` (none: -1) followed by `name`.
  bool addLine(int indent, std::string_view graphics, std::string_view shown, int parent,
               std::string_view name);
  // The last line's branch closes: its first 0xC0 is followed by two 0xC4, or
  // else its first 0xC3 becomes 0xC0 (in the graphics only).
  void closeLastBranch();

  int size() const { return static_cast<int>(lines_.size()); }
  // Line i, none outside 0 .. size() - 1.
  std::optional<DirEntry> entryAt(int i) const;
  std::string displayTextAt(int i) const;
  // Line i as the screen shows it: its graphics as their glyphs' UTF-8, then
  // the name as it stands.
  std::string shownTextAt(int i) const;
  std::string directoryAt(int i) const;

private:
  struct Line {
    uint32_t textAt = 0;
    uint32_t nameAt = 0;
    int32_t parent = -1;
    uint16_t textLength = 0;
    uint16_t nameLength = 0;
    uint16_t indent = 0;
    uint8_t graphicsLength = 0;
    char graphics[3] = {};
  };
  bool addText(std::string_view text, uint32_t& at);

  std::string texts_;
  std::vector<Line> lines_;
  int16_t initialLimit_ = 0; // what the stored limit field grows from
};

} // namespace qv
