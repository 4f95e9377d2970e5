// The file dialog's name input (see FileDialog.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <quillview/dialogs/InputLine.h>

namespace qv {

// The name input: also fills itself from the list's focused entry while the
// user is not typing in it.
class FileNameInput : public InputLine {
public:
  FileNameInput(const Rect& bounds, uint16_t maxLength);
  explicit FileNameInput(Stream& s);

  void onEvent(Event& e) override;

  // Shows the name given by its own bytes (cut, at a character's end, to the
  // line's maximum), which the line then stands for until its text changes.
  void showName(std::string_view bytes);
  // The bytes of the name shown while the line still holds the text
  // showName gave it and the user has not edited it; none otherwise.
  std::optional<std::string> shownNameBytes() const;

private:
  std::string shownBytes_;
  std::string shownText_;
  bool showing_ = false;
};

} // namespace qv
