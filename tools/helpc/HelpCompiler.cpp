/*
 * Turns help source text into the bytes of a help file. compile() checks each line and sorts it
 * into comments, .topic lines, blank lines and text, filling the last entry of topics_ while two
 * flags carry the paragraph state from line to line. When the whole source has been read,
 * resolve() turns the topic names in references into context numbers, so a reference may point
 * forward. Errors are collected rather than ending the run, and helpFile() gives bytes only after
 * a compile() that left none.
 */
#include "HelpCompiler.h"

#include <algorithm>
#include <cstdio>

#include <quillview/devices/host/TextRule.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/TypeIds.h>

namespace qv::helpc {

namespace {

// Ends each '|' line and each wrapped paragraph in the stored text. takeText() refuses control
// characters, so a '\r' from the source can't get in among them.
constexpr char LineEnd = '\r';
// A non-breaking blank (U+00A0): the blanks inside a reference, so that the
// viewer never breaks a reference over two lines.
constexpr std::string_view NonBreakingBlank = "\xC2\xA0";
// The viewer scrolls sideways over this many columns.
constexpr size_t MaxUnwrappedColumns = 78;
// A reference's length is written in 8 bits, its offset in the topic and a paragraph's size in 16,
// hence these two limits.
constexpr size_t MaxReferenceLength = 255;
constexpr size_t MaxTopicBytes = 65535;
constexpr std::string_view TopicDirective = ".topic";
constexpr int TabWidth = 8;
// The index counts its entries in 16 bits.
constexpr long MaxContext = 65534;

// Plain ASCII ranges, whatever the locale: the bytes of a multi-byte UTF-8 character don't match,
// so names can't hold them.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isValidName(std::string_view s) {
  return !s.empty() && isNameStart(s[0]) && std::all_of(s.begin(), s.end(), isNameChar);
}
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result, like those of words(), points into the caller's text and is good only as long as
// that text lives.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && isBlank(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) {
      ++i;
    }
    const size_t start = i;
    while (i < s.size() && !isBlank(s[i])) {
      ++i;
    }
    if (i > start) {
      out.push_back(s.substr(start, i - start));
    }
  }
  return out;
}

// Checks that `in` is UTF-8 text without control characters (tabs allowed) and
// copies it to `out`; false with a message otherwise.
bool takeText(std::string_view in, std::string& out, std::string& message) {
  out.clear();
  for (size_t i = 0; i < in.size();) {
    char32_t cp = 0;
    const size_t n = text::decodeUtf8(in, i, cp);
    if (n == 0 && static_cast<uint8_t>(in[i]) >= 0x80) {
      message = "not UTF-8 text";
      return false;
    }
    // Refuses C0 controls except the tab, DEL, and the C1 range 0x80 to 0x9F. U+00A0 passes, so a
    // source may hold its own non-breaking blanks.
    if ((cp < 0x20 && cp != '\t') || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "control character U+%04X in the text",
                    static_cast<unsigned>(cp));
      message = buffer;
      return false;
    }
    const size_t length = n == 0 ? 1 : n;
    out.append(in.substr(i, length));
    i += length;
  }
  return true;
}

