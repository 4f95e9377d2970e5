// The multi-line text editor view and its position indicator. The editor holds
// its text in an EditBuffer (the gap buffer and every editing algorithm) and adds
// what a view needs: drawing, the key maps with their two prefix keys, the mouse,
// the clipboard, scroll bars, the indicator and the enabled commands.
//
// The editor never shows a dialog itself: find, replace, save and error dialogs
// come from `editorPrompt` (editor/EditorPrompt.h), which the application sets.
// Buffers are fixed in size here; FileEditor's grow and shrink (`resizeBuffer`).
// A buffer may be larger than 65520 bytes at run time (up to the buffer heap's
// capacity); the stored form keeps its 16-bit size, clamped.
#pragma once

#include <cstdint>
#include <string_view>

#include <quillview/editor/EditBuffer.h>
#include <quillview/editor/EditorCommands.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/views/View.h>

namespace qv {

class ScrollBar;
class Stream;

// A small view showing " line:column " and a mark when the text is modified;
// the column counts characters (clusters), not screen columns.
class PositionIndicator : public View {
public:
  explicit PositionIndicator(const Rect& bounds);
  explicit PositionIndicator(Stream& s);

  void draw() override;
  Palette palette() const override;
  void changeState(uint16_t flag, bool on) override;

  // Stores both and redraws when either changed. `at` is 0-based (character, line).
  void setValue(TextPoint at, bool isModified);

  TextPoint location;
  bool modified = false;
};

class Editor : public View {
public:
  // A buffer of `bufferSize` bytes (at most the buffer heap's capacity); when
  // none can be had the editor asks `editorPrompt` (OutOfMemoryPrompt) and is
  // not valid.
  Editor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
         PositionIndicator* indicator, uint32_t bufferSize);
  explicit Editor(Stream& s);

  // --- View operations. ---
  void destroy() override;
  void applyBounds(const Rect& r) override;
  void draw() override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void changeState(uint16_t flag, bool on) override;
  bool validate(uint16_t command) override;
  void store(Stream& s) const override;

  // --- The editor's own virtual operations. ---
  // Turns a key event into a command event through the key maps.
  virtual void translateKey(Event& e);
  // Frees the buffer.
  virtual void releaseBuffer();
  // Sets `content.buffer` to bufferSize bytes, or none.
  virtual void allocateBuffer();
  // Inserts `editor`'s selection here (selected when this is the clipboard).
  virtual bool insertFromEditor(Editor& editor);
  // Makes room for newSize bytes; a fixed buffer answers whether they fit.
  virtual bool resizeBuffer(TextOffset newSize);
  // Enables or disables the editing commands.
  virtual void refreshCommands();

  // --- Clipboard. ---
  // Copies the selection into `theClipboard`; false when there is nothing to copy.
  bool clipboardCopy();
  bool clipboardCut();
  bool clipboardPaste();

  // Enables `command` when `enable` and the editor is active, else disables it.
  void setCommandState(uint16_t command, bool enable);
  // Takes the n bytes at the end of the buffer as the new text.
  void setTextLength(TextOffset n) { content.setTextLength(n); }
  bool isClipboard() const;

  // The text engine; `content.buffer` is this view's buffer.
  class Content final : public EditBuffer {
  public:
    explicit Content(Editor& editor) : editor_(editor) {}
    bool resizeBuffer(TextOffset newSize) override { return editor_.resizeBuffer(newSize); }
    bool isClipboard() const override { return editor_.isClipboard(); }
    TextPoint viewSize() const override { return {editor_.size.x, editor_.size.y}; }
    void performUpdate(uint8_t flags) override { editor_.performUpdate(flags); }
    Point cursorOnScreen() const override;
    void overwriteChanged() override;

  private:
    Editor& editor_;
  };

  ScrollBar* horizontalScrollBar = nullptr;
  ScrollBar* verticalScrollBar = nullptr;
  PositionIndicator* indicator = nullptr;
  Content content{*this};
  bool valid = false;
  // 0 normally; 1 after the Ctrl-Q prefix, 2 after Ctrl-K.
  uint16_t keyState = 0;

protected:
  // For classes whose buffer comes from elsewhere: the buffer is left to the
  // derived constructor, which calls `setUpBuffer` once its own overrides are in force.
  struct DeferBuffer {};
  Editor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical,
         PositionIndicator* indicator, uint32_t bufferSize, DeferBuffer);
  Editor(Stream& s, DeferBuffer);
  // Allocates through `allocateBuffer`, sets `valid`, prompts when there is none,
  // and sets an empty text.
  void setUpBuffer();
  // The text offset under screen point `where` (clamped into the view).
  TextOffset offsetAt(Point where) const;

private:
  void initialise(ScrollBar* horizontal, ScrollBar* vertical, PositionIndicator* indicator,
                  uint32_t bufferSize);
  void loadFields(Stream& s);
  void performUpdate(uint8_t flags);
  // Draws `count` rows from view row `row`, whose text line starts at `offset`.
  void drawRows(int row, int count, TextOffset offset);
  void handleMouse(Event& e, uint8_t selectMode);
};

// The editor that serves as clipboard, or none.
extern Editor* theClipboard;

// Registers Editor, Memo, FileEditor, PositionIndicator and EditWindow.
void registerEditorTypes();

} // namespace qv
