// The text engine under every editor view: a gap buffer of at most 65520 bytes
// with the cursor, the selection, one level of undo, line and word motions,
// search and replace, automatic indentation and the batching of screen updates.
// It knows nothing of views: what it needs from its view (its size, whether it
// is the clipboard, whether its buffer can grow, how to show an update) comes
// through the virtual hooks at the end.
//
// The gap always sits at the cursor. Text offsets run from 0 to `textLength`; an
// offset p below the cursor is stored at index p, one at or after it at
// p + `gapLength`. The `insertedCount` bytes before the cursor are the text put in
// since the cursor last moved; the last `deletedCount` bytes of the gap keep the
// text taken out since then, in order. Moving the cursor forgets both.
//
// Line ends: carriage return + line feed, a carriage return alone, or a line feed
// alone (which the file's own line ends decide); a line feed right after a
// carriage return belongs to it. The cursor never stands between the two.
// Lines and columns are counted in `int`: 64 KB of one-byte lines has more lines
// than a 16-bit count holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/Geometry.h"

namespace qv {

// The largest text an editor holds.
constexpr uint16_t MaxBufferSize = 0xFFF0;
// Columns between tab stops; the widest line the view scrolls to.
constexpr int TabWidth = 8;
constexpr int MaxLineWidth = 256;

// Update flags: cursor, scroll bars and indicator; the cursor's line; the whole view.
constexpr uint8_t UpdateCursor = 0x01;
constexpr uint8_t UpdateLine = 0x02;
constexpr uint8_t UpdateView = 0x04;

// Select-mode bits of `moveCursor`.
constexpr uint8_t ExtendSelection = 0x01;
constexpr uint8_t SelectLines = 0x02;

// A column and a line (or a width and a number of lines).
struct TextPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TextPoint&) const = default;
};

enum class LineBreak : uint8_t { Lf, CrLf, Cr };

class EditBuffer {
public:
  EditBuffer() = default;
  EditBuffer(const EditBuffer&) = delete;
  EditBuffer& operator=(const EditBuffer&) = delete;
  virtual ~EditBuffer() = default;

  uint8_t* buffer = nullptr; // owned by whoever allocated it (the view)
  uint16_t bufferSize = 0;
  uint16_t textLength = 0;
  uint16_t gapLength = 0;
  uint16_t selectionStart = 0;
  uint16_t selectionEnd = 0;
  uint16_t cursorOffset = 0;
  TextPoint cursorPosition;
  TextPoint scrollOffset;
  TextPoint limit{MaxLineWidth, 1};
  int drawLine = 0;
  uint16_t drawOffset = 0;
  uint16_t deletedCount = 0;
  uint16_t insertedCount = 0;
  bool undoAllowed = true;
  bool modified = false;
  bool selecting = false;
  bool overwrite = false;
  bool autoIndent = false;
  uint8_t lockCount = 0;
  uint8_t updateFlags = 0;
  // What a new line inserts: the first line end of the text last set, else LF.
  LineBreak lineBreak = LineBreak::Lf;

  // --- Reading the text ------------------------------------------------------
  // The character at text offset p (p < textLength).
  uint8_t charAt(uint16_t p) const {
    return buffer[p < cursorOffset ? p : static_cast<size_t>(p) + gapLength];
  }
  // Whether a line ends at offset p: a carriage return, or a line feed that does
  // not follow a carriage return.
  bool isLineEndAt(uint16_t p) const;
  // The whole text without the gap.
  std::string text() const;
  bool hasSelection() const { return selectionStart != selectionEnd; }
  // The buffer index where the selection's bytes lie contiguously.
  size_t selectionIndex() const;
  // Text of the line break new lines get.
  std::string_view lineBreakText() const;

  // --- Positions (text offsets) ----------------------------------------------
  uint16_t lineEnd(uint16_t p) const;
  uint16_t lineStart(uint16_t p) const;
  uint16_t nextChar(uint16_t p) const;
  uint16_t prevChar(uint16_t p) const;
  uint16_t nextLine(uint16_t p) const { return nextChar(lineEnd(p)); }
  uint16_t prevLine(uint16_t p) const { return lineStart(prevChar(p)); }
  uint16_t nextWord(uint16_t p) const;
  uint16_t prevWord(uint16_t p) const;
  // Columns from line start s to p, tabs expanded.
  int columnOf(uint16_t s, uint16_t p) const;
  // The offset of column c on the line starting at s (not past its end).
  uint16_t offsetOfColumn(uint16_t s, int c) const;
  // p moved n lines down (n > 0) or up, keeping its column where the line allows.
  uint16_t lineMove(uint16_t p, int n) const;

  // --- Editing ----------------------------------------------------------------
  // Takes the n bytes stored at the end of the buffer as the whole text; cursor,
  // selection, scroll and undo start afresh and the text counts as unmodified.
  void setTextLength(uint16_t n);
  // Replaces the selection by `length` bytes from source + sourceIndex (which may
  // lie in this buffer). Answers false, text unchanged, when the result would not
  // fit (after the out-of-memory prompt).
  bool insertBuffer(const uint8_t* source, size_t sourceIndex, uint16_t length, bool allowUndo,
                    bool selectText);
  bool insertText(std::string_view text, bool selectText);
  // Inserts the other buffer's selection.
  bool insertFrom(const EditBuffer& other, bool selectText);
  void deleteRange(uint16_t from, uint16_t to, bool selectionFirst);
  void deleteSelection() { insertBuffer(nullptr, 0, 0, undoAllowed, false); }
  void setSelection(uint16_t newStart, uint16_t newEnd, bool cursorAtStart);
  void moveCursor(uint16_t p, uint8_t selectMode);
  void undo();
  void newLine();
  // Types one character (overwriting in overwrite mode) and keeps the cursor in view.
  void typeCharacter(uint8_t ch, bool centre);
  // Runs an editing or cursor command; false when the command is not one of them.
  bool runCommand(uint16_t command, uint8_t selectMode, bool centre);

  // --- Search -----------------------------------------------------------------
  // Finds `what` forward from the cursor and selects it; false when not found.
  // An empty text is never found.
  bool search(std::string_view what, uint16_t flags);
  void find();
  void replace();
  void searchAgain();

  // --- Scrolling and updates ------------------------------------------------
  void scrollTo(int x, int y);
  void trackCursor(bool centre);
  bool cursorVisible() const;
  void lock() { ++lockCount; }
  void unlock();
  void update(uint8_t flags);

  // Counts the line ends in n contiguous bytes, `before` being the byte that
  // precedes them (0 for none).
  static int countLineEnds(const uint8_t* data, size_t n, uint8_t before);
  static bool isWordChar(uint8_t c);

  // --- Hooks for the view ---------------------------------------------------
  // Makes room for newSize bytes of text plus kept deletions; a fixed buffer
  // answers whether newSize fits.
  virtual bool resizeBuffer(uint16_t newSize) { return newSize <= bufferSize; }
  virtual bool isClipboard() const { return false; }
  // The view's width and height.
  virtual TextPoint viewSize() const { return {80, 25}; }
  // Brings the screen up to date for the pending flags.
  virtual void performUpdate(uint8_t /*flags*/) {}
  // The cursor in screen coordinates (for the replace confirmation).
  virtual Point cursorOnScreen() const { return {}; }
  // Overwrite mode was switched.
  virtual void overwriteChanged() {}
};

} // namespace qv
