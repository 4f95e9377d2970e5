// Many windows on the desktop of an 80x25 application on the headless host. A
// stored desktop of N framed windows (at scattered places and sizes, or all
// stacked on the whole desktop) is retrieved as the demo's Retrieve desktop does
// it, each window inserted behind the ones before it and drawn, then closed by
// retrieving an empty desktop; and N windows are opened one after another, each
// in front. Prints the times; it checks nothing.
//
//   bench_desktop [N ...]      (default: retrieve 5000 and 50000, open 5000 and 20000)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "DesktopFile.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ViewRegistration.h>
#include <quillview/views/Window.h>

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;

// The stored form of a desktop of `count` windows, front to back, then the end.
// Scattered windows have random places and sizes; stacked ones all cover the
// desktop, as new file viewers do.
std::vector<Window*> makeWindows(int count, bool scattered) {
  std::vector<Window*> windows;
  uint32_t seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < count; ++i) {
    int w = 80;
    int h = 23;
    int x = 0;
    int y = 0;
    if (scattered) {
      w = 16 + next(45);
      h = 6 + next(13);
      x = next(80 - w + 1);
      y = next(23 - h + 1);
    }
    windows.push_back(new Window(Rect(x, y, x + w, y + h), "Window " + std::to_string(i + 1), 0));
  }
  return windows;
}

std::vector<uint8_t> storedDesktop(int count, bool scattered) {
  MemoryStream s;
  for (Window* window : makeWindows(count, scattered)) {
    s.writeObject(window);
    destroy(window);
  }
  s.writeObject(nullptr);
  return s.bytes();
}

// Closes every window (by retrieving an empty desktop); answers the seconds it took.
double closeAllSeconds();

// Loads the desktop file `s`; answers the seconds it took.
double loadSeconds(MemoryStream& s) {
  const auto start = Clock::now();
  loadDesktop(s);

  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Retrieves a desktop of `count` windows onto an empty desktop; then retrieves an
// empty one, which closes them all. Answers the seconds of both.
std::pair<double, double> retrieveSeconds(int count, bool scattered) {
  const std::vector<uint8_t> bytes = storedDesktop(count, scattered);
  MemoryStream s{std::span<const uint8_t>(bytes)};
  const double seconds = loadSeconds(s);
  if (s.status != StreamOk) {
    std::fprintf(stderr, "reading the stored desktop failed (%d)\n", s.status);
    std::exit(1);
  }
  int windows = 0;
  theDesktop->forEachSubview([&](View* p) { windows += dynamic_cast<Window*>(p) != nullptr; });
  if (windows != count) {
    std::fprintf(stderr, "%d windows of %d came back\n", windows, count);
    std::exit(1);
  }
  return {seconds, closeAllSeconds()};
}

double closeAllSeconds() {
  const std::vector<uint8_t> none = storedDesktop(0, false);
  MemoryStream empty{std::span<const uint8_t>(none)};
  return loadSeconds(empty);
}

// Opens `count` windows one after another in front of the others, as the
// commands of the demo open them; answers the seconds it took.
double openSeconds(int count, bool scattered) {
  const std::vector<Window*> windows = makeWindows(count, scattered);
  const auto start = Clock::now();
  for (Window* w : windows) {
    theDesktop->addSubview(w);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  closeAllSeconds();
  return seconds;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    counts.push_back(std::atoi(argv[i]));
  }
  // Opening each window in front focuses it, which every window hears of: that
  // part is timed on fewer windows unless told otherwise.
  std::vector<int> openCounts = counts;
  if (counts.empty()) {
    counts = {5000, 50000};
    openCounts = {5000, 20000};
  }
  HeadlessHost host(80, 25);
  installHost(&host);
  startDeviceLayer();
  auto* app = makeApplication<Application>();
  registerViews();
  for (const bool scattered : {true, false}) {
    for (int count : counts) {
      const auto [seconds, closing] = retrieveSeconds(count, scattered);
      std::printf("retrieve %6d %s windows: %8.3f s (%6.2f us a window); closing them: %8.3f s\n",
                  count, scattered ? "scattered" : "stacked  ", seconds, seconds * 1e6 / count,
                  closing);
      std::fflush(stdout);
    }
  }
  for (const bool scattered : {true, false}) {
    for (int count : openCounts) {
      const double seconds = openSeconds(count, scattered);
      std::printf("open     %6d %s windows: %8.3f s (%6.2f us a window), each in front\n", count,
                  scattered ? "scattered" : "stacked  ", seconds, seconds * 1e6 / count);
      std::fflush(stdout);
    }
  }
  app->destroy();
  endDeviceLayer();
  installHost(nullptr);
  return 0;
}
