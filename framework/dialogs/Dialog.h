// A dialog: a window that holds controls and is normally run modally. Esc
// cancels it, Enter presses its default button, and OK/Cancel/Yes/No end its
// modal run. Cancel is always accepted; every other ending asks the controls'
// `validate`, so a control that refuses keeps the dialog open.
#pragma once

#include <string_view>

#include <quillview/dialogs/DialogCommands.h>
#include <quillview/views/Window.h>

namespace qv {

class Dialog : public Window {
public:
  // No window number, grow mode 0, movable and closable only.
  Dialog(const Rect& bounds, std::string_view title);
  // The Window's stored form.
  explicit Dialog(Stream& s);

  // The dialog colours: entries 32 to 63 of the application palette.
  Palette palette() const override;
  void onEvent(Event& e) override;
  bool validate(uint16_t command) override;
  // Without CanResize, exactly the dialog's present size: a desktop made smaller
  // than the dialog must not cut it, since grow mode 0 never brings the size back
  // and its controls would stay squeezed.
  void sizeRange(Point& min, Point& max) override;
};

// Registers the stream types of the dialogs and their controls (ids 10 to 20).
void registerDialogs();

} // namespace qv
