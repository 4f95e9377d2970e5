/*
 * Builds a modal dialog from option bits, runs it and returns the command that ended it. The
 * messageBox() overloads all end in messageBoxInRect(), which fits the width to the buttons, adds
 * the text and then the buttons, and runs the dialog in the group runner() finds. With no such
 * group they return CancelCmd and build nothing.
 */
#include <quillview/dialogs/MessageBox.h>

#include <array>

#include <quillview/app/Application.h>
#include <quillview/app/Desktop.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/StaticText.h>

namespace qv {

namespace {

constexpr std::array<std::string_view, 4> kindTitles = {"Warning", "Error", "Information",
                                                        "Confirm"};
constexpr std::array<std::string_view, 4> buttonCaptions = {"~Y~es", "~N~o", "O~K~", "Cancel"};
// Entry i here and in the captions belongs to option bit 0x0100 << i, so both arrays must keep the
// order of the button constants.
constexpr std::array<uint16_t, 4> buttonCommands = {YesCmd, NoCmd, OkCmd, CancelCmd};

constexpr int ButtonWidth = 10;
constexpr int ButtonHeight = 2;
constexpr int ButtonGap = 2;

// The group message boxes run in: the desktop, else the application itself.
Group* runner() {
  if (theDesktop != nullptr) {
    return theDesktop;
  }
  return theApplication;
}

} // namespace

uint16_t messageBox(std::string_view text, std::span<const FormatArg> params, uint16_t options) {
  Group* g = runner();
  if (g == nullptr) {
    return CancelCmd;
  }
  Rect r(0, 0, 40, 9);
  r.move((g->size.x - 40) / 2, (g->size.y - 9) / 2);
  return messageBoxInRect(r, text, params, options);
}

uint16_t messageBox(std::string_view text, std::initializer_list<FormatArg> params,
                    uint16_t options) {
  return messageBox(text, std::span<const FormatArg>(params.begin(), params.size()), options);
}

uint16_t messageBox(std::string_view text, uint16_t options) {
  return messageBox(text, std::span<const FormatArg>(), options);
}

uint16_t messageBoxInRect(const Rect& rect, std::string_view text,
                          std::span<const FormatArg> params, uint16_t options) {
  Group* g = runner();
  if (g == nullptr) {
    return CancelCmd;
  }
  // Starting at minus one gap makes up for the gap counted after the last button: two buttons give
  // -2 + 12 + 12 = 22.
  int total = -ButtonGap;
  for (int i = 0; i < 4; ++i) {
    if ((options & (0x0100 << i)) != 0) {
      total += ButtonWidth + ButtonGap;
    }
  }
  Rect r = rect;
  // Room for the row of buttons inside the frame: widen the box around its centre.
  if (total + 2 > r.width()) {
    // Four buttons take 46 columns, so a box 40 wide grows by 10: its left edge moves 5 to the
    // left and its width becomes 50.
    const int grow = total + 4 - r.width();
    r.a.x = static_cast<int16_t>(r.a.x - grow / 2);
    r.b.x = static_cast<int16_t>(r.a.x + total + 4);
  }
  auto* dialog = new Dialog(r, kindTitles[options & 0x03]);
  const int width = dialog->size.x;
  const int height = dialog->size.y;
  // In a 40 x 9 box the text gets rows 2 to 5, and the buttons take rows 6 and 7 above the frame.
  dialog->addSubview(new StaticText(Rect(3, 2, width - 2, height - 3), formatText(text, params)));
  int x = (width - total) / 2;
  for (int i = 0; i < 4; ++i) {
    if ((options & (0x0100 << i)) == 0) {
      continue;
    }
    auto* button =
        new Button(Rect(0, 0, ButtonWidth, ButtonHeight), buttonCaptions[i], buttonCommands[i], 0);
    button->moveOrigin(x, height - 3);
    dialog->addSubview(button);
    x += ButtonWidth + ButtonGap;
  }
  dialog->selectNextSubview(false);
  const uint16_t command = g->execModal(dialog);
  dialog->destroy();
  return command;
}

} // namespace qv
