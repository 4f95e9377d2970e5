/*
 * Keeps help topics in a stream, finds them by context number and lays their text out in lines for
 * a given width. HelpFile reads the header and the index when constructed; topic then looks up a
 * position in the index and reads the HelpTopic stored there. A topic holds paragraphs, and its
 * line, count and cross-reference methods walk them with nextLine, which gets its line breaks from
 * lineLength. Nothing is laid out in advance, so setWidth must come before lines are asked for.
 * destroy writes the index and header back when modified is set, and then destroys the stream.
 */
#include "HelpFile.h"

#include <algorithm>
#include <array>

#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>

namespace qv {

// When set, HelpTopic::store calls this in place of writing the target itself. The stream
// constructor reads a target as 16 bits, so the hook has to leave exactly two bytes there.
CrossRefWriter crossRefWriter = nullptr;

namespace {

constexpr std::array<uint8_t, 4> HelpMagic = {'F', 'B', 'H', 'F'};
// The header before it takes 12 bytes: four of magic, a 32-bit length and the 32-bit index
// position.
constexpr int32_t FirstTopicPosition = 12;
// A carriage return ends a line; it is dropped from the line shown.
constexpr char LineEnd = '\r';
// An unwrapped line is looked at for no more than this many bytes.
constexpr size_t LineScanLimit = 256;

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The length in bytes of the line of `text` that starts at `o`, wrapped to `w`
// columns when `wrap`. Lines end on cluster boundaries: a character is never cut.
size_t lineLength(std::string_view text, size_t o, size_t w, bool wrap) {
  const size_t n = text.size();
  const size_t scanEnd = std::min(n, o + LineScanLimit);
  size_t k = 0;
  for (size_t i = o; i < scanEnd; ++i) {
    if (text[i] == LineEnd) {
      k = i - o + 1;
      break;
    }
  }
  if (k == 0) {
    // No line end within the limit: stop at the last whole cluster before it.
    size_t end = o;
    // The first cluster is taken even when it crosses the limit, so the result is never 0 for text
    // that remains.
    while (end < scanEnd) {
      const size_t next = text::nextBoundary(text, end);
      if (next > scanEnd && end > o) {
        break;
      }
      end = next;
    }
    k = end - o;
  }
  if (!wrap) {
    return k;
  }
  // The clusters that fit in w columns, and the end of the last blank among them.
  const size_t lineEnd = o + k;
  // For "one two three" and w 6, fit stops at 6 inside "two" and afterBlank is 4, so the line is
  // "one ". With w 7, fit stops on the blank at 7, which is kept, and the line is 8 bytes long.
  size_t fit = o;
  size_t afterBlank = 0;
  size_t columns = 0;
  while (fit < lineEnd && text[fit] != LineEnd) {
    const text::Cluster c = text::clusterAt(text, fit);
    if (columns + static_cast<size_t>(c.width) > w) {
      break;
    }
    columns += static_cast<size_t>(c.width);
    fit += c.bytes;
    if (c.bytes == 1 && isBlank(text[fit - 1])) {
      afterBlank = fit;
    }
  }
  if (fit >= lineEnd || text[fit] == LineEnd) {
    return k; // the rest of the line fits
  }
  size_t e = fit;
  if (isBlank(text[fit])) {
    e = fit + 1; // the blank stays at the end of the line
  } else if (afterBlank > o) {
    e = afterBlank;
  } else if (e == o) {
    // A character two columns wide in a one-column line still has to be consumed, or nextLine
    // would stay on the same offset.
    e = text::nextBoundary(text, o); // one cluster wider than the line
  }
  return std::min(e - o, k);
}

} // namespace

// ---------------------------------------------------------------------------
// HelpTopic

HelpTopic::HelpTopic(Stream& s) {
  const int16_t count = s.readI16();
  // 3 is the least a paragraph takes in the stream: two bytes of size and one of wrap. The 5 below
  // is a whole cross reference, 2 + 2 + 1 bytes.
  if (count > 0 && s.checkCount(count, 3, INT16_MAX)) {
    paragraphs.reserve(static_cast<size_t>(count));
    for (int16_t i = 0; i < count && s.ok(); ++i) {
      const uint16_t size = s.readU16();
      if (!s.checkCount(size, 1, UINT16_MAX)) {
        break;
      }
      HelpParagraph p;
      p.wrap = s.readU8();
      p.text.resize(size);
      s.read(p.text.data(), size);
      paragraphs.push_back(std::move(p));
    }
  }
  const uint16_t refs = s.readU16();
  if (s.ok() && s.checkCount(refs, 5, UINT16_MAX)) {
    crossRefs.resize(refs);
    for (CrossRef& r : crossRefs) {
      r.target = s.readU16();
      r.offset = s.readU16();
      r.length = s.readU8();
    }
  }
  width_ = 0;
  lastLine_ = NoLineCached;
}

void HelpTopic::store(Stream& s) const {
  s.writeI16(static_cast<int16_t>(paragraphs.size()));
  for (const HelpParagraph& p : paragraphs) {
    s.writeU16(static_cast<uint16_t>(p.text.size()));
    s.writeU8(p.wrap);
    s.write(p.text.data(), p.text.size());
  }
  s.writeU16(static_cast<uint16_t>(crossRefs.size()));
  for (const CrossRef& r : crossRefs) {
    if (crossRefWriter != nullptr) {
      crossRefWriter(s, r.target);
    } else {
      s.writeU16(r.target);
    }
    s.writeU16(r.offset);
    s.writeU8(r.length);
  }
}

HelpTopic* HelpTopic::makeInvalidTopic() {
  auto* t = new HelpTopic;
  HelpParagraph p;
  // The leading line end makes the first line blank, so the message shows on the second.
  p.text = std::string(1, LineEnd) + std::string(NoHelpText);
  t->appendParagraph(std::move(p));
  return t;
}

void HelpTopic::setWidth(int w) {
  w = std::max(w, 1);
  if (w != width_) {
    width_ = w;
    // Line breaks depend on the width, so the remembered place no longer matches a line number.
    lastLine_ = NoLineCached;
  }
}

void HelpTopic::appendParagraph(HelpParagraph paragraph) {
  paragraphs.push_back(std::move(paragraph));
  lastLine_ = NoLineCached;
}

bool HelpTopic::nextLine(Place& at, std::string* text) const {
  // Steps over used-up and empty paragraphs, so an empty paragraph shows no line. passed gathers
  // the bytes of the paragraphs left behind, which crossRefLocation needs to turn a place into an
  // offset in the whole topic.
  while (at.paragraph < paragraphs.size() && at.offset >= paragraphs[at.paragraph].text.size()) {
    at.passed += paragraphs[at.paragraph].text.size();
    ++at.paragraph;
    at.offset = 0;
  }
  if (at.paragraph >= paragraphs.size()) {
    return false;
  }
  const HelpParagraph& p = paragraphs[at.paragraph];
  const size_t k =
      lineLength(p.text, at.offset, static_cast<size_t>(std::max(width_, 1)), p.wrap != 0);
  if (text != nullptr) {
    size_t shown = k;
    if (shown > 0 && p.text[at.offset + shown - 1] == LineEnd) {
      --shown;
    }
    text->assign(p.text, at.offset, shown);
  }
  at.offset += k;
  return true;
}

int HelpTopic::numLines() {
  Place at;
  int lines = 0;
  while (lines < INT16_MAX && nextLine(at, nullptr)) {
    ++lines;
  }
  return lines;
}

std::string HelpTopic::line(int n) {
  std::string text;
  if (n < 1) {
    return text;
  }
  int steps = n;
  if (lastLine_ < n) {
    steps = n - lastLine_;
  } else {
    last_ = Place();
  }
  lastLine_ = n;
  for (int i = 0; i < steps; ++i) {
    if (!nextLine(last_, i + 1 == steps ? &text : nullptr)) {
      text.clear();
      break;
    }
  }
  return text;
}

bool HelpTopic::crossRefLocation(int i, Point& location, uint8_t& length, uint16_t& target) {
  if (i < 1 || i > crossRefCount()) {
    return false;
  }
  const CrossRef& r = crossRefs[static_cast<size_t>(i - 1)];
  Place at;
  Place lineAt;
  int lines = 0;
  // Offsets count from 1 over the whole topic. With lines of 10 bytes and offset 13, the walk
  // stops after the second line, lineAt is at byte 10 and the column is 13 - 10 - 1 = 2. So
  // location.y counts lines from 1, while location.x counts columns from 0.
  while (at.passed + at.offset < r.offset) {
    Place start = at;
    // The same stepping as in nextLine, done beforehand so that lineAt names the paragraph the
    // line really starts in.
    while (start.paragraph < paragraphs.size() &&
           start.offset >= paragraphs[start.paragraph].text.size()) {
      start.passed += paragraphs[start.paragraph].text.size();
      ++start.paragraph;
      start.offset = 0;
    }
    if (!nextLine(at, nullptr)) {
      break; // beyond the text: the reference shows nowhere
    }
    lineAt = start;
    ++lines;
  }
  // Columns and cells, not bytes: the text may hold wide and multi-byte characters.
  int32_t column =
      static_cast<int32_t>(r.offset) - static_cast<int32_t>(lineAt.passed + lineAt.offset) - 1;
  int32_t cells = r.length;
  if (lineAt.paragraph < paragraphs.size() && column >= 0) {
    const std::string_view p = paragraphs[lineAt.paragraph].text;
    const size_t from = std::min(lineAt.offset, p.size());
    const size_t refStart = std::min(from + static_cast<size_t>(column), p.size());
    const size_t refEnd = std::min(refStart + r.length, p.size());
    column = text::displayWidth(p.substr(from, refStart - from));
    cells = text::displayWidth(p.substr(refStart, refEnd - refStart));
  }
  location.x = static_cast<int16_t>(std::clamp<int32_t>(column, 0, INT16_MAX));
  location.y = static_cast<int16_t>(lines);
  length = static_cast<uint8_t>(std::clamp<int32_t>(cells, 0, UINT8_MAX));
  target = r.target;
  return true;
}

// ---------------------------------------------------------------------------
// HelpIndex

HelpIndex::HelpIndex(Stream& s) {
  const uint16_t count = s.readU16();
  if (s.checkCount(count, 4, UINT16_MAX)) {
    positions.resize(count);
    for (int32_t& p : positions) {
      p = s.readI32();
    }
  }
}

void HelpIndex::store(Stream& s) const {
  s.writeU16(static_cast<uint16_t>(positions.size()));
  for (int32_t p : positions) {
    s.writeI32(p);
  }
}

int32_t HelpIndex::position(uint16_t context) const {
  return context < positions.size() ? positions[context] : -1;
}

void HelpIndex::setPosition(uint16_t context, int32_t pos) {
  if (context >= positions.size()) {
    // Contexts skipped over get 0, which HelpFile::topic takes as having no topic: setting context
    // 5 in an empty index leaves 0 in entries 0 to 4.
    positions.resize(static_cast<size_t>(context) + 1, 0);
  }
  positions[context] = pos;
}

// ---------------------------------------------------------------------------
// HelpFile

HelpFile::HelpFile(Stream* s) : stream(s) {
  std::array<uint8_t, 4> magic{};
  stream->seek(0);
  if (stream->size() > 4) {
    stream->read(magic.data(), magic.size());
  }
  if (stream->ok() && magic == HelpMagic) {
    // Skips the magic and the length, which is not used when reading.
    stream->seek(8);
    indexPosition = stream->readI32();
    if (indexPosition < FirstTopicPosition || indexPosition >= stream->size()) {
      stream->invalidData(indexPosition);
    } else {
      stream->seek(indexPosition);
      BaseObject* object = stream->readObject();
      index.reset(dynamic_cast<HelpIndex*>(object));
      if (index == nullptr) {
        // An object of another type fails the cast and is owned by nobody, so it is destroyed
        // here. The error is set only if reading has not already left one.
        qv::destroy(object);
        if (stream->ok()) {
          stream->invalidData(indexPosition);
        }
      }
    }
    if (index == nullptr) {
      // A damaged file is never written back: the status tells the caller.
      index = std::make_unique<HelpIndex>();
    }
    modified = false;
  } else {
    indexPosition = FirstTopicPosition;
    stream->seek(FirstTopicPosition);
    index = std::make_unique<HelpIndex>();
    // A stream without the magic starts as an empty help file; being marked modified, it gets its
    // header and index from destroy even if no topic is added.
    modified = true;
  }
}

void HelpFile::destroy() {
  if (modified) {
    // The index goes first because the length depends on where the stream then ends. The length
    // leaves out the magic and itself, 8 bytes in all.
    stream->seek(indexPosition);
    stream->writeObject(index.get());
    const int32_t length = stream->size() - 8;
    stream->seek(0);
    stream->write(HelpMagic.data(), HelpMagic.size());
    stream->writeI32(length);
    stream->writeI32(indexPosition);
  }
  qv::destroy(stream);
  stream = nullptr;
  BaseObject::destroy();
}

HelpTopic* HelpFile::topic(uint16_t context) {
  const int32_t pos = index->position(context);
  // Covers contexts outside the index (-1), unused entries (0) and positions beyond the stream.
  // The caller gets a topic in every case, never null.
  if (pos <= 0 || !stream->ok() || pos >= stream->size()) {
    return HelpTopic::makeInvalidTopic();
  }
  stream->seek(pos);
  BaseObject* object = stream->readObject();
  auto* t = dynamic_cast<HelpTopic*>(object);
  if (t == nullptr) {
    qv::destroy(object);
    // One bad topic must not spoil the others: the stream is usable again.
    stream->status = StreamOk;
    stream->errorInfo = 0;
    return HelpTopic::makeInvalidTopic();
  }
  return t;
}

void registerHelpFile() {
  static StreamRegistration records[] = {
      registrationFor<HelpTopic>(HelpTopicTypeId),
      registrationFor<HelpIndex>(HelpIndexTypeId),
  };
  registerTypes(records);
}

} // namespace qv
