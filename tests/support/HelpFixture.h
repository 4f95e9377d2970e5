// Help files for the tests of the demo's help: paragraphs and topics made in
// code, an "FBHF" file built from topics, a topic's lines at a width, and (from
// HelpCompilerRun) the help compiler run on a source. For tests that link the
// demo's help reader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HelpFile.h"
#include "support/HelpCompilerRun.h"
#include <quillview/objects/MemoryStream.h>

namespace qv::test {

inline HelpParagraph paragraph(std::string text, bool wrap = true) {
  HelpParagraph p;
  p.wrap = wrap ? 1 : 0;
  p.text = std::move(text);
  return p;
}

// Lines 1 to numLines of `t` wrapped to `width`.
inline std::vector<std::string> topicLines(HelpTopic& t, int width) {
  t.setWidth(width);
  std::vector<std::string> lines;
  for (int i = 1, n = t.numLines(); i <= n; ++i) {
    lines.push_back(t.line(i));
  }
  return lines;
}

// Whether `t` is the topic the reader gives for a context it does not have.
inline bool isInvalidTopic(HelpTopic& t) {
  return topicLines(t, 46) == std::vector<std::string>{"", std::string(NoHelpText)};
}

// An "FBHF" file holding `topics` (context, topic; each destroyed once written)
// and their index.
inline std::vector<uint8_t>
helpFileBytes(const std::vector<std::pair<uint16_t, HelpTopic*>>& topics) {
  MemoryStream s;
  s.write("FBHF", 4);
  s.writeI32(0);
  s.writeI32(0);
  HelpIndex index;
  for (const auto& [context, topic] : topics) {
    index.setPosition(context, s.position());
    s.writeObject(topic);
    topic->destroy();
  }
  const int32_t indexPosition = s.position();
  s.writeObject(&index);
  const int32_t size = s.size();
  s.seek(4);
  s.writeI32(size - 8);
  s.writeI32(indexPosition);
  return s.bytes();
}

} // namespace qv::test
