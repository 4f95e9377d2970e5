// The headless host a fuzz target runs on: one for the whole process, installed
// with the device layer started, and with `Screen` the memory pool and the
// screen too (an application starts those itself).
#pragma once

#include <cstdint>

#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>

namespace qv::fuzz {

enum class Start : uint8_t { LayerOnly, Screen };

// Starts the host of 80 x 25 cells; call it once, from a target's start-up.
inline HeadlessHost* startHost(Start start) {
  auto* host = new HeadlessHost(80, 25);
  installHost(host);
  startDeviceLayer();
  if (start == Start::Screen) {
    startMemory();
    openScreen();
  }
  return host;
}

} // namespace qv::fuzz
