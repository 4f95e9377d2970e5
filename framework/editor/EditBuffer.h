// The text engine under every editor view: a gap buffer of bytes with the cursor, the selection,
// one level of undo, line and word motions, search and replace, automatic indentation and the
// batching of screen updates. It knows nothing of views: what it needs from its view (its size,
// whether it is the clipboard, whether its buffer can grow, how to show an update) comes through
// the virtual hooks at the end.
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
// Offsets are 32-bit, lines and columns `int`: a buffer is limited by its heap,
// not by a 16-bit count.
//
// Text is read by the text rule (devices/host/TextRule.h): the cursor moves, deletes
// and selects by cluster, columns are display columns (a wide cluster takes
// two) and a tab reaches the next multiple of TabWidth. A text that is valid
// UTF-8 when it is set (or empty) takes typed characters as UTF-8; any other
// text (an old cp437 file) takes them as their cp437 bytes and refuses those
// without one, so its bytes are never mixed with UTF-8 by typing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/devices/Geometry.h>

namespace qv {

// The largest text a stored form or a memo's data record carries (their sizes
// are 16-bit); a buffer at run time is bounded by its heap.
constexpr uint16_t MaxBufferSize = 0xFFF0;
// Columns between tab stops; the least width the view scrolls over (wider lines
// widen it).
constexpr int TabWidth = 8;
constexpr int MaxLineWidth = 256;

using TextOffset = uint32_t;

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
  TextOffset bufferSize = 0;
  TextOffset textLength = 0;
  TextOffset gapLength = 0;
  TextOffset selectionStart = 0;
  TextOffset selectionEnd = 0;
  TextOffset cursorOffset = 0;
  // Display column and line of the cursor.
  TextPoint cursorPosition;
  // Characters (clusters, a tab one) before the cursor on its line.
  int cursorCharacters = 0;
  TextPoint scrollOffset;
  TextPoint limit{MaxLineWidth, 1};
  int drawLine = 0;
  TextOffset drawOffset = 0;
  TextOffset deletedCount = 0;
  TextOffset insertedCount = 0;
  bool undoAllowed = true;
  bool modified = false;
  bool selecting = false;
  bool overwrite = false;
  bool autoIndent = false;
  uint8_t lockCount = 0;
  uint8_t updateFlags = 0;
  // What a new line inserts: the first line end of the text last set, else LF.
  LineBreak lineBreak = LineBreak::Lf;
  // Typed text goes in as UTF-8 (else as cp437 bytes): the text last set was
  // valid UTF-8 or empty.
  bool utf8Text = true;

  // --- Reading the text ------------------------------------------------------
  // The character at text offset p (p < textLength).
  uint8_t charAt(TextOffset p) const {
    return buffer[p < cursorOffset ? p : static_cast<size_t>(p) + gapLength];
  }
  // Whether a line ends at offset p: a carriage return, or a line feed that does
  // not follow a carriage return.
  bool isLineEndAt(TextOffset p) const;
  // The whole text without the gap.
  std::string text() const;
  bool hasSelection() const { return selectionStart != selectionEnd; }
  // The buffer index where the selection's bytes lie contiguously.
  size_t selectionIndex() const;
  // Text of the line break new lines get.
  std::string_view lineBreakText() const;
  // The text from `from` to `to` as one run of bytes: in place when the gap is
  // not inside it, else copied into `scratch`.
  std::string_view textRange(TextOffset from, TextOffset to, std::string& scratch) const;

  // --- Positions (text offsets) ----------------------------------------------
  TextOffset lineEnd(TextOffset p) const;
  TextOffset lineStart(TextOffset p) const;
  // The next and previous cluster boundaries (a CR LF pair is one step).
  TextOffset nextChar(TextOffset p) const;
  TextOffset prevChar(TextOffset p) const;
  TextOffset nextLine(TextOffset p) const { return nextChar(lineEnd(p)); }
  TextOffset prevLine(TextOffset p) const { return lineStart(prevChar(p)); }
  TextOffset nextWord(TextOffset p) const;
  TextOffset prevWord(TextOffset p) const;
  // Whether the cluster at p is part of a word (a letter, digit, mark or '_').
  bool isWordAt(TextOffset p) const;
  // Display columns from line start s to p, tabs expanded.
  int columnOf(TextOffset s, TextOffset p) const;
  // The offset of display column c on the line starting at s (not past its end;
  // the start of a tab or wide cluster that covers c).
  TextOffset offsetOfColumn(TextOffset s, int c) const;
  // p moved n lines down (n > 0) or up, keeping its column where the line allows.
  TextOffset lineMove(TextOffset p, int n) const;

