/*
 * Brings up and tears down the process-wide device state around one headless host: the constructor
 * resets the globals, installs the host and starts the layers on it, and the destructor stops them
 * and resets the globals again. As that state is shared, one session must end before the next
 * begins.
 */
#include "support/DeviceSession.h"

#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/SystemError.h>

namespace qv::test {
namespace {

void resetDeviceState() {
  screenMode = Colour80;
  screenWidth = 0;
  screenHeight = 0;
  screenBuffer = nullptr;
  checkSnow = false;
  cursorLines = 0;
  startupMode = 0xFFFF;
  mouseSwapButtons = 0;
  doubleClickTicks = 8;
  repeatDelayTicks = 8;
  mouseButtonCount = 0;
  mouseButtonsNow = 0;
  mousePositionNow = Point();
  mouseMoved = 0;
  mouseQueue = MouseQueue();
  systemErrorHandler = systemErrorPrompt;
  breakPressed = 0;
  lowMemoryReserve = 256;
  maxCacheMemory = 8192;
}

} // namespace

DeviceSession::DeviceSession(uint16_t width, uint16_t height, Start start, uint8_t mode)
    : host_(std::make_unique<HeadlessHost>(width, height)) {
  resetDeviceState();
  host_->setMode(mode);
  installHost(host_.get());
  startDeviceLayer();
  if (start == Start::ScreenEvents) {
    startMemory();
    openScreen();
    startEvents();
  }
}

DeviceSession::~DeviceSession() {
  // Everything is stopped even after a LayerOnly start, since the application may have started the
  // rest itself.
  stopErrorHandling();
  stopEvents();
  closeScreen();
  endDeviceLayer();
  stopMemory();
  setHeapModel(nullptr);
  // The host is uninstalled before host_ frees it, which happens only after this body.
  installHost(nullptr);
  resetDeviceState();
}

} // namespace qv::test