std::string expandTabs(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      // Tab stops count screen columns, not bytes, so a two-column character counts as 2. After
      // "ab" a tab adds 8 - 2 = 6 blanks, and at column 8 it adds a full 8.
      const int column = text::displayWidth(out);
      out.append(static_cast<size_t>(TabWidth - column % TabWidth), ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

size_t topicBytes(const CompiledTopic& t) {
  size_t n = 0;
  for (const CompiledParagraph& p : t.paragraphs) {
    n += p.text.size();
  }
  return n;
}

} // namespace

// resolve() reads the line number back out of this text to sort the errors, so the "name:line: "
// start has to stay as it is or change there too.
void HelpCompiler::error(int line, const std::string& message) {
  errors_.push_back(sourceName_ + ":" + std::to_string(line) + ": " + message);
}

bool HelpCompiler::compile(std::string_view source, std::string_view sourceName) {
  sourceName_ = std::string(sourceName);
  // Everything from an earlier run is dropped, so one compiler can be used for several sources.
  errors_.clear();
  topics_.clear();
  inParagraph_ = false;
  blankPending_ = false;

  int lineNumber = 0;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    // A last line without '\n' still counts, while a '\n' at the very end starts no further line.
    if (end == std::string_view::npos) {
      end = source.size();
    }
    std::string_view raw = source.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
    }
    std::string line;
    std::string message;
    if (!takeText(raw, line, message)) {
      error(lineNumber, message);
      // A bad line is reported and left out, and reading goes on, so one run can report several
      // errors.
      continue;
    }
    const std::string_view text(line);
    // Only a '#' in the first column makes a comment. The paragraph state is left alone, so the
    // text before and after a comment line joins up.
    if (!text.empty() && text[0] == '#') {
      continue;
    }
    if (text.substr(0, TopicDirective.size()) == TopicDirective &&
        (text.size() == TopicDirective.size() || isBlank(text[TopicDirective.size()]))) {
      // The open paragraph belongs to the last topic and must be closed before a new topic is
      // appended. Dropping the pending blank keeps it from carrying over into the next topic.
      endParagraph();
      blankPending_ = false;
      parseTopicLine(text.substr(TopicDirective.size()), lineNumber);
      continue;
    }
    // A dot before a letter or '_' is taken for a misspelt directive, ".topics" included. Lines
    // such as "..." or ".5" are text.
    if (text.size() >= 2 && text[0] == '.' && isNameStart(text[1])) {
      error(lineNumber, "unknown directive '" + std::string(words(text)[0]) + "'");
      continue;
    }
    if (trim(text).empty()) {
      // A run of blank lines counts as one, since only the first finds a paragraph open. It is
      // merely noted here and stored when more text follows, so blank lines at a topic's end leave
      // nothing.
      if (inParagraph_) {
        endParagraph();
        blankPending_ = true;
      }
      continue;
    }
    if (topics_.empty()) {
      error(lineNumber, "text before the first .topic line");
      continue;
    }
    // The text after '|' keeps its indentation. A '|' alone gives an empty line in the topic.
    if (text[0] == '|') {
      addText(text.substr(1), lineNumber, false);
    } else {
      addText(trim(text), lineNumber, true);
    }
  }
  // The last paragraph has no blank line or directive after it to close it.
  endParagraph();
  if (topics_.empty() && errors_.empty()) {
    error(std::max(lineNumber, 1), "no topics");
  }
  resolve();
  return errors_.empty();
}

// The topic is built aside and appended only when the whole line is good, so a line with an error
// adds nothing. The first context number given is the one that references to the topic will use.
void HelpCompiler::parseTopicLine(std::string_view rest, int lineNumber) {
  const std::vector<std::string_view> parts = words(rest);
  if (parts.empty()) {
    error(lineNumber, ".topic needs a name and a context number");
    return;
  }
  const std::string name(parts[0]);
  if (!isValidName(name)) {
    error(lineNumber, "bad topic name '" + name + "' (letters, digits and '_')");
    return;
  }
  if (parts.size() < 2) {
    error(lineNumber, "topic '" + name + "' needs a context number");
    return;
  }
  for (const CompiledTopic& t : topics_) {
    if (t.name == name) {
      error(lineNumber,
            "topic '" + name + "' is already defined at line " + std::to_string(t.sourceLine));
      return;
    }
  }
  CompiledTopic topic;
  topic.name = name;
  topic.sourceLine = lineNumber;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string number(parts[i]);
    // At most five digits are let through, so std::stol can neither throw nor overflow. "99999"
    // gets past this test and is refused by the range check, "007" is 7.
    const bool digits =
        !number.empty() && number.size() <= 5 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    const long value = digits ? std::stol(number) : -1;
    if (value < 0 || value > MaxContext) {
      error(lineNumber, "bad context number '" + number + "' (0 to 65534)");
      return;
    }
    const auto context = static_cast<uint16_t>(value);
    // The index has one position for each context number, so two topics can't share one.
    for (const CompiledTopic& t : topics_) {
      if (std::find(t.contexts.begin(), t.contexts.end(), context) != t.contexts.end()) {
        error(lineNumber, "context " + number + " is already used by topic '" + t.name +
                              "' (line " + std::to_string(t.sourceLine) + ")");
        return;
      }
    }
    if (std::find(topic.contexts.begin(), topic.contexts.end(), context) != topic.contexts.end()) {
      error(lineNumber, "context " + number + " is given twice");
      return;
    }
    topic.contexts.push_back(context);
  }
  topics_.push_back(std::move(topic));
}

