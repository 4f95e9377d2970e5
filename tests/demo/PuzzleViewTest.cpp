// The puzzle: a fresh shuffled game, sliding by arrows and clicks on a known
// board until it is solved, the counter's ceiling, the solved look, and the
// stored form (a hand-written record and the window's round trip).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "ToolsTestKit.h"

namespace qv::test {
namespace {

// Solved, then the hole moved up, left and up (keys Down, Right, Down):
// Up, Left, Up solve it again.
constexpr char KnownBoard[] = "???????ABCD??EF H??IJGK??MNOL???????";

std::string boardText(const PuzzleView& v) { return std::string(v.board.begin(), v.board.end()); }

class PuzzleTest : public ToolTest {
protected:
  void SetUp() override {
    window = open(new PuzzleWindow());
    view = dynamic_cast<PuzzleView*>(window->current);
    ASSERT_NE(view, nullptr);
  }
  void setBoard(const char* board, uint16_t moves = 0) {
    std::copy(board, board + 36, view->board.begin());
    view->moves = moves;
    view->solved = false;
    view->refresh();
  }
  // Screen cell of board cell (row, column), rows and columns 1 to 4.
  Point tileCell(int row, int column) const {
    return view->toGlobal(Point((column - 1) * 3 + 1, row - 1));
  }
  Rect inside() const {
    Rect r = view->extent();
    r.move(view->toGlobal(Point(0, 0)).x, view->toGlobal(Point(0, 0)).y);
    return r;
  }

  PuzzleWindow* window = nullptr;
  PuzzleView* view = nullptr;
};

TEST_F(PuzzleTest, NewGameIsShuffledWithTheCounterAtZero) {
  EXPECT_EQ(window->title, "Puzzle");
  EXPECT_EQ(window->bounds(), Rect(1, 1, 21, 7));
  EXPECT_EQ(window->flags, CanMove | CanClose);
  EXPECT_EQ(window->growMode, 0);
  EXPECT_EQ(view->bounds(), Rect(1, 1, 19, 5));
  EXPECT_EQ(view->moves, 0);
  EXPECT_FALSE(view->solved);
  EXPECT_NE(boardText(*view), SolvedPuzzleBoard);

  // Still a board: the border, and each tile and the hole once.
  std::string field;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) {
      const char ch = static_cast<char>(view->board[static_cast<size_t>(r * 6 + c)]);
      if (r == 0 || c == 0 || r == 5 || c == 5) {
        EXPECT_EQ(ch, '?') << r << "," << c;
      } else {
        field += ch;
      }
    }
  }
  std::sort(field.begin(), field.end());
  EXPECT_EQ(field, " ABCDEFGHIJKLMNO");
  // 500 single moves: the hole stands an even number of steps from its home.
  const size_t hole = boardText(*view).find(' ');
  const int distance =
      std::abs(static_cast<int>(hole / 6) - 4) + std::abs(static_cast<int>(hole % 6) - 4);
  EXPECT_EQ(distance % 2, 0);

  const Rect area = inside();
  const auto rows = test::screenRows(host(), area);
  EXPECT_EQ(rows[1].substr(12), " Move ");
  EXPECT_EQ(rows[2].substr(12), "    0 ");
}

TEST_F(PuzzleTest, SeedGivesTheSameShuffleEveryTime) {
  const std::string first = boardText(*view);
  auto* again = open(new PuzzleWindow());
  EXPECT_EQ(boardText(*dynamic_cast<PuzzleView*>(again->current)), first);
  puzzleSeed = 99;
  auto* other = open(new PuzzleWindow());
  EXPECT_NE(boardText(*dynamic_cast<PuzzleView*>(other->current)), first);
}

