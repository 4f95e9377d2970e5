// What a button press sends, and a button following the enabled command set.
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>

namespace qv::test {
namespace {

constexpr uint16_t PrintCmd = 240;

// A sibling that keeps the broadcasts it sees.
class Listener : public View {
public:
  Listener() : View(Rect(0, 0, 1, 1)) { eventMask |= BroadcastEvent; }
  void onEvent(Event& e) override {
    if (e.what == BroadcastEvent) {
      commands.push_back(e.message.command);
      infos.push_back(e.message.infoPtr);
    }
  }
  std::vector<uint16_t> commands;
  std::vector<void*> infos;
};

class ButtonTest : public DialogTest {
protected:
  ButtonTest() {
    dialog = new Dialog(Rect(0, 0, 40, 8), "Buttons");
    listener = new Listener;
    dialog->addSubview(listener);
  }
  // Shows the dialog with `button` in it; the listener starts afresh.
  void show(Button* button) {
    dialog->addSubview(button);
    theDesktop->addSubview(dialog);
    listener->commands.clear();
    listener->infos.clear();
    pendingEvent.what = NoEvent;
  }
  Dialog* dialog = nullptr;
  Listener* listener = nullptr;
};

TEST_F(ButtonTest, PressRecordsHistoryThenPostsItsCommand) {
  auto* print = new Button(Rect(2, 2, 12, 4), "~P~rint", PrintCmd, 0);
  show(print);
  sendKey(altKeyOf('P'));
  EXPECT_EQ(listener->commands, std::vector<uint16_t>{RecordHistoryCmd});
  EXPECT_EQ(pendingEvent.what, CommandEvent);
  EXPECT_EQ(pendingEvent.message.command, PrintCmd);
  EXPECT_EQ(pendingEvent.message.infoPtr, print);
}

TEST_F(ButtonTest, BroadcastButtonTellsItsOwnerInstead) {
  auto* print = new Button(Rect(2, 2, 12, 4), "~P~rint", PrintCmd, BroadcastOnPress);
  show(print);
  sendKey(KbSpace); // the focused button
  EXPECT_EQ(listener->commands, (std::vector<uint16_t>{RecordHistoryCmd, PrintCmd}));
  EXPECT_EQ(listener->infos.back(), print);
  EXPECT_EQ(pendingEvent.what, NoEvent);
}

TEST_F(ButtonTest, FollowsTheEnabledCommandSet) {
  View::forbidCommand(PrintCmd);
  auto* print = new Button(Rect(2, 2, 12, 4), "~P~rint", PrintCmd, 0);
  show(print);
  EXPECT_NE(print->state & Disabled, 0);
  expectAttributes(host(), {"xxxxxxxx"}, dialogLegend, Rect(3, 3, 11, 4));
  sendKey(altKeyOf('P')); // a disabled view gets no keys
  EXPECT_EQ(pendingEvent.what, NoEvent);

  // The idle pass broadcasts the change; the button, current in its dialog, is
  // enabled and redrawn in the selected colours.
  View::allowCommand(PrintCmd);
  app->onIdle();
  EXPECT_EQ(print->state & Disabled, 0);
  expectAttributes(host(), {"shssssss"}, dialogLegend, Rect(3, 3, 11, 4));
}

} // namespace
} // namespace qv::test
