// Stored views from arbitrary bytes: plain views, groups with their subviews
// and peer references, windows, the desktop and its background, menu bars and
// boxes with their menu trees, and status lines with their definitions. Each
// object read is stored again, inserted into a root on the headless screen
// (so it is drawn, clipped and shaded), shown a broadcast, asked for its help
// context and destroyed. Any input must end in a clean error or valid views;
// the sanitizers catch the rest.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzHost.h"
#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ListPane.h>
#include <quillview/views/ViewRegistration.h>

using namespace qv;

namespace {

// Stands in for the application: covers the screen, draws into screen memory,
// maps colours through the colour palette; it fetches no events, so nothing
// here may start a modal loop.
class Root : public Group {
public:
  Root() : Group(Rect(0, 0, screenWidth, screenHeight)) {
    state = Visible | Selected | Focused | Modal | Exposed;
    options = 0;
    cacheBuffer = screenBuffer;
  }
  void destroy() override {
    cacheBuffer = nullptr;
    Group::destroy();
  }
  Palette palette() const override { return Palette(defaultAppPalettes[ColourPalette]); }
};

void exercise(BaseObject* object, Root* root) {
  auto* view = dynamic_cast<View*>(object);
  if (view == nullptr) {
    destroy(object);
    return;
  }
  MemoryStream again;
  again.writeObject(view);
  (void)view->helpContext();
  if (auto* menu = dynamic_cast<MenuView*>(view)) {
    (void)menu->findHotKey(KbAltX);
    (void)menu->findItem('F');
  }
  root->addSubview(view);
  sendMessage(root, BroadcastEvent, CommandsChangedCmd, nullptr);
  if (auto* line = dynamic_cast<StatusLine*>(view)) {
    line->update();
    (void)line->entryAt(Point(3, 0));
  }
  view->relocate(Rect(2, 1, 40, 12));
  root->redrawSubviews();
  destroy(view);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost* host = [] {
    HeadlessHost* h = fuzz::startHost(fuzz::Start::Screen);
    registerViews();
    registerDesktopTypes();
    registerMenuTypes();
    return h;
  }();
  (void)host;
  auto* root = new Root;
  MemoryStream objects(std::span<const uint8_t>(data, size));
  for (int i = 0; i < 4 && objects.ok(); ++i) {
    exercise(objects.readObject(), root);
  }
  destroy(root);
  return 0;
}
