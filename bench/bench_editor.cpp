// The text engine at its limits: a 65520-byte buffer filled a character at a
// time, the cursor walked from the start to the end by lines and by pages, and
// a replace-all of a common word in a full buffer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/EditBuffer.h"
#include "editor/EditorCommands.h"
#include "editor/EditorPrompt.h"

namespace {

using namespace qv;

class BenchBuffer : public EditBuffer {
public:
  BenchBuffer() : storage(MaxBufferSize) {
    buffer = storage.data();
    bufferSize = MaxBufferSize;
    setTextLength(0);
  }
  TextPoint viewSize() const override { return {80, 23}; }
  std::vector<uint8_t> storage;
};

// Prose-like text of lines of about 60 characters in which "the" is common.
std::string sampleText(size_t bytes) {
  static const char* words[] = {"the",  "quick", "editor", "moves", "the",    "gap",
                                "over", "the",   "text",   "and",   "counts", "lines"};
  std::string text;
  size_t column = 0;
  for (size_t i = 0; text.size() < bytes; ++i) {
    const std::string word = words[i % 12];
    text += word;
    column += word.size();
    if (column > 60) {
      text += '\n';
      column = 0;
    } else {
      text += ' ';
      ++column;
    }
  }
  text.resize(bytes);
  return text;
}

// A full buffer; `room` bytes short of the limit where an edit needs them (the
// replaced word is kept for undo until the cursor moves on).
void loadFull(BenchBuffer& b, size_t room = 0) {
  const std::string text = sampleText(MaxBufferSize - room);
  std::copy(text.begin(), text.end(), b.buffer + b.bufferSize - text.size());
  b.setTextLength(static_cast<uint16_t>(text.size()));
}

void FillByCharacters(benchmark::State& state) {
  const std::string text = sampleText(MaxBufferSize);
  for (auto _ : state) {
    BenchBuffer b;
    for (char c : text) {
      if (c == '\n') {
        b.newLine();
      } else {
        b.typeCharacter(static_cast<uint8_t>(c), false);
      }
    }
    benchmark::DoNotOptimize(b.textLength);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MaxBufferSize);
}
BENCHMARK(FillByCharacters)->Unit(benchmark::kMillisecond);

void MoveByLines(benchmark::State& state) {
  BenchBuffer b;
  loadFull(b);
  const auto command = static_cast<uint16_t>(state.range(0));
  int64_t moves = 0;
  for (auto _ : state) {
    b.moveCursor(0, 0);
    while (b.cursorOffset < b.textLength) {
      b.runCommand(command, 0, false);
      ++moves;
    }
  }
  state.counters["lines"] = static_cast<double>(b.limit.y);
  state.counters["moves"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MoveByLines)->Arg(LineDownCmd)->Arg(PageDownCmd)->Unit(benchmark::kMillisecond);

void ReplaceAll(benchmark::State& state) {
  const uint16_t savedFlags = editorFlags;
  int64_t replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchBuffer b;
    loadFull(b, 4);
    // "the" becomes "THE": the same length, so the full buffer never overflows.
    findText = "the";
    replaceText = "THE";
    editorFlags = ReplaceMode | ReplaceEvery | WholeWords;
    state.ResumeTiming();
    b.searchAgain();
    state.PauseTiming();
    const std::string text = b.text();
    for (size_t at = text.find("THE"); at != std::string::npos; at = text.find("THE", at + 1)) {
      ++replaced;
    }
    state.ResumeTiming();
  }
  editorFlags = savedFlags;
  state.counters["replaced"] =
      benchmark::Counter(static_cast<double>(replaced), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ReplaceAll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
