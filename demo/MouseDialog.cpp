/*
 * Lets the user try out the double-click interval while changing it. The scroll bar's broadcast
 * writes the new value straight into the global `doubleClickTicks`, so the next clicks on the test
 * line are already judged by it. Since the setting is live, accepting needs no further step, while
 * cancelling has to put back the value saved at construction.
 */
#include "MouseDialog.h"

#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Label.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

// Positions in the dialog's palette: 7 for the plain state, 8 for the toggled one.
constexpr uint8_t TesterPalette[] = {7, 8};
constexpr int ShortestInterval = 1;
constexpr int LongestInterval = 20;

} // namespace

Palette DoubleClickTester::palette() const { return Palette(TesterPalette); }

void DoubleClickTester::draw() {
  const uint8_t colour = mapColour(toggled ? 2 : 1);
  DrawBuffer line;
  line.putRepeated(0, ' ', colour, static_cast<uint16_t>(size.x));
  line.putString(0, getText(), colour);
  writeCells(0, 0, size.x, 1, line);
}

void DoubleClickTester::onEvent(Event& e) {
  View::onEvent(e);
  if (e.what == MousePress) {
    if (e.mouse.isDouble != 0) {
      toggled = !toggled;
      refresh();
    }
    // Single presses are consumed too, although they leave the colour alone.
    consumeEvent(e);
  }
}

MouseOptionsDialog::MouseOptionsDialog() : Dialog(Rect(0, 0, 34, 12), "Mouse options") {
  options |= Centered;

  intervalBar = new ScrollBar(Rect(3, 4, 30, 5));
  intervalBar->options |= Selectable;
  // Before insertion, so the bar tells nobody: the interval already has this value.
  intervalBar->setParams(doubleClickTicks, ShortestInterval, LongestInterval, LongestInterval, 1);
  addSubview(intervalBar);

  addSubview(new Label(Rect(2, 2, 21, 3), "~M~ouse double click", intervalBar));
  addSubview(new DoubleClickTester(Rect(3, 3, 30, 4), "Fast       Medium      Slow"));
  addSubview(new CheckBoxes(Rect(3, 6, 30, 7), makeStringItem("~R~everse mouse buttons", nullptr)));

  // Must be saved before the user can move the bar, as both cancel paths restore from it.
  previousInterval = doubleClickTicks;
  addSubview(new Button(Rect(9, 9, 19, 11), "O~K~", OkCmd, IsDefault));
  addSubview(new Button(Rect(21, 9, 31, 11), "Cancel", CancelCmd, 0));
  selectNextSubview(false);
}

void MouseOptionsDialog::onEvent(Event& e) {
  // Seen before the dialog ends its run on it (and consumes it).
  if (e.what == CommandEvent && e.message.command == CancelCmd) {
    doubleClickTicks = previousInterval;
  }
  // The base class runs first, then a broadcast from the bar is handled. The value is read from
  // the bar itself, whose range of 1 to 20 fits the 16-bit interval.
  Dialog::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == ScrollBarMovedCmd &&
      intervalBar != nullptr) {
    doubleClickTicks = static_cast<uint16_t>(intervalBar->value);
    consumeEvent(e);
  }
}

// Covers a cancel that ends the run without passing through onEvent as a command; restoring twice
// does no harm.
void MouseOptionsDialog::finishModal(uint16_t command) {
  if (command == CancelCmd) {
    doubleClickTicks = previousInterval;
  }
  Dialog::finishModal(command);
}

} // namespace qv
