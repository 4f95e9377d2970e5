// The flush on typical frames, beside a widely used curses library doing the same
// frames on the same terminal type (xterm-256color): bytes per frame and time per
// frame. Frames: the first full frame, one cell changed, a 40x12 window moved by one
// column, the whole screen scrolled by one row, a screen of UTF-8 text (Latin with
// accents, CJK, emoji) whose lines change every frame; at 80x25 and 200x60. Both write into
// a temporary file (rewound now and then), so the bytes are counted exactly and
// neither pays for a terminal. Timed is the flush alone: the encoder plus its one
// write for ours, refresh for the library; putting the cells in place is not timed.
// At the end a table of both with their ratios is printed (markdown).
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/ScreenEncoder.h>
#include <quillview/devices/host/TextRule.h>

namespace {

using namespace qv;

struct Size {
  int w;
  int h;
};
constexpr Size sizes[] = {{80, 25}, {200, 60}};
const char* caseNames[] = {"first full frame", "one cell changed", "40x12 window moved",
                           "one-row scroll", "UTF-8 text"};
constexpr int CaseCount = 5;

// A cell written the 16-bit way: cp437 character low, attribute high.
Cell c16(unsigned v) { return makeCell(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)); }

void text(std::vector<Cell>& f, int w, int x, int y, const std::string& s, uint8_t a) {
  for (size_t i = 0; i < s.size() && x + static_cast<int>(i) < w; ++i) {
    f[static_cast<size_t>(y) * w + x + i] = makeCell(static_cast<uint8_t>(s[i]), a);
  }
}

std::string lineText(int n) {
  static const char* words[] = {"the",  "quick", "brown", "fox",     "jumps",  "over", "a",
                                "lazy", "dog",   "while", "windows", "scroll", "by"};
  std::string s = std::to_string(n) + ": ";
  for (int i = 0; s.size() < 240; ++i) {
    s += words[(n * 7 + i * 3) % 13];
    s += ' ';
  }
  return s;
}

// The desktop: menu bar, patterned background, status line, and a window.
std::vector<Cell> desktop(int w, int h, int windowX, int changedCell) {
  std::vector<Cell> f(static_cast<size_t>(w) * h, c16(0x71B0));
  for (int x = 0; x < w; ++x) {
    f[x] = c16(0x7020);
    f[static_cast<size_t>(h - 1) * w + x] = c16(0x7020);
  }
  text(f, w, 1, 0, " File  Edit  Search  Window  Help", 0x70);
  text(f, w, 1, h - 1, "Alt-X Exit  F2 Save  F3 Open  F10 Menu", 0x70);
  const int wy = 3;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 40; ++x) {
      uint8_t c = ' ';
      if (y == 0 || y == 11) {
        c = 0xCD;
      } else if (x == 0 || x == 39) {
        c = 0xBA;
      }
      if ((y == 0 || y == 11) && (x == 0 || x == 39)) {
        c = y == 0 ? (x == 0 ? 0xC9 : 0xBB) : (x == 0 ? 0xC8 : 0xBC);
      }
      f[static_cast<size_t>(wy + y) * w + windowX + x] = c16(0x1F00 | c);
    }
  }
  text(f, w, windowX + 15, wy, " Notes ", 0x1F);
  for (int y = 1; y < 11; ++y) {
    text(f, w, windowX + 1, wy + y, lineText(y).substr(0, 38), 0x1E);
  }
  if (changedCell != 0) {
    f[static_cast<size_t>(10) * w + 60] = c16(0x4F00 | static_cast<unsigned>(changedCell));
  }
  return f;
}

// A full screen of text starting at line `first`.
std::vector<Cell> scrolled(int w, int h, int first) {
  std::vector<Cell> f(static_cast<size_t>(w) * h, c16(0x1720));
  for (int y = 0; y < h; ++y) {
    text(f, w, 0, y, lineText(first + y).substr(0, static_cast<size_t>(w)),
         (first + y) % 5 == 0 ? 0x1E : 0x17);
  }
  return f;
}

