// The base view: the enabled-command set, state changes, the cursor, messages
// and dragging by mouse (scripted reports with explicit ticks) and by keys.
#include "views/ViewTestKit.h"

namespace qv::test {
namespace {

using ViewBehaviour = ViewTest;

TEST_F(ViewBehaviour, CommandSetChangesAreNotedOnlyWhenTheSetReallyChanges) {
  EXPECT_TRUE(View::isCommandEnabled(QuitCmd));
  // Relies on the codes from CloseCmd to PrevCmd being consecutive; both ends are included.
  for (uint16_t c = CloseCmd; c <= PrevCmd; ++c) {
    EXPECT_FALSE(View::isCommandEnabled(c)) << c;
  }
  struct Case {
    const char* name;
    void (*op)(const CommandSet&);
    CommandSet set;
    bool changed;
  };
  // Each changing case but the last mixes a command already in the wanted state with one that
  // isn't, so a single real difference must be enough to set the flag. In "allow a disabled one",
  // QuitCmd is already enabled and CloseCmd alone makes the change.
  const Case cases[] = {
      {"allow what is enabled", &View::allowCommands, {QuitCmd, 9}, false},
      {"forbid what is disabled", &View::forbidCommands, {CloseCmd, ZoomCmd}, false},
      {"allow a disabled one", &View::allowCommands, {QuitCmd, CloseCmd}, true},
      {"forbid an enabled one", &View::forbidCommands, {CloseCmd, QuitCmd}, true},
      {"replace by the same", &View::replaceCommands, initialCommands(), false},
      {"replace by another", &View::replaceCommands, CommandSet::full(), true},
  };
  for (const Case& c : cases) {
    // Both globals are reset for each case; otherwise a set or a flag left by one case would
    // decide the result of the next.
    currentCommands = initialCommands();
    commandSetChanged = false;
    c.op(c.set);
    EXPECT_EQ(commandSetChanged, c.changed) << c.name;
  }
  View::forbidCommands(CommandSet::full());
  EXPECT_FALSE(View::isCommandEnabled(QuitCmd));
  EXPECT_TRUE(View::isCommandEnabled(300)) << "codes from 256 up are always enabled";
  EXPECT_TRUE(View::isCommandEnabled(1003));
}

// Counts draws, because a needless redraw with the same character can't be seen on the screen.
class CountingView : public FillView {
public:
  using FillView::FillView;
  void draw() override {
    ++draws;
    FillView::draw();
  }
  int draws = 0;
};

TEST_F(ViewBehaviour, CombinedStateFlagsHaveNoSideEffectsAndSameBoundsNoRedraw) {
  auto* v = new CountingView(Rect(0, 0, 4, 1), 'v');
  // Clearing Visible before the insertion keeps the insertion from drawing, so the count is still
  // 0 when the flags are changed.
  v->state = 0;
  root->addSubview(v);
  // Two flags in one call are only stored: the view isn't drawn and doesn't become Exposed, even
  // though Visible is now set.
  v->changeState(Visible | Shadowed, true);
  EXPECT_EQ(v->state & (Visible | Shadowed), Visible | Shadowed);
  EXPECT_EQ(v->draws, 0) << "neither shown nor shadowed";
  EXPECT_FALSE(v->state & Exposed);

  // Visible is already set by the combined call, so hide comes first to make show a real change
  // that draws.
  v->hide();
  v->show();
  int draws = v->draws;
  ASSERT_GT(draws, 0);
  v->relocate(Rect(0, 0, 4, 1));
  EXPECT_EQ(v->draws, draws);
  v->relocate(Rect(2, 0, 6, 1));
  EXPECT_GT(v->draws, draws);
}

// The answer is null for a null receiver and for an event nobody consumes, otherwise the view that
// consumed it. The final broadcast gets null because consumeCommands acts on CommandEvent alone.
TEST_F(ViewBehaviour, SendMessageAnswersTheViewThatConsumedTheEvent) {
  auto* taker = new RecorderView(Rect(0, 0, 1, 1), "taker", log);
  auto* passer = new RecorderView(Rect(1, 0, 2, 1), "passer", log);
  root->addSubview(taker);
  root->addSubview(passer);
  EXPECT_EQ(sendMessage(nullptr, CommandEvent, 100, nullptr), nullptr);
  EXPECT_EQ(sendMessage(passer, CommandEvent, 100, nullptr), nullptr);
  taker->consumeCommands = true;
  EXPECT_EQ(sendMessage(taker, CommandEvent, 100, nullptr), taker);
  // Through the group: the subviews are asked front to back.
  EXPECT_EQ(sendMessage(root, BroadcastEvent, 100, int32_t{7}), nullptr);
}

TEST_F(ViewBehaviour, TheCursorShowsOnlyWhereNothingInFrontCoversIt) {
  auto* v = new FillView(Rect(10, 5, 20, 8), 'v');
  v->options |= Selectable;
  root->addSubview(v);
  // A selectable view added to the focused root becomes focused at once; the cursor checks below
  // depend on it.
  ASSERT_TRUE(v->state & Focused);
  v->cursorOn();
  // View cell (3, 1) plus the origin (10, 5) gives screen cell (13, 6).
  v->moveCursor(3, 1);
  EXPECT_EQ(host().cursorX(), 13);
  EXPECT_EQ(host().cursorY(), 6);
  EXPECT_EQ(host().cursorShape(), cursorLines);
  v->setBlockCursor();
  EXPECT_EQ(host().cursorShape(), 0x0007) << "block: start line 0, end line kept";

  // Covers columns 12 and 13 of row 6, and so the cursor's cell at (13, 6).
  auto* cover = new FillView(Rect(12, 6, 14, 7), 'c');
  root->addSubview(cover);
  v->refreshCursor();
  EXPECT_EQ(host().cursorShape(), 0x2000) << "covered by a sibling in front";
  cover->hide();
  v->refreshCursor();
  EXPECT_EQ(host().cursorShape(), 0x0007);
  // The view is ten columns wide, so column 10 is the first one past its right edge.
  v->moveCursor(10, 1);
  EXPECT_EQ(host().cursorShape(), 0x2000) << "outside the view";
}

class DragMouse : public ViewTest {
protected:
  // Fetches from the root until the scripted press arrives.
  Event nextPress() {
    Event e;
    // Each fetch that finds nothing moves the clock on by a tick, which is how the scripted press
    // comes due. If the script holds no press, the root aborts the run after 2000 idle fetches
    // instead of looping forever.
    do {
      root->fetchEvent(e);
    } while (e.what != MousePress);
    return e;
  }
};

TEST_F(DragMouse, MovingAndResizingFollowThePointerUntilRelease) {
  root->addSubview(new FillView(Rect(0, 0, 80, 25), '.'));
  auto* v = new FillView(Rect(10, 5, 20, 8), 'v');
  root->addSubview(v);
  host().setTicks(100);
  host().mouseTo(101, LeftButton, 12, 5);
  host().mouseTo(102, LeftButton, 16, 7);
  host().mouseTo(103, LeftButton, 20, 9);
  host().mouseTo(105, 0, 20, 9);
  Event e = nextPress();
  // The press at (12, 5) holds the view two columns right of its origin, and that distance is
  // kept: the last pointer position (20, 9) puts the origin at (18, 9). The report without a
  // button ends the drag.
  v->trackDrag(e, MoveByDrag, Rect(0, 0, 80, 25), Point(4, 2), Point(80, 25));
  EXPECT_EQ(v->bounds(), Rect(18, 9, 28, 12));
  EXPECT_FALSE(v->state & Dragging);
  expectScreen(host(),
               {
                   "....................",
                   "..........vvvvvvvvvv",
                   "..........vvvvvvvvvv",
                   "..........vvvvvvvvvv",
               },
               Rect(8, 8, 28, 12));

  // Resizing from the bottom-right corner, held to the smallest size.
  host().mouseTo(110, LeftButton, 27, 11);
  host().mouseTo(111, LeftButton, 31, 12);
  // Pulling the corner from (27, 11) to (10, 5) would make the size negative, so it stops at the
  // smallest size, 4 x 2. The origin (18, 9) stays put, which gives (18, 9, 22, 11).
  host().mouseTo(112, LeftButton, 10, 5);
  host().mouseTo(114, 0, 10, 5);
  e = nextPress();
  v->trackDrag(e, ResizeByDrag, Rect(0, 0, 80, 25), Point(4, 2), Point(80, 25));
  EXPECT_EQ(v->bounds(), Rect(18, 9, 22, 11));
}

TEST_F(ViewBehaviour, KeyboardDraggingMovesResizesAndKeepsAColumnInside) {
  struct Key {
    uint16_t code;
    uint8_t shift;
  };
  struct Case {
    const char* name;
    uint8_t mode;
    std::vector<Key> keys;
    Rect expected;
  };
  // From column 20, 45 steps would reach -25. The move stops at -19, where the last of the 20
  // columns is still at screen column 0; with KeepLeftIn it stops at 0.
  const std::vector<Key> manyLefts(45, Key{KbLeft, 0});
  // Takes the keys by value, so adding Enter leaves the shared manyLefts as it is.
  auto withEnter = [](std::vector<Key> keys) {
    keys.push_back({KbEnter, 0});
    return keys;
  };
  const Case cases[] = {
      {"arrows move", MoveByDrag, {{KbRight, 0}, {KbDown, 0}, {KbEnter, 0}}, {21, 6, 41, 11}},
      {"ctrl-left moves 8", MoveByDrag, {{KbCtrlLeft, 0}, {KbEnter, 0}}, {12, 5, 32, 10}},
      {"shift-right widens",
       MoveByDrag | ResizeByDrag,
       {{KbRight, LeftShiftDown}, {KbEnter, LeftShiftDown}},
       {20, 5, 41, 10}},
      {"shift-right needs ResizeByDrag",
       MoveByDrag,
       {{KbRight, RightShiftDown}, {KbEnter, RightShiftDown}},
       {20, 5, 40, 10}},
      {"esc restores", MoveByDrag, {{KbRight, 0}, {KbDown, 0}, {KbEsc, 0}}, {20, 5, 40, 10}},
      {"end goes to the right limit", MoveByDrag, {{KbEnd, 0}, {KbEnter, 0}}, {60, 5, 80, 10}},
      {"one column stays inside", MoveByDrag, withEnter(manyLefts), {-19, 5, 1, 10}},
      {"KeepLeftIn", MoveByDrag | KeepLeftIn, withEnter(manyLefts), {0, 5, 20, 10}},
  };
  for (const Case& c : cases) {
    auto* v = new View(Rect(20, 5, 40, 10));
    root->addSubview(v);
    // The keys are queued before the drag starts, because trackDrag doesn't return until it has
    // read Enter or Esc. Each list must therefore end with one of them.
    for (const Key& k : c.keys) {
      host().pressKey(k.code, k.shift);
    }
    Event e; // not a mouse press: the keyboard drives
    v->trackDrag(e, c.mode, Rect(0, 0, 80, 23), Point(10, 2), Point(80, 23));
    EXPECT_EQ(v->bounds(), c.expected) << c.name;
    // Every case starts with a fresh view at (20, 5, 40, 10), so no result depends on the case
    // before it.
    qv::destroy(v);
  }
}

TEST_F(ViewBehaviour, WhileDraggingTheHelpContextIsOne) {
  auto* v = new View(Rect(0, 0, 4, 4));
  v->helpNumber = 77;
  root->addSubview(v);
  EXPECT_EQ(v->helpContext(), 77);
  // Only the flag is set here, no drag runs: the state alone replaces the view's own number 77
  // with 1.
  v->changeState(Dragging, true);
  EXPECT_EQ(v->helpContext(), 1);
}

} // namespace
} // namespace qv::test
