/*
 * A sliding-tile puzzle on a four by four field, kept in a six by six array whose outer ring holds
 * "?" so that looking at a tile's neighbours never leaves the array. Keys and clicks swap the hole
 * with a neighbour, count the move and then compare the board with the solved one; the next press
 * after a win shuffles again. Shuffling uses the same moves as play, so it cannot produce an
 * unsolvable board. A board read from a stream has no such guarantee and is checked for its
 * contents and its parity.
 */
#include "Puzzle.h"

#include <algorithm>
#include <string_view>

#include <quillview/devices/host/Host.h>
#include <quillview/objects/Stream.h>
#include <quillview/objects/TypeIds.h>

namespace qv {

// When set, every newly built puzzle restarts the sequence from this value and so gets the same
// shuffle; otherwise the time of day is the seed.
std::optional<uint32_t> puzzleSeed;

namespace {

constexpr int BoardSide = 6;
constexpr int LineWidth = 18;
constexpr std::string_view SolutionOrder = "ABCDEFGHIJKLMNO ";
// Tile colour (0 or 1) of the letters A to P: a checkerboard when solved.
constexpr std::array<uint8_t, 16> TileColourMap = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0};
constexpr uint8_t PuzzlePalette[] = {6, 7};

// The run time's generator: a 32-bit linear congruential sequence.
uint32_t randomState = 0;

void seedRandom() {
  if (puzzleSeed) {
    randomState = *puzzleSeed;
    return;
  }
  const LocalDateTime now = host()->localDateTime();
  // Hundredths of a second since midnight: 01:02:03.04 gives 372304. A whole day stays below 8.7
  // million, well within 32 bits.
  randomState = static_cast<uint32_t>(((now.hour * 60u + now.minute) * 60u + now.second) * 100u +
                                      now.hundredths);
}

// A number in 0 .. range - 1.
uint32_t randomBelow(uint32_t range) {
  randomState = randomState * 134775813u + 1u;
  // Scales by the high bits, because the low bits of such a sequence repeat after short periods.
  // For range 4 the result is the top two bits: a state of 0x80000000 gives 2.
  return static_cast<uint32_t>((static_cast<uint64_t>(randomState) * range) >> 32);
}

// The field's own cells have rows and columns 1 to 4, so they run from index 7 to index 28.
int cellIndex(int row, int column) { return row * BoardSide + column; }

// Whether `board` has "?" all round and the fifteen letters and one hole inside.
bool isPlayableBoard(const std::array<uint8_t, 36>& board) {
  std::array<int, 256> seen{};
  for (int r = 0; r < BoardSide; ++r) {
    for (int c = 0; c < BoardSide; ++c) {
      const uint8_t ch = board[static_cast<size_t>(cellIndex(r, c))];
      const bool border = r == 0 || c == 0 || r == BoardSide - 1 || c == BoardSide - 1;
      if (border) {
        if (ch != '?') {
          return false;
        }
      } else {
        ++seen[ch];
      }
    }
  }
  // Sixteen different symbols, each seen once, fill all sixteen inner cells, so no other character
  // can be present.
  return std::all_of(SolutionOrder.begin(), SolutionOrder.end(),
                     [&](char ch) { return seen[static_cast<uint8_t>(ch)] == 1; });
}

// Whether play can bring a playable board back to the solved one. Every move
// swaps the hole with a neighbour, so the parity of the field's permutation
// always equals the parity of the hole's distance from its home corner.
bool isSolvableBoard(const std::array<uint8_t, 36>& board) {
  std::array<size_t, 16> target{}; // position i holds the symbol that belongs at target[i]
  int holeDistance = 0;
  for (int i = 0; i < 16; ++i) {
    const int r = i / 4 + 1;
    const int c = i % 4 + 1;
    const char ch = static_cast<char>(board[static_cast<size_t>(cellIndex(r, c))]);
    target[static_cast<size_t>(i)] = SolutionOrder.find(ch);
    if (ch == ' ') {
      holeDistance = (4 - r) + (4 - c);
    }
  }
  // A cycle of length n is n - 1 swaps.
  int swaps = 0;
  std::array<bool, 16> visited{};
  for (size_t i = 0; i < target.size(); ++i) {
    // Follows one cycle from its first unvisited position and counts each member except the one
    // that leads back to `i`, which gives n - 1.
    for (size_t j = i; !visited[j]; j = target[j]) {
      visited[j] = true;
      if (target[j] != i) {
        ++swaps;
      }
    }
  }
  return swaps % 2 == holeDistance % 2;
}

} // namespace

