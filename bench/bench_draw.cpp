// Drawing a desktop of overlapping framed windows on the headless screen: a
// full redraw (every cache released, every view drawn afresh, as after a
// palette change) and the redraw after one view in a middle window changed,
// at 80x25 and 200x60 with 1, 10 and 50 windows. Reported per frame: the time
// and the screen cells written (counted once per case by painting a sentinel
// into screen memory and counting the cells the frame replaced).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/views/Window.h>

using namespace qv;

namespace {

// A window interior whose text changes each time it is told to.
class Counter : public View {
public:
  explicit Counter(const Rect& bounds) : View(bounds) { growMode = TrackRight | TrackBottom; }
  void draw() override {
    DrawBuffer b;
    b.putRepeated(0, static_cast<uint8_t>('0' + generation % 10), mapColour(1),
                  static_cast<uint16_t>(size.x));
    writeRepeated(0, 0, size.x, size.y, b.data());
  }
  int generation = 0;
};

class Scene {
public:
  Scene(uint16_t width, uint16_t height, int windows) : host_(width, height) {
    installHost(&host_);
    startDeviceLayer();
    app_ = makeApplication<Application>();
    const int w = width / 2;
    const int h = height / 2;
    for (int i = 0; i < windows; ++i) {
      int x = (i * 3) % (width - w);
      int y = (i * 2) % (height - 2 - h);
      auto* win = new Window(Rect(x, y, x + w, y + h), "Window", static_cast<int16_t>(i % 10));
      Rect inside = win->extent();
      inside.grow(-1, -1);
      auto* c = new Counter(inside);
      win->addSubview(c);
      counters_.push_back(c);
      theDesktop->addSubview(win);
    }
  }
  ~Scene() {
    app_->destroy();
    installHost(nullptr);
  }

  void fullFrame() {
    stopMemory(); // every group draws afresh
    app_->redrawSubviews();
  }
  void oneViewFrame() {
    Counter* c = counters_[counters_.size() / 2];
    ++c->generation;
    c->refresh();
  }
  // Screen cells a frame writes.
  template <class Frame> size_t cellsWritten(Frame frame) {
    std::span<Cell> cells = host_.cells();
    std::fill(cells.begin(), cells.end(), Cell{0xFFFFFFFF});
    frame();
    return static_cast<size_t>(
        std::count_if(cells.begin(), cells.end(), [](Cell c) { return c != 0xFFFFFFFF; }));
  }

private:
  HeadlessHost host_;
  Application* app_ = nullptr;
  std::vector<Counter*> counters_;
};

void report(benchmark::State& state, size_t cells) {
  state.counters["cells_per_frame"] = static_cast<double>(cells);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void fullRedraw(benchmark::State& state) {
  Scene scene(static_cast<uint16_t>(state.range(0)), static_cast<uint16_t>(state.range(1)),
              static_cast<int>(state.range(2)));
  size_t cells = scene.cellsWritten([&] { scene.fullFrame(); });
  for (auto _ : state) {
    scene.fullFrame();
  }
  report(state, cells);
}

void oneViewChanged(benchmark::State& state) {
  Scene scene(static_cast<uint16_t>(state.range(0)), static_cast<uint16_t>(state.range(1)),
              static_cast<int>(state.range(2)));
  size_t cells = scene.cellsWritten([&] { scene.oneViewFrame(); });
  for (auto _ : state) {
    scene.oneViewFrame();
  }
  report(state, cells);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "windows"});
  for (auto [w, h] : {std::pair{80, 25}, std::pair{200, 60}}) {
    for (int n : {1, 10, 50}) {
      b->Args({w, h, n});
    }
  }
}

} // namespace

BENCHMARK(fullRedraw)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(oneViewChanged)->Apply(sizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