// A screen of UTF-8 text from line `first`, by the text rule.
std::vector<Cell> utf8Text(int w, int h, int first) {
  static const char* words[] = {"café", "naïve",  "中文", "日本語",   "😀",   "résumé",
                                "über", "한국어", "🎉",    "Ελληνικά", "the", "fox"};
  std::vector<Cell> f(static_cast<size_t>(w) * h, c16(0x1720));
  for (int y = 0; y < h; ++y) {
    std::string line = std::to_string(first + y) + ": ";
    for (int i = 0; static_cast<int>(line.size()) < 3 * w; ++i) {
      line += words[((first + y) * 7 + i * 3) % 12];
      line += ' ';
    }
    putString(std::span<Cell>(f).subspan(static_cast<size_t>(y) * w, static_cast<size_t>(w)), line,
              (first + y) % 5 == 0 ? 0x1E : 0x17);
  }
  return f;
}

// The frame for iteration i of a case (and whether the screen is to be sent whole).
std::vector<Cell> frameFor(int which, Size s, long i) {
  switch (which) {
  case 0: return desktop(s.w, s.h, 10, 0);
  case 1: return desktop(s.w, s.h, 10, (i % 2) ? 'x' : 'o');
  case 2: return desktop(s.w, s.h, 10 + static_cast<int>(i % 2), 0);
  case 3: return scrolled(s.w, s.h, static_cast<int>(i % 1000));
  default: return utf8Text(s.w, s.h, static_cast<int>(i % 2) * 3);
  }
}

// A temporary file both write into; rewound every so often.
struct Sink {
  FILE* file = std::tmpfile();
  int fd = fileno(file);
  ~Sink() { std::fclose(file); }
  long position() {
    std::fflush(file);
    return static_cast<long>(::lseek(fd, 0, SEEK_CUR));
  }
  void rewind() {
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    ::lseek(fd, 0, SEEK_SET);
    [[maybe_unused]] int r = ::ftruncate(fd, 0);
  }
};

void writeAll(int fd, const std::string& s) {
  size_t at = 0;
  while (at < s.size()) {
    const ssize_t n = ::write(fd, s.data() + at, s.size() - at);
    if (n <= 0) {
      return;
    }
    at += static_cast<size_t>(n);
  }
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void ours(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const Size s = sizes[state.range(1)];
  ScreenEncoderOptions options; // as TerminalHost sets them for xterm-256color
  options.repeat = true;
  ScreenEncoder encoder(options);
  Sink sink;
  std::string out;
  std::vector<Cell> frame = frameFor(which, s, 0);
  encoder.encode(frame, static_cast<uint16_t>(s.w), static_cast<uint16_t>(s.h), {}, out);
  double bytes = 0;
  long i = 1;
  for (auto _ : state) {
    frame = frameFor(which, s, i++);
    if (which == 0) {
      encoder.invalidate();
    }
    out.clear();
    const auto t0 = std::chrono::steady_clock::now();
    encoder.encode(frame, static_cast<uint16_t>(s.w), static_cast<uint16_t>(s.h), {}, out);
    writeAll(sink.fd, out);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(seconds(t0, t1));
    bytes += static_cast<double>(out.size());
    if (i % 1024 == 0) {
      sink.rewind();
    }
  }
  state.counters["bytes"] = bytes / static_cast<double>(state.iterations());
}

// The library's screen for one size; made once, kept for the whole run.
struct CursesScreen {
  Sink sink;
  FILE* input = std::fopen("/dev/null", "r");
  SCREEN* screen = nullptr;
};

// The library's character for a cell; none for the right half of a wide one.
bool cursesCell(Cell cell, cchar_t& out) {
  if (cellIsContinuation(cell)) {
    return false;
  }
  std::string utf8;
  text::appendCellText(utf8, cell);
  wchar_t w[CCHARW_MAX + 1] = {};
  size_t n = 0;
  for (size_t p = 0; p < utf8.size() && n < CCHARW_MAX;) {
    char32_t cp;
    const size_t l = text::decodeUtf8(utf8, p, cp);
    w[n++] = static_cast<wchar_t>(l == 0 ? U' ' : cp);
    p += l == 0 ? 1 : l;
  }
  setcchar(&out, w, A_NORMAL, static_cast<short>(cellAttribute(cell) + 1), nullptr);
  return true;
}

CursesScreen& cursesFor(Size s) {
  static std::map<int, CursesScreen*> screens;
  CursesScreen*& c = screens[s.w * 1000 + s.h];
  if (c == nullptr) {
    c = new CursesScreen;
    ::setenv("LINES", std::to_string(s.h).c_str(), 1);
    ::setenv("COLUMNS", std::to_string(s.w).c_str(), 1);
    c->screen = newterm("xterm-256color", c->sink.file, c->input);
    set_term(c->screen);
    start_color();
    static const short ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int a = 0; a < 256; ++a) {
      const short fg = static_cast<short>(ansi[a & 7] + ((a & 8) ? 8 : 0));
      const short bg = static_cast<short>(ansi[(a >> 4) & 7] + ((a & 0x80) ? 8 : 0));
      init_pair(static_cast<short>(a + 1), fg, bg);
    }
    curs_set(0);
    leaveok(stdscr, TRUE);
    idlok(stdscr, TRUE);
  }
  set_term(c->screen);
  return *c;
}

