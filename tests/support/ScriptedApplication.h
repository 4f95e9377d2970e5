// An application for headless tests: each idle pass moves the clock one tick and
// runs the test's hook. A modal run left waiting for input that never comes is
// ended with CancelCmd after `idleLimit` idle passes and counted in
// `starvedRuns`, so a test with a short script fails instead of hanging.
#pragma once

#include <functional>

#include "app/Application.h"
#include "devices/Event.h"
#include "devices/host/HeadlessHost.h"
#include "devices/host/Host.h"
#include "views/View.h"

namespace qv::test {

class ScriptedApplication : public Application {
public:
  void onIdle() override {
    Application::onIdle();
    static_cast<HeadlessHost*>(host())->advanceTicks(1);
    if (atIdle) {
      atIdle();
    }
    if (++idlePasses > idleLimit) {
      idlePasses = 0;
      ++starvedRuns;
      Event e;
      e.what = CommandEvent;
      e.message.command = CancelCmd;
      postEvent(e);
    }
  }
  void fetchEvent(Event& e) override {
    Application::fetchEvent(e);
    if (e.what != NoEvent) {
      idlePasses = 0;
    }
  }

  std::function<void()> atIdle;
  int idleLimit = 500;
  int idlePasses = 0;
  int starvedRuns = 0;
};

} // namespace qv::test
