// The mouse options dialog run modally on the desktop: its layout and data,
// the interval changed live by the bar and tried on the tester, OK keeping the
// choices, and Cancel (by Esc or by the close box) restoring the interval.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "MouseDialog.h"
#include "ToolsTestKit.h"
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// Each test scripts a modal dialog as a list of steps, run one per idle pass, because execModal
// returns only once the dialog has ended. A step typically checks the effect of the previous
// step's input and then queues its own, so input and its check sit in different steps. The last
// step of a list must end the dialog. The double-click interval is shared state outside the
// dialog: the bar changes it at once, and the tests look at it both during and after the run.
class MouseDialogTest : public ToolTest {
protected:
  MouseDialogTest() {
    // Set before the dialog is built, so that the bar starts at 8 and a cancelled run has a known
    // value to return to.
    doubleClickTicks = 8;
    dialog = new MouseOptionsDialog();
    tester = dynamic_cast<DoubleClickTester*>(dialog->findSubview(
        [](View* v) { return dynamic_cast<DoubleClickTester*>(v) != nullptr; }));
    boxes = dialog->findSubview([](View* v) { return dynamic_cast<CheckBoxes*>(v) != nullptr; });
  }
  // The modal run leaves the dialog alive, which lets tests read its title or export its data
  // afterwards; it is destroyed here.
  ~MouseDialogTest() override {
    if (dialog != nullptr) {
      dialog->destroy();
    }
  }

  // Runs the dialog on the desktop; each step runs at an idle pass, once the
  // input of the step before has been handled.
  uint16_t run(std::initializer_list<std::function<void()>> list) {
    std::deque<std::function<void()>> steps(list);
    // The handler refers to local variables of this function, so it has to be removed before
    // returning.
    app->atIdle = [&] {
      if (!steps.empty()) {
        // The step leaves the queue before it is called, so an idle pass entered from within it
        // would move on to the next step instead of repeating this one.
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
      }
    };
    const uint16_t result = theDesktop->execModal(dialog);
    app->atIdle = nullptr;
    // Catches a dialog that closes early, which would otherwise skip the checks in the remaining
    // steps unnoticed.
    EXPECT_TRUE(steps.empty()) << "the dialog ended before its last step";
    return result;
  }
  // Two clicks at local (x, y) of `v` whose presses lie `gap` ticks apart.
  void doubleClick(View* v, int x, int y, uint16_t gap) {
    const Point p = v->toGlobal(Point(x, y));
    host().advanceTicks(30); // well apart from any click before
    host().mouseNow(LeftButton, p.x, p.y);
    host().advanceTicks(1);
    host().mouseNow(0, p.x, p.y);
    // One tick has already passed between press and release, so gap - 1 more puts the second press
    // exactly gap ticks after the first. For a gap of 3 the presses fall at ticks 0 and 3. The gap
    // must be at least 1, as 0 would wrap to 65535 ticks.
    host().advanceTicks(static_cast<uint16_t>(gap - 1));
    host().mouseNow(LeftButton, p.x, p.y);
    host().advanceTicks(1);
    host().mouseNow(0, p.x, p.y);
  }
  void clickAt(View* v, int x, int y) {
    const Point p = v->toGlobal(Point(x, y));
    host().mouseNow(LeftButton, p.x, p.y);
    host().advanceTicks(1);
    host().mouseNow(0, p.x, p.y);
    // Together with the tick above, the next press comes at least 21 ticks after this one, beyond
    // the slowest interval of 20 that the bar reaches.
    host().advanceTicks(20); // no double click with what follows
  }
  Rect areaOf(const View* v) const {
    const Point o = v->toGlobal(Point(0, 0));
    return Rect(o.x, o.y, o.x + v->size.x, o.y + v->size.y);
  }

  MouseOptionsDialog* dialog = nullptr;
  DoubleClickTester* tester = nullptr;
  View* boxes = nullptr;
};

