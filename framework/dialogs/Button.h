// The push button of dialogs: a caption on a face with a shadow, pressed by
// mouse, by its hot letter, by Space while focused and, as the default button,
// by Enter. A press posts its command (or broadcasts it to the owner) after
// asking every history button of the dialog to record its line. A button whose
// command is disabled is drawn dimmed and never presses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/View.h>

namespace qv {

// Button flags.
constexpr uint8_t IsDefault = 0x01;        // the dialog's default button, pressed by Enter
constexpr uint8_t LeftJustify = 0x02;      // caption at the left instead of centred
constexpr uint8_t BroadcastOnPress = 0x04; // a press is broadcast to the owner, not posted

class Button : public View {
public:
  // Selectable, first click, pre- and post-process; disabled when `command` is.
  // The title is cut to 80 characters.
  Button(const Rect& bounds, std::string_view title, uint16_t command, uint8_t flags);
  // The stored form; Disabled is set from the current command set, not the stream.
  explicit Button(Stream& s);

  void draw() override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void changeState(uint16_t flag, bool on) override;
  void store(Stream& s) const override;

  // Records the dialog's histories, then posts (or broadcasts) the command with
  // this button as info.
  virtual void press();

  // Draws the face raised (down = false) or pressed one column to the right.
  void drawState(bool down);
  // For a button without IsDefault: takes (enable) or gives back the default look,
  // telling the dialog's default button by broadcast.
  void makeDefault(bool enable);

  std::string title;
  uint16_t command = 0;
  uint8_t flags = 0;
  bool amDefault = false;

private:
  void drawTitle(Cell* row, int s, int offset, uint16_t colour, bool down) const;
};

} // namespace qv