TEST_F(PuzzleTest, KnownBoardSolvedByKeysAndAClick) {
  setBoard(KnownBoard);
  const uint8_t n = view->mapColour(1);
  const uint8_t t = view->mapColour(2);
  ASSERT_NE(n, t);
  const test::AttributeLegend legend = {{'n', n}, {'t', t}};
  test::expectScreen(host(),
                     {
                         " A  B  C  D       ",
                         " E  F     H  Move ",
                         " I  J  G  K     0 ",
                         " M  N  O  L       ",
                     },
                     inside());
  test::expectAttributes(host(),
                         {
                             "nnntttnnntttnnnnnn",
                             "tttnnnnnnnnnnnnnnn",
                             "nnnttttttnnnnnnnnn",
                             "tttnnnttttttnnnnnn",
                         },
                         legend, inside());

  test::expectScreen(host(),
                     {
                         "╔═[■]═ Puzzle ═════╗",
                         "║ A  B  C  D       ║",
                         "║ E  F     H  Move ║",
                         "║ I  J  G  K     0 ║",
                         "║ M  N  O  L       ║",
                         "╚══════════════════╝",
                     },
                     onScreen(window));

  sendKey(KbUp); // G slides up into the hole
  const Point k = tileCell(3, 4);
  click(k.x, k.y); // K slides left
  sendKey(KbUp);   // L slides up
  EXPECT_TRUE(view->solved);
  EXPECT_EQ(view->moves, 3);
  test::expectScreen(host(),
                     {
                         " A  B  C  D       ",
                         " E  F  G  H  Move ",
                         " I  J  K  L     3 ",
                         " M  N  O          ",
                     },
                     inside());
  // Solved: the whole board in one colour.
  test::expectAttributes(
      host(),
      {std::string(18, 'n'), std::string(18, 'n'), std::string(18, 'n'), std::string(18, 'n')},
      legend, inside());

  // The next press only starts a new game.
  sendKey(KbDown);
  EXPECT_FALSE(view->solved);
  EXPECT_EQ(view->moves, 0);
  EXPECT_NE(boardText(*view), SolvedPuzzleBoard);
}

TEST_F(PuzzleTest, ClickOnTheSolvedBoardStartsANewGame) {
  setBoard("???????ABCD??EFGH??IJKL??MNO ???????");
  view->checkSolved();
  ASSERT_TRUE(view->solved);
  const Point p = tileCell(1, 1);
  click(p.x, p.y);
  EXPECT_FALSE(view->solved);
  EXPECT_EQ(view->moves, 0);
}