void HelpCompiler::addText(std::string_view text, int lineNumber, bool wrap) {
  CompiledTopic& topic = topics_.back();
  // Changing between '|' lines and wrapped text starts a new paragraph without needing a blank
  // line.
  if (inParagraph_ && topic.paragraphs.back().wrap != wrap) {
    endParagraph();
  }
  if (!inParagraph_) {
    // A blank line is stored as an extra LineEnd on the paragraph before it, which has to happen
    // while that one is still the last. The lines "a", "" and "b" become "a\r\r" and "b\r".
    if (blankPending_ && !topic.paragraphs.empty()) {
      topic.paragraphs.back().text.push_back(LineEnd);
    }
    blankPending_ = false;
    CompiledParagraph p;
    p.wrap = wrap;
    topic.paragraphs.push_back(std::move(p));
    inParagraph_ = true;
  }
  std::string& out = topic.paragraphs.back().text;
  if (wrap) {
    if (!out.empty()) {
      out.push_back(' ');
    }
    appendMarkedText(text, lineNumber, out);
  } else {
    std::string expanded = expandTabs(text);
    while (!expanded.empty() && expanded.back() == ' ') {
      expanded.pop_back();
    }
    // Measured on the marked text as stored, so braces and reference targets don't count towards
    // the 78 columns.
    const size_t before = out.size();
    appendMarkedText(expanded, lineNumber, out);
    if (static_cast<size_t>(text::displayWidth(std::string_view(out).substr(before))) >
        MaxUnwrappedColumns) {
      error(lineNumber,
            "a '|' line is longer than " + std::to_string(MaxUnwrappedColumns) + " columns");
    }
    out.push_back(LineEnd);
  }
}

// `out` must be the text of the topic's last paragraph, since the reference offsets are worked out
// from that. Doubled braces are tested before single ones: "{{x}}" gives "{x}".
void HelpCompiler::appendMarkedText(std::string_view text, int lineNumber, std::string& out) {
  CompiledTopic& topic = topics_.back();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      out.push_back('{');
      ++i;
    } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
      out.push_back('}');
      ++i;
    } else if (c == '}') {
      error(lineNumber, "'}' without '{' (write '}}' for a brace)");
    } else if (c == '{') {
      const size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) {
        error(lineNumber, "'{' without '}' on the same line (write '{{' for a brace)");
        return;
      }
      const std::string_view inside = text.substr(i + 1, close - i - 1);
      // Moves past the whole reference first, so the error cases below can just continue with the
      // text after it.
      i = close;
      // The last colon divides text and target, so the text may have colons of its own: "{Note:
      // files:Files}" shows "Note: files" and leads to Files.
      const size_t colon = inside.rfind(':');
      if (colon == std::string_view::npos) {
        error(lineNumber,
              "cross reference '{" + std::string(inside) + "}' needs a target: {text:TopicName}");
        continue;
      }
      const std::string_view shown = trim(inside.substr(0, colon));
      const std::string target(trim(inside.substr(colon + 1)));
      if (shown.empty()) {
        error(lineNumber, "cross reference to '" + target + "' has no text");
        continue;
      }
      if (!isValidName(target)) {
        error(lineNumber, "bad topic name '" + target + "' in a cross reference");
        continue;
      }
      std::string stored;
      for (char ch : shown) {
        if (ch == ' ') {
          stored += NonBreakingBlank;
        } else {
          stored.push_back(ch);
        }
      }
      if (stored.size() > MaxReferenceLength) {
        error(lineNumber, "cross reference text is longer than 255 bytes");
        continue;
      }
      CompiledRef ref;
      ref.targetName = target;
      ref.sourceLine = lineNumber;
      // Offsets count bytes from 1 over all of the topic's paragraphs, so this must come before
      // `stored` is appended. After a first paragraph "a\r\r" and the text "See " the offset is 3
      // + 4 + 1 = 8. The cap keeps the cast from wrapping round; a topic that reaches it is too
      // long and is reported by resolve().
      ref.offset = static_cast<uint16_t>(std::min<size_t>(
          topicBytes(topic) - topic.paragraphs.back().text.size() + out.size() + 1, MaxTopicBytes));
      ref.length = static_cast<uint8_t>(stored.size());
      out += stored;
      topic.refs.push_back(std::move(ref));
    } else {
      out.push_back(c == '\t' ? ' ' : c);
    }
  }
}

