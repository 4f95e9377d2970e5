// A headless device layer for tests: installs a HeadlessHost of a given size,
// starts the device layer and (unless told otherwise) the screen, the events and
// the memory pool, and on destruction stops them and puts every device setting
// back, so tests never leak state into each other.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <quillview/devices/host/HeadlessHost.h>

namespace qv::test {

class DeviceSession {
public:
  enum class Start : uint8_t {
    LayerOnly,    // startDeviceLayer only: the application starts the rest
    ScreenEvents, // also startMemory, openScreen and startEvents
  };

  explicit DeviceSession(uint16_t width = 80, uint16_t height = 25,
                         Start start = Start::ScreenEvents, uint8_t mode = 3);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  HeadlessHost& host() { return *host_; }

private:
  std::unique_ptr<HeadlessHost> host_;
};

// A fixture with a DeviceSession of 80 x 25 cells; `session()` reaches its host.
class HeadlessTest : public ::testing::Test {
protected:
  HeadlessTest() : session_(std::make_unique<DeviceSession>()) {}
  HeadlessHost& host() { return session_->host(); }
  // Starts afresh with another screen size (and mode).
  void resetSession(uint16_t width, uint16_t height,
                    DeviceSession::Start start = DeviceSession::Start::ScreenEvents,
                    uint8_t mode = 3) {
    session_.reset();
    session_ = std::make_unique<DeviceSession>(width, height, start, mode);
  }

private:
  std::unique_ptr<DeviceSession> session_;
};

} // namespace qv::test
