// The one-line text field of dialogs. Its text is UTF-8 by the text rule and
// holds at most maxLength bytes (never more, whatever is typed or pasted; a
// character that does not fit whole is refused). It scrolls horizontally by
// columns with arrows showing where text lies beyond the edges, keeps a
// selection that typing replaces (Shift with the arrows, Home and End extends
// it; Ctrl-Left and Ctrl-Right move by words), and toggles overwrite mode with
// Ins. Every move, deletion and selection goes by whole clusters, so the text
// never holds half a character. Ctrl-Ins copies the selection, Shift-Del cuts
// it and Shift-Ins pastes, through one clipboard shared by every input line.
// Its data record is the text as a length byte and its bytes, padded with
// zeros to maxLength + 1 bytes.
#pragma once

#include <span>

#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/View.h>

namespace qv {

// The longest text an input line can hold: its length travels in one byte.
constexpr uint16_t MaxInputLength = 255;

// The text the input lines copy and cut to and paste from. It may be set from
// anywhere; a paste keeps only characters a line can hold (no control
// characters) and only as many whole characters as fit.
extern std::string inputLineClipboard;

// The longest start of `s` of at most `maxBytes` bytes that ends between two
// clusters.
std::string_view wholeClustersPrefix(std::string_view s, size_t maxBytes);

class InputLine : public View {
public:
  // `maxLength` above 255 is taken as 255.
  InputLine(const Rect& bounds, uint16_t maxLength);
  // The stored form. A stored text longer than maxLength is cut to it, and the
  // positions are kept within the text.
  explicit InputLine(Stream& s);

  uint16_t dataLength() override;
  void draw() override;
  void exportData(std::span<uint8_t> rec) override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void importData(std::span<const uint8_t> rec) override;
  void changeState(uint16_t flag, bool on) override;
  void store(Stream& s) const override;

  // Whether the text can scroll by `delta` (< 0 left, > 0 right).
  bool canScroll(int delta) const;
  // Cursor and scroll to the start; everything selected (enable) or nothing.
  void selectAll(bool enable);
  // Replaces the text (cut to maxLength between clusters) and selects it all.
  void setText(std::string_view s);

  std::string text;
  uint16_t maxLength = 0;
  // Byte offsets into the text, always between clusters.
  int16_t cursor = 0; // the cursor's place in the text, 0 to the length
  int16_t scroll = 0; // the first byte shown
  int16_t selectionStart = 0;
  int16_t selectionEnd = 0;

private:
  int length() const { return static_cast<int>(text.size()); }
  // The columns the text takes from `scroll` to byte `p` (0 before scroll).
  int columnsFromScroll(int p) const;
  int nextCluster(int p) const;
  int previousCluster(int p) const;
  int wordLeft(int p) const;
  int wordRight(int p) const;
  int mousePosition(const Event& e) const;
  int mouseDelta(const Event& e) const;
  void deleteSelection();
  void copySelection() const;
  void paste();
  bool insertCharacter(char32_t cp);
  bool handleKey(const Event& e);
  void keepPositionsInText();
  // One cluster left for a negative `delta`, else one right.
  void scrollOneCluster(int delta);
  // Scrolls towards `delta` for as long as the button is held.
  void scrollWhileHeld(Event& e, int delta);
  // Selects from the press to wherever the mouse is dragged.
  void selectWhileDragged(Event& e);
  void handleMousePress(Event& e);
  void selectBetween(int anchor, int end);
  // Whether the key is a move with Shift held.
  bool extendsSelection(const Event& e) const;
  // The end of the selection the cursor is not at (the cursor if none).
  int selectionAnchor() const;
  // Scrolls so the cursor is in view.
  void scrollToCursor();
  void handleKeyPress(Event& e);
};

} // namespace qv
