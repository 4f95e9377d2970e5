/*
 * Adds the usual dialog keys and endings to a window. The window and its controls handle each
 * event first, and onEvent acts on what they leave. Esc and Enter do not end anything directly:
 * they post CancelCmd or broadcast DefaultCmd, and the posted command ends the modal run when it
 * comes back as an event of its own.
 */
#include <quillview/dialogs/Dialog.h>

#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/ChoiceGroup.h>
#include <quillview/dialogs/FormattedText.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {

constexpr uint8_t dialogPalette[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                     43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
                                     54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

} // namespace

Dialog::Dialog(const Rect& bounds, std::string_view title_) : Window(bounds, title_, 0) {
  growMode = 0;
  flags = CanMove | CanClose;
}

Dialog::Dialog(Stream& s) : Window(s) {}

Palette Dialog::palette() const { return Palette(dialogPalette); }

void Dialog::sizeRange(Point& min, Point& max) {
  Window::sizeRange(min, max);
  // The limits are the present size, so minimum and maximum are equal and a resize has no room to
  // change it.
  if ((flags & CanResize) == 0) {
    min = size;
    max = size;
  }
}

void Dialog::onEvent(Event& e) {
  // This must come first: a control that consumes Enter or Esc keeps the dialog from acting on it.
  Window::onEvent(e);
  switch (e.what) {
  case KeyPress:
    if (e.keyCode == KbEsc) {
      postEvent(Event::command(CancelCmd));
      consumeEvent(e);
    } else if (e.keyCode == KbEnter) {
      postEvent(Event::broadcast(DefaultCmd));
      consumeEvent(e);
    }
    break;
  case CommandEvent:
    switch (e.message.command) {
    case OkCmd:
    case CancelCmd:
    case YesCmd:
    case NoCmd:
      // When the dialog is not run modally there is no run to end, and the command stays
      // unconsumed for others.
      if ((state & Modal) != 0) {
        finishModal(e.message.command);
        consumeEvent(e);
      }
      break;
    default: break;
    }
    break;
  default: break;
  }
}

bool Dialog::validate(uint16_t command) {
  return command == CancelCmd || Window::validate(command);
}

void registerDialogs() {
  // Static, so the records outlive this call. Each class needs an entry here before a stream can
  // rebuild it by its type id.
  static StreamRegistration registrations[] = {
      registrationFor<Dialog>(DialogTypeId),
      registrationFor<InputLine>(InputLineTypeId),
      registrationFor<Button>(ButtonTypeId),
      registrationFor<ChoiceGroup>(ChoiceGroupTypeId),
      registrationFor<RadioButtons>(RadioButtonsTypeId),
      registrationFor<CheckBoxes>(CheckBoxesTypeId),
      registrationFor<ListBox>(ListBoxTypeId),
      registrationFor<StaticText>(StaticTextTypeId),
      registrationFor<Label>(LabelTypeId),
      registrationFor<HistoryButton>(HistoryButtonTypeId),
      registrationFor<FormattedText>(FormattedTextTypeId),
  };
  registerTypes(registrations);
}

} // namespace qv
