// The edit window.
#include <quillview/editor/EditWindow.h>

#include <quillview/editor/FileEditor.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

// Builds a window around one file editor. The scroll bars and the indicator are created first,
// hidden, and handed to the editor, which shows and hides them as it gains and loses activity. The
// title and closing both depend on `editor`, so they test it for null. Storing writes the window's
// fields and then the editor reference, and loading reads them in that order.
EditWindow::EditWindow(const Rect& bounds, const std::string& fileName, int16_t windowNumber)
    : Window(bounds, "", windowNumber) {
  options |= Tileable;
  // The bars and the indicator show only while the editor is active.
  auto* horizontal = new ScrollBar(Rect(18, size.y - 1, size.x - 2, size.y));
  horizontal->hide();
  addSubview(horizontal);
  auto* vertical = new ScrollBar(Rect(size.x - 1, 1, size.x, size.y - 1));
  vertical->hide();
  addSubview(vertical);
  auto* indicatorView = new PositionIndicator(Rect(2, size.y - 1, 16, size.y));
  indicatorView->growMode = TrackTop | TrackBottom;
  indicatorView->hide();
  addSubview(indicatorView);
  Rect r = extent();
  // One cell less on each side keeps the frame row and column, where the bars lie, uncovered.
  r.grow(-1, -1);
  editor = new FileEditor(r, horizontal, vertical, indicatorView, fileName);
  addSubview(editor);
}

EditWindow::EditWindow(Stream& s) : Window(s) {
  editor = dynamic_cast<FileEditor*>(readSubviewRef(s));
}

void EditWindow::store(Stream& s) const {
  Window::store(s);
  writeSubviewRef(s, editor);
}

void EditWindow::onEvent(Event& e) {
  Window::onEvent(e);
  if (e.what == BroadcastEvent && e.message.command == TitleChangedCmd) {
    if (frame != nullptr) {
      frame->refresh();
    }
    consumeEvent(e);
  }
}

void EditWindow::closeWindow() {
  if (editor != nullptr && editor->isClipboard()) {
    // Hiding keeps the editor and its text, which other editors paste from.
    hide();
  } else {
    Window::closeWindow();
  }
}

std::string EditWindow::titleText(int) {
  if (editor != nullptr && editor->isClipboard()) {
    return "Clipboard";
  }
  if (editor == nullptr || editor->fileName.empty()) {
    return "Untitled";
  }
  // The name's own bytes: the frame shows them by the text rule.
  return editor->fileName;
}

} // namespace qv
