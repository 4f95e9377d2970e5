// A window's frame: the single (passive) or double (active) line around a
// window, with the centred title, the window number, the close and zoom icons
// and the resize corner, and the T-junctions where a Framed subview's edge
// meets it. Clicks on those places become CloseCmd/ZoomCmd commands or a drag
// of the window. A frame reads its owner as a Window and must be one's
// subview; under any other owner it draws a bare border and ignores clicks.
#pragma once

#include <array>
#include <cstdint>

#include <quillview/views/View.h>

namespace qv {

class Window;
struct DrawBuffer;

// Line masks of one frame cell.
constexpr uint8_t FrameLineUp = 0x01;
constexpr uint8_t FrameLineRight = 0x02;
constexpr uint8_t FrameLineDown = 0x04;
constexpr uint8_t FrameLineLeft = 0x08;
constexpr uint8_t FrameDoubleLines = 0x10;

// The code page 437 character of each 5-bit line mask; blanks where no box
// character exists.
constexpr std::array<uint8_t, 32> FrameChars = {
    ' ', ' ', ' ', 0xC0, ' ', 0xB3, 0xDA, 0xC3, ' ', 0xD9, 0xC4, 0xC1, 0xBF, 0xB4, 0xC2, 0xC5,
    ' ', ' ', ' ', 0xC8, ' ', 0xBA, 0xC9, 0xC7, ' ', 0xBC, 0xCD, 0xCF, 0xBB, 0xB6, 0xD1, ' '};

class Frame : public View {
public:
  // Grows with its window (0x0C) and receives broadcasts.
  explicit Frame(const Rect& bounds);
  // The View's stored form and nothing more.
  explicit Frame(Stream& s);

  void draw() override;
  // 1 passive frame, 2 passive title, 3 active frame, 4 active title, 5 icons.
  Palette palette() const override;
  void onEvent(Event& e) override;
  // Redraws when Active or Dragging changes.
  void changeState(uint16_t flag, bool on) override;

  // The owner as a Window, or none.
  Window* window() const;

  // Fills cells 0 .. width - 1 of `row` for frame row y from the starting
  // masks, adding the junctions of the Framed subviews in front of the frame.
  void buildRow(DrawBuffer& row, int y, uint8_t left, uint8_t middle, uint8_t right,
                uint8_t colour) const;

private:
  void dragWindow(Event& e, uint8_t mode);
};

} // namespace qv