  // --- Editing ----------------------------------------------------------------
  // Takes the n bytes stored at the end of the buffer as the whole text; cursor,
  // selection, scroll and undo start afresh and the text counts as unmodified.
  void setTextLength(TextOffset n);
  // Replaces the selection by `length` bytes from source + sourceIndex (which may
  // lie in this buffer). Answers false, text unchanged, when the result would not
  // fit (after the out-of-memory prompt).
  bool insertBuffer(const uint8_t* source, size_t sourceIndex, TextOffset length, bool allowUndo,
                    bool selectText);
  bool insertText(std::string_view text, bool selectText);
  // Inserts the other buffer's selection; from a text of the other encoding
  // the characters as shown (false, nothing inserted, when a cp437 text cannot
  // hold one).
  bool insertFrom(const EditBuffer& other, bool selectText);
  void deleteRange(TextOffset from, TextOffset to, bool selectionFirst);
  void deleteSelection() { insertBuffer(nullptr, 0, 0, undoAllowed, false); }
  void setSelection(TextOffset newStart, TextOffset newEnd, bool cursorAtStart);
  void moveCursor(TextOffset p, uint8_t selectMode);
  void undo();
  void newLine();
  // Types one character (overwriting in overwrite mode) and keeps the cursor in
  // view: as UTF-8 in a UTF-8 text, as its cp437 byte in a cp437 one. False,
  // text unchanged, when the text cannot hold it (a character without a cp437
  // form in a cp437 text).
  bool typeCodePoint(char32_t cp, bool centre);
  // Types the character whose cp437 glyph is byte `ch` (a tab stays a tab).
  bool typeCharacter(uint8_t ch, bool centre);
  // `text` (UTF-8, or bytes that are not) in this text's encoding: unchanged for
  // a UTF-8 text; for a cp437 text each UTF-8 character becomes its cp437 byte,
  // and false when one has none.
  bool toTextEncoding(std::string_view text, std::string& out) const;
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
  // The bytes of `line` from i on, in whole words of eight, that are printable
  // ASCII each followed by ASCII: one column and one character each.
  static size_t plainRun(std::string_view line, size_t i);

  // --- Hooks for the view ---------------------------------------------------
  // Makes room for newSize bytes of text plus kept deletions; a fixed buffer
  // answers whether newSize fits.
  virtual bool resizeBuffer(TextOffset newSize) { return newSize <= bufferSize; }
  virtual bool isClipboard() const { return false; }
  // The view's width and height.
  virtual TextPoint viewSize() const { return {80, 25}; }
  // Brings the screen up to date for the pending flags.
  virtual void performUpdate(uint8_t /*flags*/) {}
  // The cursor in screen coordinates (for the replace confirmation).
  virtual Point cursorOnScreen() const { return {}; }
  // Overwrite mode was switched.
  virtual void overwriteChanged() {}

private:
  // Sets the cursor's column and character count from drawOffset (its line's
  // start) and widens `limit.x` to reach it.
  void placeCursorColumn();
  // The code point at p (its byte's cp437 glyph where the bytes are not UTF-8).
  char32_t codePointAt(TextOffset p) const;
  // The code point that ends just before p (0 at the start).
  char32_t codePointBefore(TextOffset p) const;
  // Whether the match [start, end) is whole clusters, and whole words when `flags` ask.
  bool isWholeMatch(TextOffset start, TextOffset end, uint16_t flags) const;
  // Finds `needle` in the text from `from` on: its offset and length, or false.
  bool findFrom(TextOffset from, std::string_view needle, uint16_t flags, TextOffset& at,
                TextOffset& length) const;
};

} // namespace qv
