// The help compiler: turns a help source (FORMAT.md) into the bytes of an
// "FBHF" help file. It checks the whole source first and produces no bytes at
// all when anything is wrong; each problem is reported as "file:line: message".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::helpc {

struct CompiledParagraph {
  bool wrap = false;
  std::string text; // code page 437, each line ended by a carriage return
};

struct CompiledRef {
  std::string targetName;
  int sourceLine = 0;
  uint16_t target = 0;
  uint16_t offset = 0; // 1-based, through all paragraphs of the topic
  uint8_t length = 0;
};

struct CompiledTopic {
  std::string name;
  int sourceLine = 0;
  std::vector<uint16_t> contexts;
  std::vector<CompiledParagraph> paragraphs;
  std::vector<CompiledRef> refs;
};

class HelpCompiler {
public:
  // Parses and checks `source` (UTF-8); answers whether it is free of errors.
  bool compile(std::string_view source, std::string_view sourceName);
  // The help file; empty unless compile answered true.
  std::vector<uint8_t> helpFile() const;

  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<CompiledTopic>& topics() const { return topics_; }

private:
  void error(int line, const std::string& message);
  void parseTopicLine(std::string_view line, int lineNumber);
  // Adds one source line of text to the paragraph being built.
  void addText(std::string_view text, int lineNumber, bool wrap);
  // Appends `text` (with its references) to the current paragraph.
  void appendMarkedText(std::string_view text, int lineNumber, std::string& out);
  void endParagraph();
  void resolve();

  std::string sourceName_;
  std::vector<std::string> errors_;
  std::vector<CompiledTopic> topics_;
  bool inParagraph_ = false;
  bool blankPending_ = false;
};

} // namespace qv::helpc
