// The help file reader: an "FBHF" file holds one topic object per help context
// and an index object that maps each context to its topic's position. A topic is
// a row of paragraphs, wrapped or not, and a table of cross references into its
// text; it lays its text out in lines for a given width and remembers where the
// last line it gave out ended, so that lines asked for in increasing order cost
// no re-wrapping from the start.
//
// The file comes from outside: every count and position read from it is checked
// against the stream, and a topic that cannot be read becomes the invalid topic.
// Nothing here ever reads past a paragraph's text, whatever the file says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/BaseObject.h>
#include <quillview/devices/Geometry.h>

namespace qv {

class Stream;

// One paragraph: its text (screen characters, a carriage return ends a line) and
// whether its lines are also wrapped to the width.
struct HelpParagraph {
  uint8_t wrap = 0;
  std::string text; // at most 65535 bytes
};

// A cross reference: the target context, the 1-based position of its first
// character in the topic's text (counted through all paragraphs) and the number
// of characters it highlights.
struct CrossRef {
  uint16_t target = 0;
  uint16_t offset = 0;
  uint8_t length = 0;
};

// Writes a cross reference's target in place of its 16-bit context when set
// (none by default): the record's offset and length follow it.
using CrossRefWriter = void (*)(Stream& s, uint16_t target);
extern CrossRefWriter crossRefWriter;

// The message line of the invalid topic, with its leading blank.
constexpr std::string_view NoHelpText = " No help available in this context.";

class HelpTopic : public BaseObject {
public:
  HelpTopic() = default;
  // Paragraph count (16 bits signed), each paragraph as size, wrap flag and text,
  // the cross reference count and 5 bytes a reference. Counts beyond what the
  // stream still holds put it into error (the reader then discards the topic).
  explicit HelpTopic(Stream& s);
  void store(Stream& s) const;

  // One paragraph of 36 bytes, not wrapped: a carriage return and NoHelpText.
  static HelpTopic* makeInvalidTopic();

  // The width lines are wrapped to; widths below 1 count as 1.
  void setWidth(int w);
  int width() const { return width_; }
  // The number of lines at the current width.
  int numLines();
  // Line n (1-based) without its carriage return; empty beyond the end.
  std::string line(int n);
  // Where cross reference i (1-based) shows: column (0-based) and 1-based line;
  // false when i is not a reference of this topic.
  bool crossRefLocation(int i, Point& location, uint8_t& length, uint16_t& target);
  int crossRefCount() const { return static_cast<int>(crossRefs.size()); }
  void appendParagraph(HelpParagraph paragraph);

  std::vector<HelpParagraph> paragraphs;
  std::vector<CrossRef> crossRefs;

private:
  // A place in the text: a paragraph, an offset in it and the sizes of the
  // paragraphs before it.
  struct Place {
    size_t paragraph = 0;
    size_t offset = 0;
    size_t passed = 0;
  };
  static constexpr int NoLineCached = 0x7FFF;

  // Produces the line that starts at `at` and moves `at` past it; false when the
  // paragraphs have run out.
  bool nextLine(Place& at, std::string* text) const;

  int width_ = 0;
  int lastLine_ = NoLineCached;
  Place last_;
};

class HelpIndex : public BaseObject {
public:
  HelpIndex() = default;
  // Count (16 bits) and that many 32-bit positions.
  explicit HelpIndex(Stream& s);
  void store(Stream& s) const;

  // The position of the topic for `context`; -1 beyond the index.
  int32_t position(uint16_t context) const;
  // Records the position of the topic for `context`, growing the index.
  void setPosition(uint16_t context, int32_t pos);

  std::vector<int32_t> positions;
};

class HelpFile : public BaseObject {
public:
  // Takes `stream` and reads the header. A stream without the magic is a new,
  // empty help file. A damaged header or index leaves the stream's status set.
  explicit HelpFile(Stream* stream);
  // When modified, writes the index and the header back; destroys the stream.
  void destroy() override;

  // A new topic for `context`, owned by the caller: the invalid topic when the
  // index has no position for it or the topic cannot be read there.
  HelpTopic* topic(uint16_t context);

  Stream* stream = nullptr;
  bool modified = false;
  std::unique_ptr<HelpIndex> index;
  int32_t indexPosition = 0;
};

// Registers HelpTopic (10000) and HelpIndex (10001); later calls do nothing.
void registerHelpFile();

} // namespace qv
