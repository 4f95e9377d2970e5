// An application for headless tests: each idle pass moves the clock one tick and
// runs the test's hooks. A modal run left waiting for input that never comes is
// ended after `idleLimit` idle passes (by `starved`, CancelCmd unless a kit says
// otherwise) and counted in `starvedRuns`, so a test with a short script fails
// instead of hanging. `Scripted<Base>` gives the same to an application class of
// the program under test (the demo's, for one).
#pragma once

#include <functional>

#include <quillview/app/Application.h>
#include <quillview/devices/Event.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/devices/host/Host.h>
#include <quillview/views/View.h>

namespace qv::test {

template <class Base> class Scripted : public Base {
public:
  void onIdle() override {
    Base::onIdle();
    static_cast<HeadlessHost*>(host())->advanceTicks(1);
    if (atNextIdle) {
      auto step = std::move(atNextIdle);
      atNextIdle = nullptr;
      step();
    }
    if (atIdle) {
      // The hook may replace itself.
      auto step = atIdle;
      step();
    }
    if (++idlePasses > idleLimit) {
      idlePasses = 0;
      ++starvedRuns;
      starved();
    }
  }
  void fetchEvent(Event& e) override {
    Base::fetchEvent(e);
    if (e.what != NoEvent) {
      idlePasses = 0;
    }
  }

  // Runs at every idle pass until the test clears it.
  std::function<void()> atIdle;
  // Runs at the next idle pass only.
  std::function<void()> atNextIdle;
  int idleLimit = 500;
  int idlePasses = 0;
  int starvedRuns = 0;

protected:
  // Ends the starving run.
  virtual void starved() {
    Event e;
    e.what = CommandEvent;
    e.message.command = CancelCmd;
    this->postEvent(e);
  }
};

using ScriptedApplication = Scripted<Application>;

} // namespace qv::test
