// The flush: the bytes that bring a terminal from the frame it shows to the cell
// buffer, as few as possible. Cursor moves only where a run of changed cells
// breaks, the cheapest move that gets there; attribute changes only where the
// attribute changes; rows that moved up or down as a scrolled region plus the
// rest. A cell's cluster goes out as its UTF-8; a two-column cluster is sent
// from its left cell and moves the cursor two columns; half of one (an
// inconsistent screen) goes out as a blank. A raw control byte is never sent.
// Pure: it produces bytes, the caller writes them in one piece.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <quillview/devices/host/Cell.h>

namespace qv {

// How the 16 colours reach the terminal: as its own 16 ANSI colours (whatever its
// theme makes of them), or as the VGA's RGB values in 24-bit colour or as the
// nearest entries of the 256-colour palette's fixed cube and grey ramp.
enum class ExactColours : uint8_t { None, Palette256, Rgb };

struct ScreenEncoderOptions {
  // SGR colours (PC order mapped to ANSI); otherwise bold, underline and reverse only.
  bool colour = true;
  // With `colour`: the VGA colours exactly, where the terminal can show them.
  ExactColours exactColours = ExactColours::None;
  // In monochrome: foreground 1 on black shows underlined (the monochrome adapter's rule).
  bool underline = false;
  // The terminal knows REP (CSI n b), repeating the last character (used for ASCII only).
  bool repeat = false;
  // The terminal knows SU/SD (CSI n S, CSI n T); otherwise scrolls go by line feed / reverse index.
  bool scrollCommands = true;
  // Frames longer than this are wrapped in synchronized output (DEC mode 2026). A shorter
  // frame (well under the 4 KiB a pty or pipe passes in one piece) reaches the terminal in
  // one read and has nothing to tear; a few rows of UTF-8 text stay below it.
  size_t synchronizeAbove = 1024;
};

struct CursorState {
  int16_t x = 0;
  int16_t y = 0;
  bool visible = false;
  bool block = false;
};

class ScreenEncoder {
public:
  explicit ScreenEncoder(const ScreenEncoderOptions& options = {});

  void setOptions(const ScreenEncoderOptions& options);
  const ScreenEncoderOptions& options() const { return options_; }
  // Forgets what the terminal shows: the next frame is sent whole.
  void invalidate();
  // Appends to `out` the bytes that make the terminal show `cells` (`height` rows
  // of `width` cells) and the cursor. Appends nothing when nothing changed. Cells
  // beyond the span's end count as blank.
  void encode(std::span<const Cell> cells, uint16_t width, uint16_t height,
              const CursorState& cursor, std::string& out);

private:
  struct Scroll {
    int shift = 0; // rows moved up (> 0) or down (< 0)
    int top = 0;
    int bottom = 0;
  };

  void resize(uint16_t width, uint16_t height);
  int penKey(uint8_t attribute) const;
  void setPen(uint8_t attribute, std::string& out);
  struct MovePlan;
  void moveTo(int x, int y, std::string& out);
  // The move to (x, y) from the cursor's column, or from column 0 after a carriage return.
  MovePlan relativeMove(int x, int y, bool carriageReturn) const;
  MovePlan cheapestMove(int x, int y) const;
  void appendRelativeMove(const MovePlan& plan, int x, int y, std::string& out);
  bool overwriteCost(int y, int from, int to, size_t& cost) const;
  void appendOverwrite(int y, int from, int to, std::string& out);
  void writeRow(int y, std::string& out);
  // Where the glyph whose cell at x must be sent starts: at its left half.
  int wideGlyphStart(int x, int y, int& backFrom) const;
  // Erases the row from x when the rest of it is one blank worth erasing.
  bool eraseRowFrom(int x, int y, Cell c, int& noEraseBefore, std::string& out);
  // Sends cell c at x and records it shown; the column after it.
  int sendCell(int x, int y, Cell c, std::string& out);
  // Repeats c, just sent at x, over the run of it; the column after the run.
  int repeatRun(int x, int at, int y, Cell c, std::string& out);
  Scroll findScroll() const;
  bool applyScroll(const Scroll& s, std::string& out);
  void placeCursor(const CursorState& cursor, std::string& out);
  Cell next(int x, int y) const { return next_[static_cast<size_t>(y) * width_ + x]; }
  Cell shown(int x, int y) const { return shown_[static_cast<size_t>(y) * width_ + x]; }
  bool rowChanged(int y) const;
  // Marks each row changed or not; the number changed.
  int markChangedRows();
  void hashRows();
  // Scrolls the terminal when rows moved and that is cheaper than sending them.
  void scrollIfWorthIt(std::string& out);
  // Sends half glyphs in row y as blanks.
  void mendHalfGlyphs(int y, bool hashed);
  void sendRows(bool hashed, std::string& out);

  ScreenEncoderOptions options_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  std::vector<Cell> shown_;        // what the terminal shows, row by row
  std::vector<uint8_t> rowKnown_;  // 0 where a row's contents are unknown
  std::vector<Cell> next_;         // the frame being sent
  std::vector<uint64_t> nextHash_; // row hashes, used to find scrolled rows
  std::vector<uint64_t> shownHash_;
  std::vector<uint8_t> shownHashKnown_;
  int pen_ = -1;     // rendition in force; -1 unknown
  int cursorX_ = -1; // -1 unknown; -2: row known, a wrap pending
  int cursorY_ = -1;
  int cursorVisible_ = -1; // -1 unknown
  int cursorBlock_ = -1;
  std::vector<uint8_t> changed_; // per row, for this frame
  std::string frame_;
};

} // namespace qv