PuzzleView::PuzzleView(const Rect& bounds) : View(bounds) {
  seedRandom();
  options |= Selectable;
  board.fill('?');
  for (int i = 0; i < 16; ++i) {
    board[static_cast<size_t>(cellIndex(i / 4 + 1, i % 4 + 1))] =
        static_cast<uint8_t>(SolutionOrder[static_cast<size_t>(i)]);
  }
  // Comes last, as it needs both the seeded generator and a complete board to move tiles on.
  shuffle();
}

PuzzleView::PuzzleView(Stream& s) : View(s) {
  s.read(board.data(), board.size());
  moves = s.readU16();
  solved = s.readU8() != 0;
  // The order of the tests matters: the solvability test may only see a board already found
  // playable.
  if (s.ok() && (!isPlayableBoard(board) || !isSolvableBoard(board) || moves > MaxPuzzleMoves)) {
    s.invalidData(moves);
  }
}

void PuzzleView::store(Stream& s) const {
  View::store(s);
  s.write(board.data(), board.size());
  s.writeU16(moves);
  s.writeU8(solved ? 1 : 0);
}

Palette PuzzleView::palette() const { return Palette(PuzzlePalette); }

bool PuzzleView::findHole(int& row, int& column) const {
  bool found = false;
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      if (board[static_cast<size_t>(cellIndex(r, c))] == ' ') {
        row = r;
        column = c;
        found = true;
      }
    }
  }
  return found;
}

void PuzzleView::countMove() {
  // Stops at the maximum instead of wrapping, so a stored count also passes the check made on
  // reading.
  if (moves < MaxPuzzleMoves) {
    ++moves;
  }
}

void PuzzleView::moveByKey(uint16_t keyCode) {
  int hr = 0;
  int hc = 0;
  if (findHole(hr, hc)) {
    // The tile that slides into the hole: opposite to the arrow's direction.
    int tr = hr;
    int tc = hc;
    bool moved = true;
    // The row and column limits keep the border's "?" from being drawn into the field. At an edge,
    // or for another key, the board and the count stay as they are.
    if (keyCode == KbDown && hr > 1) {
      tr = hr - 1;
    } else if (keyCode == KbUp && hr < 4) {
      tr = hr + 1;
    } else if (keyCode == KbRight && hc > 1) {
      tc = hc - 1;
    } else if (keyCode == KbLeft && hc < 4) {
      tc = hc + 1;
    } else {
      moved = false;
    }
    if (moved) {
      std::swap(board[static_cast<size_t>(cellIndex(hr, hc))],
                board[static_cast<size_t>(cellIndex(tr, tc))]);
      countMove();
    }
  }
  refresh();
}

void PuzzleView::moveByMouse(Point where) {
  const Point p = toLocal(where);
  // Tiles are three columns wide: x 0 to 2 gives column 1, 9 to 11 gives 4, and 12 gives 5, which
  // is rejected. Small negative x gives 0 and is rejected too.
  const int c = (p.x + 3) / 3; // truncates toward zero, as the tile columns need
  const int r = p.y + 1;
  if (c < 1 || c > 4 || r < 1 || r > 4) {
    return;
  }
  constexpr std::array<std::array<int, 2>, 4> Neighbours = {
      {{0, -1}, {-1, 0}, {0, 1}, {1, 0}}}; // left, above, right, below
  for (const auto& [dr, dc] : Neighbours) {
    const size_t neighbour = static_cast<size_t>(cellIndex(r + dr, c + dc));
    const size_t clicked = static_cast<size_t>(cellIndex(r, c));
    // At most one swap happens: afterwards the hole is in the clicked cell itself, which is not
    // among its neighbours. Clicking the hole, or a tile away from it, changes nothing.
    if (board[neighbour] == ' ') {
      std::swap(board[neighbour], board[clicked]);
      countMove();
    }
  }
  refresh();
}

