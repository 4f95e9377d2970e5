// Drawing views far taller than the screen, as a stored form or desktop file
// may hold them: a dialog with a button, check boxes and radio buttons each
// up to thirty thousand rows tall, and a window as tall, on an 80x25 screen.
// Reported per full redraw; the time should not grow with the rows, since only
// the rows inside the owner's clip can show.
#include <benchmark/benchmark.h>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/views/Window.h>

using namespace qv;

namespace {

StringItem* items(int n) {
  StringItem* list = nullptr;
  for (int i = 0; i < n; ++i) {
    list = makeStringItem("~I~tem", list);
  }
  return list;
}

void tallViews(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  HeadlessHost host(80, 25);
  installHost(&host);
  startDeviceLayer();
  auto* app = makeApplication<Application>();
  theDesktop->addSubview(new Window(Rect(2, -rows / 2, 40, rows / 2), "Tall", 1));
  auto* d = new Dialog(Rect(20, 2, 76, 20), "Tall controls");
  d->addSubview(new Button(Rect(2, -rows / 2, 14, rows / 2), "O~K~", OkCmd, IsDefault));
  d->addSubview(new CheckBoxes(Rect(16, -rows / 2, 34, rows / 2), items(8)));
  d->addSubview(new RadioButtons(Rect(36, -rows / 2, 54, rows / 2), items(8)));
  theDesktop->addSubview(d);
  for (auto _ : state) {
    stopMemory(); // every group draws afresh
    app->redrawSubviews();
  }
  app->destroy();
  installHost(nullptr);
}

} // namespace

BENCHMARK(tallViews)->ArgName("rows")->Arg(20)->Arg(2000)->Arg(30000)->Unit(
    benchmark::kMicrosecond);

BENCHMARK_MAIN();
