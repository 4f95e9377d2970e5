// A window around a file editor, with scroll bars and a position indicator in
// its frame. Its title follows the file name; the clipboard's window only hides
// when it is closed.
#pragma once

#include <string>

#include <quillview/views/Window.h>

namespace qv {

class FileEditor;

class EditWindow : public Window {
public:
  // A file editor on `fileName` (empty: untitled) filling the window's interior.
  EditWindow(const Rect& bounds, const std::string& fileName, int16_t number);
  // The window's stored form, then the editor as a subview reference.
  explicit EditWindow(Stream& s);

  void onEvent(Event& e) override;
  void store(Stream& s) const override;
  void closeWindow() override;
  // "Clipboard", "Untitled", or the file name.
  std::string titleText(int maxLength) override;

  FileEditor* editor = nullptr;
};

} // namespace qv
