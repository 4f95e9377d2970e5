// The mouse options dialog: a scroll bar that sets the event layer's
// double-click interval live, a test line that changes colour on every double
// click, and a check box that exchanges the left and right buttons. The
// dialog's data record is the check box's 16-bit word (bit 0: exchanged), the
// layout of `mouseSwapButtons`. Ending the dialog with Cancel, however it is
// cancelled, puts the interval back to what it was when the dialog was made.
#pragma once

#include <cstdint>
#include <string_view>

#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/StaticText.h>

namespace qv {

class ScrollBar;

class DoubleClickTester : public StaticText {
public:
  DoubleClickTester(const Rect& bounds, std::string_view caption) : StaticText(bounds, caption) {}

  // The text in colour 1, or colour 2 after an odd number of double clicks.
  void draw() override;
  // Entries 7 and 8 of the dialog's palette.
  Palette palette() const override;
  // Every mouse press is consumed; a double click flips the colour.
  void onEvent(Event& e) override;

  bool toggled = false;
};

class MouseOptionsDialog : public Dialog {
public:
  // Centred (0,0)-(34,12) "Mouse options"; the bar shows the current interval.
  MouseOptionsDialog();

  // Moving the bar sets the interval at once.
  void onEvent(Event& e) override;
  // Ending with CancelCmd restores the previous interval.
  void finishModal(uint16_t command) override;

  ScrollBar* intervalBar = nullptr;
  uint16_t previousInterval = 0;
};

} // namespace qv