void PuzzleView::shuffle() {
  constexpr std::array<uint16_t, 4> Arrows = {KbUp, KbDown, KbRight, KbLeft};
  moves = 0;
  solved = false;
  // `moves` doubles as the loop counter, so arrows that hit an edge do not count and 500 real
  // slides are made. This needs MaxPuzzleMoves to be at least 500, since countMove stops there.
  while (moves < 500) {
    moveByKey(Arrows[randomBelow(4)]);
  }
  moves = 0;
  refresh();
}

void PuzzleView::checkSolved() {
  solved = std::string_view(reinterpret_cast<const char*>(board.data()), board.size()) ==
           std::string_view(SolvedPuzzleBoard, board.size());
  refresh();
}

void PuzzleView::onEvent(Event& e) {
  View::onEvent(e);
  if (solved && (e.what & (MousePress | KeyPress)) != 0) {
    shuffle();
    // The press that starts a new game is used up here, so that it does not also move a tile.
    consumeEvent(e);
  }
  if (e.what == MousePress) {
    moveByMouse(e.mouse.where);
  } else if (e.what == KeyPress) {
    moveByKey(e.keyCode);
  } else {
    return;
  }
  consumeEvent(e);
  checkSolved();
}

void PuzzleView::draw() {
  const uint8_t normal = mapColour(1);
  // A solved board shows all its tiles in one colour, which is how the win is signalled.
  const uint8_t tileColour[2] = {normal, solved ? normal : mapColour(2)};
  DrawBuffer line;
  for (int y = 0; y < 4; ++y) {
    line.putRepeated(0, ' ', normal, LineWidth);
    if (y == 1) {
      line.putString(13, "Move", normal);
    } else if (y == 2) {
      std::string count = std::to_string(moves);
      if (count.size() < 3) {
        // Pads to three places so the digits line up on the right: 7 becomes two blanks and a 7.
        count.insert(0, 3 - count.size(), ' ');
      }
      line.putString(14, count, normal);
    }
    for (int c = 1; c <= 4; ++c) {
      const uint8_t ch = board[static_cast<size_t>(cellIndex(y + 1, c))];
      uint8_t colour = tileColour[0];
      if (ch >= 'A' && ch <= 'P') {
        colour = tileColour[TileColourMap[static_cast<size_t>(ch - 'A')]];
      }
      const char tile[3] = {' ', static_cast<char>(ch), ' '};
      line.putString((c - 1) * 3, std::string_view(tile, 3), colour);
    }
    writeCells(0, y, LineWidth, 1, line);
  }
}

PuzzleWindow::PuzzleWindow() : Window(Rect(1, 1, 21, 7), "Puzzle", 0) {
  flags &= static_cast<uint8_t>(~(CanResize | CanZoom));
  growMode = 0;
  Rect r = extent();
  // Inside the frame, the 20 by 6 window leaves 18 by 4: four tile rows, and exactly LineWidth
  // columns.
  r.grow(-1, -1);
  addSubview(new PuzzleView(r));
}

void PuzzleWindow::sizeRange(Point& min, Point& max) {
  // Equal minimum and maximum pin the window to the size its constructor uses.
  min = Point(20, 6);
  max = min;
}

void registerPuzzle() {
  // Static, so that the records outlast this call.
  static StreamRegistration records[] = {
      registrationFor<PuzzleView>(PuzzleViewTypeId),
      registrationFor<PuzzleWindow>(PuzzleWindowTypeId),
  };
  registerTypes(records);
}

} // namespace qv
