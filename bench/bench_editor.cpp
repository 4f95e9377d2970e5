// The text engine at its limits: a 65520-byte buffer filled a character at a
// time, the cursor walked from the start to the end by lines and by pages, and
// a replace-all of a common word in a full buffer. Then large files: the keys
// of an editing session (a character typed and rubbed out, one typed and
// undone, right and left, down and up) in a file editor on the headless screen, drawing included,
// at the start, the middle and the end of 1 MB and 10 MB texts; and find across 10 MB, exact,
// case-folded, and folded by Unicode rules (ß for SS).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/editor/EditBuffer.h>
#include <quillview/editor/EditWindow.h>
#include <quillview/editor/EditorCommands.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/editor/FileEditor.h>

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

// `bytes` bytes of `words` over and over, in lines of about 60 bytes.
std::string wordText(size_t bytes, std::span<const char* const> words) {
  std::string text;
  size_t column = 0;
  for (size_t i = 0; text.size() < bytes; ++i) {
    const std::string word = words[i % words.size()];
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

// Prose-like text in which "the" is common.
std::string sampleText(size_t bytes) {
  static const char* const words[] = {"the",  "quick", "editor", "moves", "the",    "gap",
                                      "over", "the",   "text",   "and",   "counts", "lines"};
  return wordText(bytes, words);
}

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

// Mixed prose of `bytes` bytes: mostly ASCII, with accents, CJK and emoji, in
// lines of about 60 columns.
std::string mixedText(size_t bytes) {
  static const char* const words[] = {"the",  "café",   "editor", "中文", "moves", "😀",
                                      "over", "straße", "text",   "and",  "naïve", "lines"};
  std::string text = wordText(bytes, words);
  while (!text.empty() && (static_cast<uint8_t>(text.back()) & 0x80) != 0) {
    text.pop_back(); // never end inside a character
  }
  return text;
}

// A file editor in a window on an 80x25 headless screen, on a file of the
// given size.
class LargeFileScene {
public:
  // `oneLine`: the text is a single line of plain ASCII.
  explicit LargeFileScene(size_t bytes, bool oneLine = false) : host_(80, 25) {
    path_ = (std::filesystem::temp_directory_path() /
             ("qv-bench-editor-" + std::to_string(bytes) + ".txt"))
                .string();
    {
      std::ofstream out(path_, std::ios::binary);
      const std::string text = oneLine ? std::string(bytes, 'x') : mixedText(bytes);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    installHost(&host_);
    startDeviceLayer();
    app_ = makeApplication<Application>();
    window_ = new EditWindow(theDesktop->extent(), path_, 1);
    theDesktop->addSubview(window_);
    editor = window_->editor;
  }
  ~LargeFileScene() {
    app_->destroy();
    endDeviceLayer();
    installHost(nullptr);
    std::remove(path_.c_str());
  }
  void key(uint16_t code, char32_t cp = 0) {
    Event e;
    e.what = KeyPress;
    e.keyCode = code;
    e.codePoint = cp;
    editor->onEvent(e);
  }

  FileEditor* editor = nullptr;

private:
  HeadlessHost host_;
  Application* app_ = nullptr;
  EditWindow* window_ = nullptr;
  std::string path_;
};

constexpr int KeysPerRound = 8;
constexpr uint16_t CtrlU = 0x1615; // undo

// Arguments: the size in MB and where the cursor stands (0 start, 1 middle, 2 end).
void KeysInLargeFile(benchmark::State& state) {
  LargeFileScene scene(static_cast<size_t>(state.range(0)) * 1000 * 1000);
  EditBuffer& c = scene.editor->content;
  TextOffset line = 0;
  if (state.range(1) == 1) {
    line = c.lineStart(c.textLength / 2);
  } else if (state.range(1) == 2) {
    line = c.prevLine(c.prevLine(c.lineStart(c.textLength)));
  }
  c.moveCursor(c.nextChar(c.nextChar(line)), 0);
  c.trackCursor(true);
  const TextOffset length = c.textLength;
  const TextOffset at = c.cursorOffset;
  for (auto _ : state) {
    scene.key(0x2D78, U'x');
    scene.key(KbBack);
    scene.key(0x2D78, U'x');
    scene.key(CtrlU);
    scene.key(KbRight);
    scene.key(KbLeft);
    scene.key(KbDown);
    scene.key(KbUp);
  }
  if (c.textLength != length || c.cursorOffset != at) {
    state.SkipWithError("a round of keys did not come back to where it started");
  }
  benchmark::DoNotOptimize(c.textLength);
  // Seconds per key (shown with an SI prefix: u is microseconds).
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * KeysPerRound,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(KeysInLargeFile)
    ->ArgNames({"MB", "at"})
    ->ArgsProduct({{1, 10}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The same keys but down and up at the end of a text that is one line of
// 1 MB or 10 MB: each key walks that line (for the cursor's column and the
// visible part), a word at a time.
void KeysAtTheEndOfOneLongLine(benchmark::State& state) {
  LargeFileScene scene(static_cast<size_t>(state.range(0)) * 1000 * 1000, true);
  EditBuffer& c = scene.editor->content;
  c.moveCursor(c.textLength - 10, 0);
  c.trackCursor(true);
  const TextOffset length = c.textLength;
  for (auto _ : state) {
    scene.key(0x2D78, U'x');
    scene.key(KbBack);
    scene.key(0x2D78, U'x');
    scene.key(CtrlU);
    scene.key(KbRight);
    scene.key(KbLeft);
  }
  if (c.textLength != length) {
    state.SkipWithError("a round of keys did not come back to where it started");
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(KeysAtTheEndOfOneLongLine)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Find from the start of 10 MB to the one match at its end. Arguments: 0 exact
// (match case), 1 ASCII case folded, 2 Unicode folding ("STRASSE" finds "straße").
void FindAcrossTenMegabytes(benchmark::State& state) {
  BenchBuffer b;
  std::string text = sampleText(size_t{10} * 1000 * 1000);
  const char* planted[] = {"needle", "NeEdLe", "straße"};
  const char* sought[] = {"needle", "needle", "STRASSE"};
  const auto kind = static_cast<size_t>(state.range(0));
  text += " ";
  text += planted[kind];
  b.storage.assign(text.size() + 64, 0);
  b.buffer = b.storage.data();
  b.bufferSize = static_cast<TextOffset>(b.storage.size());
  std::copy(text.begin(), text.end(), b.buffer + b.bufferSize - text.size());
  b.setTextLength(static_cast<TextOffset>(text.size()));
  const uint16_t flags = kind == 0 ? MatchCase : 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.moveCursor(0, 0);
    state.ResumeTiming();
    if (!b.search(sought[kind], flags)) {
      state.SkipWithError("not found");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(FindAcrossTenMegabytes)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