TEST_F(PuzzleTest, PressesThatMoveNothingAreStillConsumed) {
  struct Case {
    const char* name;
    const char* board;
    bool byMouse;
    uint16_t key;
    Point local; // for clicks
  };
  const Case cases[] = {
      {"Down with the hole in the top row",
       "??????? ABC??DEFG??HIJK??LMNO???????",
       false,
       KbDown,
       {}},
      {"Left with the hole in the right column",
       "???????ABC ??DEFG??HIJK??LMNO???????",
       false,
       KbLeft,
       {}},
      {"a key that is no arrow", KnownBoard, false, 0x1E61, {}},
      {"a click in the counter area", KnownBoard, true, 0, {12, 1}},
      {"a click on a tile away from the hole", KnownBoard, true, 0, {0, 3}},
      {"a click on the hole", KnownBoard, true, 0, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setBoard(c.board, 7);
    Event e;
    if (c.byMouse) {
      e.what = MousePress;
      e.mouse.buttons = LeftButton;
      e.mouse.where = view->toGlobal(c.local);
    } else {
      e.what = KeyPress;
      e.keyCode = c.key;
    }
    view->onEvent(e);
    EXPECT_EQ(e.what, NoEvent);
    EXPECT_EQ(boardText(*view), c.board);
    EXPECT_EQ(view->moves, 7);
  }
}

TEST_F(PuzzleTest, CounterStopsAtOneThousand) {
  setBoard(KnownBoard, 999);
  sendKey(KbUp);
  EXPECT_EQ(view->moves, 1000);
  sendKey(KbDown);
  EXPECT_EQ(view->moves, 1000);
  const auto rows = test::screenRows(host(), inside());
  EXPECT_EQ(rows[2].substr(12), "  1000");
}

// A PuzzleView record on (0,0)-(18,4): the View's 22 bytes, the board, moves 5, solved.
TEST_F(PuzzleTest, StoredFormLayout) {
  std::vector<uint8_t> record = {
      0x1A, 0x27,                                     // type id 10010
      0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x04, 0x00, // origin, size
      0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, // cursor, grow, drag, help
      0x01, 0x00, 0x01, 0x00, 0x11, 0x01,             // state, options, event mask
  };
  record.reserve(record.size() + 36 + 3);
  record.insert(record.end(), KnownBoard, KnownBoard + 36);
  for (const uint8_t b : std::initializer_list<uint8_t>{0x05, 0x00, 0x00}) {
    record.push_back(b);
  }

  MemoryStream in(record);
  std::unique_ptr<BaseObject, void (*)(BaseObject*)> loaded(in.readObject(),
                                                            [](BaseObject* o) { o->destroy(); });
  auto* v = dynamic_cast<PuzzleView*>(loaded.get());
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(boardText(*v), KnownBoard);
  EXPECT_EQ(v->moves, 5);
  EXPECT_FALSE(v->solved);

  MemoryStream out;
  out.writeObject(v);
  EXPECT_EQ(out.bytes(), record);
}

TEST_F(PuzzleTest, BoardsThatCannotAriseAreRefused) {
  struct Case {
    const char* name;
    std::string board;
    uint16_t moves;
  };
  const Case cases[] = {
      {"a letter in the border", "A??????ABCD??EF H??IJGK??MNOL???????", 0},
      {"no hole", "???????ABCD??EFAH??IJGK??MNOL???????", 0},
      {"two holes", "???????ABCD??EF H??IJ K??MNOL???????", 0},
      {"counter past its ceiling", KnownBoard, 1001},
      // Two tiles exchanged: no sequence of slides ever solves it.
      {"N and O exchanged", "???????ABCD??EFGH??IJKL??MON ???????", 0},
      {"A and B exchanged", "???????BACD??EF H??IJGK??MNOL???????", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s;
    View(Rect(0, 0, 18, 4)).store(s);
    s.write(c.board.data(), 36);
    s.writeU16(c.moves);
    s.writeU8(0);
    s.seek(0);
    PuzzleView loaded(s);
    EXPECT_EQ(s.status, StreamInvalidData);
  }
}

// The refusal of unsolvable boards never hits a real game: shuffled boards of
// many seeds, and boards a few moves into play, all load.
TEST_F(PuzzleTest, EveryPlayedBoardLoads) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    puzzleSeed = seed;
    PuzzleView played(Rect(0, 0, 18, 4));
    for (uint16_t key : {KbUp, KbLeft, KbDown, KbDown, KbRight}) {
      played.moveByKey(key);
      MemoryStream s;
      played.store(s);
      s.seek(0);
      PuzzleView loaded(s);
      EXPECT_TRUE(s.ok()) << "seed " << seed << ": " << boardText(played);
      EXPECT_EQ(boardText(loaded), boardText(played));
    }
  }
}

TEST_F(PuzzleTest, WindowRoundTripKeepsBoardCounterAndSolvedFlag) {
  setBoard(KnownBoard, 42);
  window->moveOrigin(10, 5);
  PuzzleWindow* loaded = roundTrip(window);
  ASSERT_NE(loaded, nullptr);
  auto* v = dynamic_cast<PuzzleView*>(loaded->current);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(loaded->title, "Puzzle");
  EXPECT_EQ(loaded->bounds(), window->bounds());
  EXPECT_EQ(loaded->flags, window->flags);
  EXPECT_EQ(boardText(*v), KnownBoard);
  EXPECT_EQ(v->moves, 42);
  EXPECT_FALSE(v->solved);

  // The loaded game plays on where it stood.
  open(loaded);
  sendKeys({KbUp, KbLeft, KbUp});
  EXPECT_TRUE(v->solved);
  EXPECT_EQ(v->moves, 45);
}

TEST_F(PuzzleTest, EveryCutRecordIsRefused) { expectEveryCutRefused(window); }

} // namespace
} // namespace qv::test
