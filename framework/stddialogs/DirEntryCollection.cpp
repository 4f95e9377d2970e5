#include <quillview/stddialogs/DirEntryCollection.h>

#include <algorithm>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {
// The most lines a stored form holds: its count is a 16-bit field.
constexpr int MaxStoredLines = 0x7FFF;
} // namespace

DirEntryCollection::DirEntryCollection(int16_t aLimit, int16_t aDelta)
    : Collection(0, aDelta), initialLimit_(std::max<int16_t>(aLimit, 0)) {
  // The base's array stays empty; the lines live in lines_.
  lines_.reserve(static_cast<size_t>(std::max<int16_t>(aLimit, 0)));
}

DirEntryCollection::DirEntryCollection(Stream& s) { load(s); }

void DirEntryCollection::destroy() {
  lines_.clear();
  lines_.shrink_to_fit();
  texts_.clear();
  texts_.shrink_to_fit();
  Collection::destroy();
}

void DirEntryCollection::disposeItem(Item item) { delete static_cast<DirEntry*>(item); }

Collection::Item DirEntryCollection::readItem(Stream& stream) {
  auto* e = new DirEntry();
  e->displayText = stream.readString();
  e->directory = stream.readString();
  return e;
}

void DirEntryCollection::writeItem(Stream& stream, Item item) const {
  const auto* e = static_cast<const DirEntry*>(item);
  stream.writeString(e->displayText);
  stream.writeString(e->directory);
}

void DirEntryCollection::insert(Item item) {
  auto* e = static_cast<DirEntry*>(item);
  if (e != nullptr) {
    add(e->displayText, e->directory);
    delete e;
  }
}

bool DirEntryCollection::addText(std::string_view text, uint32_t& at) {
  // Offsets are 32 bits: texts that would pass 4 GiB count as full.
  if (text.size() > 0xFFFF || texts_.size() > 0xFFFFFFFFu - text.size()) {
    return false;
  }
  at = static_cast<uint32_t>(texts_.size());
  texts_.append(text);
  return true;
}

bool DirEntryCollection::addLine(int indent, std::string_view graphics, std::string_view shown,
                                 int parent, std::string_view name) {
  const size_t textsBefore = texts_.size();
  if (lines_.size() == lines_.capacity()) {
    lines_.reserve(std::max<size_t>(16, lines_.size() * 2));
  }
  Line line;
  line.indent = static_cast<uint16_t>(std::clamp(indent, 0, 0xFFFF));
  line.graphicsLength = static_cast<uint8_t>(std::min<size_t>(graphics.size(), 3));
  std::copy_n(graphics.begin(), line.graphicsLength, line.graphics);
  line.parent = parent >= 0 && parent < size() ? parent : -1;
  if (!addText(shown, line.textAt)) {
    return false;
  }
  line.textLength = static_cast<uint16_t>(shown.size());
  if (name == shown) {
    line.nameAt = line.textAt; // the usual case: shown as it is named
  } else if (!addText(name, line.nameAt)) {
    texts_.resize(textsBefore);
    return false;
  }
  line.nameLength = static_cast<uint16_t>(name.size());
  lines_.push_back(line); // room was made above
  return true;
}

bool DirEntryCollection::add(std::string_view displayText, std::string_view directory) {
  // A stored line is its indent, the tree's cp437 graphics and the name in one
  // text: part them again, so the graphics stay cp437 cells whatever byte the
  // name starts with.
  const size_t spaces = std::min(displayText.find_first_not_of(' '), displayText.size());
  const std::string_view rest = displayText.substr(spaces);
  size_t indent = spaces;
  size_t graphics = 0;
  auto startsWith = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
  if (startsWith("\xC0\xC4\xC2") || startsWith("\xC0\xC2\xC4") || startsWith("\xC0\xC4\xC4")) {
    graphics = 3;
  } else if (spaces > 0 && (startsWith("\xC3\xC4") || startsWith("\xC0\xC4"))) {
    indent = spaces - 1; // a further line's graphics start with a blank
    graphics = 3;
  }
  return addLine(static_cast<int>(indent), displayText.substr(indent, graphics),
                 displayText.substr(indent + graphics), -1, directory);
}

void DirEntryCollection::closeLastBranch() {
  if (lines_.empty()) {
    return;
  }
  Line& last = lines_.back();
  char* const begin = last.graphics;
  char* const end = last.graphics + last.graphicsLength;
  if (char* corner = std::find(begin, end, '\xC0'); corner != end) {
    for (char* c = corner + 1; c < end && c <= corner + 2; ++c) {
      *c = '\xC4';
    }
  } else if (char* tee = std::find(begin, end, '\xC3'); tee != end) {
    *tee = '\xC0';
  }
}

std::string DirEntryCollection::displayTextAt(int i) const {
  if (i < 0 || i >= size()) {
    return {};
  }
  const Line& line = lines_[static_cast<size_t>(i)];
  std::string text(line.indent, ' ');
  text.append(line.graphics, line.graphicsLength);
  text.append(std::string_view(texts_).substr(line.textAt, line.textLength));
  return text;
}

std::string DirEntryCollection::shownTextAt(int i) const {
  if (i < 0 || i >= size()) {
    return {};
  }
  const Line& line = lines_[static_cast<size_t>(i)];
  std::string text(line.indent, ' ');
  text += cp437ToUtf8(std::string_view(line.graphics, line.graphicsLength));
  text.append(std::string_view(texts_).substr(line.textAt, line.textLength));
  return text;
}

std::string DirEntryCollection::directoryAt(int i) const {
  if (i < 0 || i >= size()) {
    return {};
  }
  const Line& line = lines_[static_cast<size_t>(i)];
  std::string path;
  // A parent always comes before its lines, so the chain ends.
  if (line.parent >= 0 && line.parent < i) {
    path = directoryAt(line.parent);
    if (path.empty() || path.back() != '/') {
      path += '/';
    }
  }
  path.append(std::string_view(texts_).substr(line.nameAt, line.nameLength));
  return path;
}

std::optional<DirEntry> DirEntryCollection::entryAt(int i) const {
  if (i < 0 || i >= size()) {
    return std::nullopt;
  }
  return DirEntry{displayTextAt(i), directoryAt(i)};
}

void DirEntryCollection::store(Stream& stream) const {
  const int n = std::min(size(), MaxStoredLines);
  // The limit an array of n lines would have grown to, as a plain collection stores it.
  int grown = initialLimit_;
  if (n > grown) {
    grown = delta > 0 ? grown + (n - grown + delta - 1) / delta * delta : n;
  }
  stream.writeI16(static_cast<int16_t>(n));
  stream.writeI16(static_cast<int16_t>(std::min(grown, MaxStoredLines)));
  stream.writeI16(delta);
  for (int i = 0; i < n; ++i) {
    stream.writeString(displayTextAt(i));
    stream.writeString(directoryAt(i));
  }
}

void DirEntryCollection::load(Stream& stream) {
  lines_.clear();
  texts_.clear();
  const int16_t storedCount = stream.readI16();
  stream.readI16(); // the stored limit: the lines size themselves
  delta = stream.readI16();
  // A line's stored form is at least its two length bytes.
  if (!stream.checkCount(storedCount, 2, MaxStoredLines)) {
    return;
  }
  for (int16_t i = 0; i < storedCount && stream.ok(); ++i) {
    const std::string text = stream.readString();
    const std::string directory = stream.readString();
    if (stream.ok() && !add(text, directory)) {
      stream.invalidData(i);
    }
  }
}

} // namespace qv