void HelpCompiler::endParagraph() {
  if (inParagraph_ && !topics_.empty()) {
    CompiledParagraph& p = topics_.back().paragraphs.back();
    // The lines of an unwrapped paragraph already have their own LineEnd from addText().
    if (p.wrap) {
      p.text.push_back(LineEnd);
    }
  }
  inParagraph_ = false;
}

void HelpCompiler::resolve() {
  for (CompiledTopic& topic : topics_) {
    if (topic.paragraphs.empty()) {
      error(topic.sourceLine, "topic '" + topic.name + "' has no text");
    }
    // Keeping the whole topic within 65535 bytes also keeps each paragraph's size and the number
    // of references, which take at least one byte each, within their 16-bit fields.
    if (topicBytes(topic) > MaxTopicBytes) {
      error(topic.sourceLine, "topic '" + topic.name + "' is longer than 65535 bytes");
    }
    if (topic.paragraphs.size() > 32767) {
      error(topic.sourceLine, "topic '" + topic.name + "' has more than 32767 paragraphs");
    }
    for (CompiledRef& ref : topic.refs) {
      const auto target = std::find_if(topics_.begin(), topics_.end(), [&](const CompiledTopic& t) {
        return t.name == ref.targetName;
      });
      if (target == topics_.end()) {
        error(ref.sourceLine, "unknown topic '" + ref.targetName + "' in a cross reference");
      } else {
        // There is a first context to take, as parseTopicLine() accepts no topic without one.
        ref.target = target->contexts.front();
      }
    }
  }
  // Errors found here come after those from reading the lines, so all are put in line order. The
  // number is parsed because as text "10" would sort before "9"; std::stol stops at the colon
  // behind it.
  std::sort(errors_.begin(), errors_.end(), [this](const std::string& a, const std::string& b) {
    const auto lineOf = [this](const std::string& s) {
      return std::stol(s.substr(sourceName_.size() + 1));
    };
    return lineOf(a) < lineOf(b);
  });
}

std::vector<uint8_t> HelpCompiler::helpFile() const {
  // An empty result means there is no file to write.
  if (!errors_.empty() || topics_.empty()) {
    return {};
  }
  // The signature, then the bytes after the size field and the index's position,
  // both filled in at the end.
  MemoryStream out;
  out.write("FBHF", 4);
  out.writeU32(0);
  out.writeU32(0);
  std::vector<uint32_t> positions;
  for (const CompiledTopic& topic : topics_) {
    const auto pos = static_cast<uint32_t>(out.position());
    for (uint16_t c : topic.contexts) {
      // The table grows to the highest context used, and the gaps hold 0. No topic can start at 0
      // because the header takes the first 12 bytes. Contexts 2 and 5 give six entries, with 0, 1,
      // 3 and 4 empty.
      if (c >= positions.size()) {
        positions.resize(static_cast<size_t>(c) + 1, 0);
      }
      positions[c] = pos;
    }
    out.writeU16(HelpTopicTypeId);
    out.writeU16(static_cast<uint16_t>(topic.paragraphs.size()));
    for (const CompiledParagraph& p : topic.paragraphs) {
      out.writeU16(static_cast<uint16_t>(p.text.size()));
      out.writeU8(p.wrap ? 1 : 0);
      out.write(p.text.data(), p.text.size());
    }
    out.writeU16(static_cast<uint16_t>(topic.refs.size()));
    for (const CompiledRef& r : topic.refs) {
      out.writeU16(r.target);
      out.writeU16(r.offset);
      out.writeU8(r.length);
    }
  }
  const auto indexPosition = static_cast<uint32_t>(out.position());
  out.writeU16(HelpIndexTypeId);
  // The highest context, 65534, makes 65535 entries, the most this field can hold.
  out.writeU16(static_cast<uint16_t>(positions.size()));
  for (uint32_t p : positions) {
    out.writeU32(p);
  }
  const auto total = static_cast<uint32_t>(out.size());
  // Goes back to the first placeholder, just behind the signature. The size leaves out the 8 bytes
  // up to its own end, and the index position follows directly in the second placeholder.
  out.seek(4);
  out.writeU32(total - 8);
  out.writeU32(indexPosition);
  if (!out.ok()) {
    return {};
  }
  return out.bytes();
}

} // namespace qv::helpc
