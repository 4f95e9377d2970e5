// The sliding-tile puzzle: fifteen lettered tiles and a hole on a 4 by 4 board
// with a move counter beside it, in a small fixed-size window. Arrow keys slide
// a tile into the hole, a click slides the clicked tile; a solved board is drawn
// in one colour and the next press starts a new shuffled game.
//
// The board keeps a border of "?" around the field so that neighbour tests at
// the edge never find the hole. Every board the view shows is reachable from the
// solved one: shuffles make only legal moves, and a stored board that is not a
// board (wrong border, missing or repeated tiles) or that no play can solve is
// refused when loaded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <quillview/views/Window.h>

namespace qv {

class Stream;

// The counter stops here.
constexpr uint16_t MaxPuzzleMoves = 1000;
// The whole board in the solved state, border included.
constexpr char SolvedPuzzleBoard[] = "???????ABCD??EFGH??IJKL??MNO ???????";

// When set, every new puzzle seeds its shuffle with this number instead of the
// time of day (tests use it to get a known board).
extern std::optional<uint32_t> puzzleSeed;

class PuzzleView : public View {
public:
  // Selectable; the solved board, then shuffled by 500 moves.
  explicit PuzzleView(const Rect& bounds);
  // The View's stored form, the 36 board bytes, moves and solved. A board that
  // cannot arise from play (unsolvable ones included) puts the stream into
  // StreamInvalidData.
  explicit PuzzleView(Stream& s);

  void draw() override;
  // Entries 6 and 7 of the window's palette: normal text and the second tile colour.
  Palette palette() const override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // Slides a tile in the direction of an arrow key; other keys change nothing.
  void moveByKey(uint16_t keyCode);
  // Slides the tile at global position `where` into the hole next to it.
  void moveByMouse(Point where);
  // 500 random legal moves, then the counter back to 0.
  void shuffle();
  // solved := whether the board is the solved one.
  void checkSolved();

  // Cell of row r, column c (0 to 5) is board[r * 6 + c].
  std::array<uint8_t, 36> board{};
  uint16_t moves = 0;
  bool solved = false;

private:
  // Row and column of the hole, none when the board has none.
  bool findHole(int& row, int& column) const;
  void countMove();
};

class PuzzleWindow : public Window {
public:
  // (1,1)-(21,7), "Puzzle", neither resizable nor zoomable, grow mode 0, with a
  // PuzzleView filling the inside of the frame.
  PuzzleWindow();
  explicit PuzzleWindow(Stream& s) : Window(s) {}

  // Always the board's own size: a desktop made smaller than the window must not
  // cut it, since it never grows back (grow mode 0).
  void sizeRange(Point& min, Point& max) override;
};

// Registers PuzzleView (10010) and PuzzleWindow (10011); later calls do nothing.
void registerPuzzle();

} // namespace qv