void place(CursesScreen&, const std::vector<Cell>& frame, Size s) {
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      cchar_t ch;
      if (cursesCell(frame[static_cast<size_t>(y) * s.w + x], ch)) {
        mvwadd_wch(stdscr, y, x, &ch);
      }
    }
  }
}

void curses(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const Size s = sizes[state.range(1)];
  CursesScreen& c = cursesFor(s);
  place(c, frameFor(which, s, 0), s);
  wrefresh(stdscr);
  c.sink.rewind();
  double bytes = 0;
  long i = 1;
  for (auto _ : state) {
    place(c, frameFor(which, s, i++), s);
    if (which == 0) {
      clearok(curscr, TRUE);
    }
    const long before = c.sink.position();
    const auto t0 = std::chrono::steady_clock::now();
    wrefresh(stdscr);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(seconds(t0, t1));
    bytes += static_cast<double>(c.sink.position() - before);
    if (i % 1024 == 0) {
      c.sink.rewind();
    }
  }
  state.counters["bytes"] = bytes / static_cast<double>(state.iterations());
}

void arguments(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < CaseCount; ++which) {
    for (int size = 0; size < 2; ++size) {
      b->Args({which, size});
    }
  }
  b->UseManualTime();
}
BENCHMARK(ours)->Apply(arguments);
BENCHMARK(curses)->Apply(arguments);

// Keeps the console output and gathers the numbers for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
  struct Numbers {
    double ns = 0;
    double bytes = 0;
  };
  std::map<std::string, Numbers> numbers;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      Numbers n;
      n.ns = r.GetAdjustedRealTime();
      if (auto it = r.counters.find("bytes"); it != r.counters.end()) {
        n.bytes = it->second.value;
      }
      numbers[r.benchmark_name()] = n;
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8"); // the library sends UTF-8 only in a UTF-8 locale
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n| frame | size | bytes (ours) | bytes (curses) | bytes ratio | ns (ours) | ns "
              "(curses) | time ratio |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
  for (int which = 0; which < CaseCount; ++which) {
    for (int size = 0; size < 2; ++size) {
      const std::string args =
          "/" + std::to_string(which) + "/" + std::to_string(size) + "/manual_time";
      auto a = reporter.numbers.find("ours" + args);
      auto b = reporter.numbers.find("curses" + args);
      if (a == reporter.numbers.end() || b == reporter.numbers.end()) {
        continue;
      }
      std::printf("| %s | %dx%d | %.0f | %.0f | %.2f | %.0f | %.0f | %.2f |\n", caseNames[which],
                  sizes[size].w, sizes[size].h, a->second.bytes, b->second.bytes,
                  b->second.bytes > 0 ? a->second.bytes / b->second.bytes : 0.0, a->second.ns,
                  b->second.ns, b->second.ns > 0 ? a->second.ns / b->second.ns : 0.0);
    }
  }
  benchmark::Shutdown();
  return 0;
}