TEST_F(MouseDialogTest, LayoutFocusAndTheCheckBoxFromTheDataRecord) {
  ASSERT_NE(tester, nullptr);
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(dialog->dataLength(), 2);
  const uint16_t swapped = 1;
  // The record is a single 16-bit value, here 1, which shows as the checked box in the expected
  // screen.
  dialog->importData(recordBytes(swapped));
  const uint16_t result = run({
      [&] {
        EXPECT_EQ(dialog->current, dialog->intervalBar);
        EXPECT_EQ(dialog->intervalBar->value, 8);
        test::expectScreen(host(),
                           {
                               "╔═[■]════ Mouse options ═════════╗",
                               "║                                ║",
                               "║  Mouse double click            ║",
                               "║  Fast       Medium      Slow   ║",
                               "║  ◄▒▒▒▒▒▒▒▒▒■▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►   ║",
                               "║                                ║",
                               "║   [X] Reverse mouse buttons    ║",
                               "║                                ║",
                               "║                                ║",
                               "║            OK   ▄    Cancel ▄  ║",
                               "║          ▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀  ║",
                               "╚════════════════════════════════╝",
                           },
                           areaOf(dialog));
        host().pressKey(KbEsc);
      },
  });
  EXPECT_EQ(result, CancelCmd);
  EXPECT_EQ(dialog->title, "Mouse options");
  EXPECT_EQ(dialog->options & Centered, Centered);
}

TEST_F(MouseDialogTest, BarSetsTheIntervalLiveAndCancelRestoresIt) {
  test::AttributeLegend legend;
  const uint16_t result = run({
      [&] {
        // The colours are looked up while the dialog is on the desktop, and the legend is declared
        // outside the steps so that later ones can use it.
        legend = {{'n', tester->mapColour(1)}, {'t', tester->mapColour(2)}};
        EXPECT_NE(legend['n'], legend['t']);
        // The same gap of 3 ticks is tried against three intervals: 8 accepts it and toggles the
        // tester, 1 rejects it and leaves the tester toggled, and 20 accepts it and toggles it
        // back.
        doubleClick(tester, 5, 0, 3);
      },
      [&] {
        EXPECT_TRUE(tester->toggled);
        test::expectAttributes(host(), {std::string(27, 't')}, legend, areaOf(tester));
        host().pressKey(KbHome); // the bar to its left end: 1 tick
      },
      [&] {
        EXPECT_EQ(dialog->intervalBar->value, 1);
        EXPECT_EQ(doubleClickTicks, 1);
        doubleClick(tester, 5, 0, 3); // now too slow for a double click
      },
      [&] {
        EXPECT_TRUE(tester->toggled);
        host().pressKey(KbEnd);
      },
      [&] {
        EXPECT_EQ(doubleClickTicks, 20);
        doubleClick(tester, 5, 0, 3);
      },
      [&] {
        EXPECT_FALSE(tester->toggled);
        test::expectAttributes(host(), {std::string(27, 'n')}, legend, areaOf(tester));
        host().pressKey(KbEsc);
      },
  });
  EXPECT_EQ(result, CancelCmd);
  // The last live value was 20, so 8 shows that cancelling put back the value from before the run.
  EXPECT_EQ(doubleClickTicks, 8);
}

TEST_F(MouseDialogTest, OkKeepsTheIntervalAndExportsTheExchange) {
  uint16_t swapped = 0;
  dialog->importData(recordBytes(swapped));
  const uint16_t result = run({
      [&] {
        // Each key press moves the bar one tick, taking the interval from 8 to 10.
        host().pressKey(KbRight);
        host().pressKey(KbRight);
      },
      [&] { clickAt(boxes, 3, 0); },
      [&] {
        EXPECT_EQ(doubleClickTicks, 10);
        host().pressKey(KbEnter);
      },
  });
  EXPECT_EQ(result, OkCmd);
  // Exporting writes through to the local variable, which held 0 on import and is 1 after the
  // click on the box.
  dialog->exportData(recordBytes(swapped));
  EXPECT_EQ(swapped, 1);
  EXPECT_EQ(doubleClickTicks, 10);
}

TEST_F(MouseDialogTest, CloseBoxCancelsAndRestoresToo) {
  const uint16_t result = run({
      [&] { host().pressKey(KbLeft); },
      [&] {
        EXPECT_EQ(doubleClickTicks, 7);
        // Column 3 of the top border is the middle of the close box, after the corner, one border
        // cell and the opening bracket.
        clickAt(dialog, 3, 0);
      },
  });
  EXPECT_EQ(result, CancelCmd);
  EXPECT_EQ(doubleClickTicks, 8);
}

} // namespace
} // namespace qv::test
