// Groups: the ring and selection, focus moving with Tab, event routing, the
// modal loop, resizing by grow modes and the data record of the subviews.
#include <algorithm>
#include <cstring>
#include <vector>

#include "views/ViewTestKit.h"

namespace qv::test {
namespace {

using GroupBehaviour = ViewTest;

View* selectable(View* v) {
  v->options |= Selectable;
  return v;
}

TEST_F(GroupBehaviour, TabVisitsSubviewsInInsertionOrderAndWraps) {
  auto* g = new Group(Rect(0, 0, 30, 5));
  View* a = selectable(new FillView(Rect(0, 0, 5, 1), 'a'));
  View* b = selectable(new FillView(Rect(0, 1, 5, 2), 'b'));
  View* hidden = selectable(new FillView(Rect(0, 2, 5, 3), 'h'));
  View* c = selectable(new FillView(Rect(0, 3, 5, 4), 'c'));
  hidden->state &= static_cast<uint16_t>(~Visible);
  for (View* v : {a, b, hidden, c}) {
    g->addSubview(v);
  }
  root->addSubview(g);
  EXPECT_EQ(root->current, g);
  ASSERT_EQ(g->current, c) << "the last added is in front and becomes current";
  EXPECT_TRUE(c->state & Focused);

  a->makeCurrent();
  EXPECT_EQ(g->current, a);
  EXPECT_TRUE((a->state & (Selected | Focused)) == (Selected | Focused));
  EXPECT_FALSE(c->state & (Selected | Focused));

  g->selectNextSubview(false);
  EXPECT_EQ(g->current, b);
  g->selectNextSubview(false);
  EXPECT_EQ(g->current, c) << "an invisible view is passed over";
  g->selectNextSubview(false);
  EXPECT_EQ(g->current, a) << "from the last added it wraps to the first";
  g->selectNextSubview(true);
  EXPECT_EQ(g->current, c) << "Shift+Tab goes the other way";
}

TEST_F(GroupBehaviour, FocusChangesAreBroadcastToTheOwner) {
  auto* g = new Group(Rect(0, 0, 30, 5));
  auto* watcher = new RecorderView(Rect(20, 0, 21, 1), "watcher", log);
  watcher->eventMask = BroadcastEvent;
  g->addSubview(watcher);
  View* a = selectable(new FillView(Rect(0, 0, 5, 1), 'a'));
  g->addSubview(a);
  root->addSubview(g);
  log.clear();
  View* b = selectable(new FillView(Rect(0, 1, 5, 2), 'b'));
  g->addSubview(b);
  EXPECT_EQ(g->current, b);
  // a loses focus, then b gains it: two broadcasts through the group.
  EXPECT_EQ(log, (std::vector<std::string>{"watcher:broadcast", "watcher:broadcast"}));
}

TEST_F(GroupBehaviour, AMousePressGoesToTheFrontmostVisibleViewUnderThePointer) {
  auto* back = new RecorderView(Rect(0, 0, 10, 3), "back", log);
  auto* front = new RecorderView(Rect(5, 1, 15, 4), "front", log);
  auto* ghost = new RecorderView(Rect(0, 0, 20, 5), "ghost", log);
  ghost->state &= static_cast<uint16_t>(~Visible);
  root->addSubview(back);
  root->addSubview(front);
  root->addSubview(ghost);
  struct Case {
    Point where;
    const char* receiver;
  };
  for (const Case& c : {Case{{6, 2}, "front:press"}, Case{{2, 2}, "back:press"},
                        Case{{14, 3}, "front:press"}, Case{{16, 0}, nullptr}}) {
    log.clear();
    Event e;
    e.what = MousePress;
    e.mouse.where = c.where;
    root->onEvent(e);
    if (c.receiver == nullptr) {
      EXPECT_TRUE(log.empty()) << log.front();
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.receiver});
    }
  }

  // A disabled view takes no mouse or key events, and hides the one behind it,
  // but broadcasts still reach it.
  front->state |= Disabled;
  log.clear();
  Event press;
  press.what = MousePress;
  press.mouse.where = Point(6, 2);
  root->onEvent(press);
  EXPECT_TRUE(log.empty());
  sendMessage(root, BroadcastEvent, CommandsChangedCmd, nullptr);
  EXPECT_EQ(log,
            (std::vector<std::string>{"ghost:broadcast", "front:broadcast", "back:broadcast"}));
}

TEST_F(GroupBehaviour, KeysGoToPreProcessThenCurrentThenPostProcessUntilConsumed) {
  auto* g = new Group(Rect(0, 0, 30, 5));
  auto* post = new RecorderView(Rect(0, 0, 1, 1), "post", log);
  post->options |= PostProcess;
  auto* cur = new RecorderView(Rect(1, 0, 2, 1), "current", log);
  cur->options |= Selectable;
  auto* pre1 = new RecorderView(Rect(2, 0, 3, 1), "pre1", log);
  pre1->options |= PreProcess;
  auto* pre2 = new RecorderView(Rect(3, 0, 4, 1), "pre2", log);
  pre2->options |= PreProcess;
  for (View* v : {static_cast<View*>(post), static_cast<View*>(cur), static_cast<View*>(pre1),
                  static_cast<View*>(pre2)}) {
    g->addSubview(v);
  }
  root->addSubview(g);
  ASSERT_EQ(g->current, cur);

  log.clear();
  Event key;
  key.what = KeyPress;
  key.keyCode = 0x1E61;
  g->onEvent(key);
  EXPECT_EQ(log, (std::vector<std::string>{"pre2:key", "pre1:key", "current:key", "post:key"}));

  log.clear();
  cur->consumeKeys = true;
  key.what = KeyPress;
  g->onEvent(key);
  EXPECT_EQ(log, (std::vector<std::string>{"pre2:key", "pre1:key", "current:key"}));
  EXPECT_EQ(key.what, NoEvent);
  EXPECT_EQ(key.message.infoPtr, cur);
}

// Ends the modal loop it runs in: Enter asks for command 10, Esc cancels.
class Closer : public View {
public:
  using View::View;
  void onEvent(Event& e) override {
    View::onEvent(e);
    if (e.what == KeyPress) {
      allowCommand(CloseCmd);
      finishModal(e.keyCode == KbEnter ? 10 : CancelCmd);
      consumeEvent(e);
    }
  }
  bool validate(uint16_t command) override {
    ++validations;
    return command != 10;
  }
  int validations = 0;
};

TEST_F(GroupBehaviour, AModalRunEndsOnAnAcceptedCommandAndPutsEverythingBack) {
  auto* before = selectable(new FillView(Rect(0, 0, 80, 25), '.'));
  root->addSubview(before);
  CommandSet commandsBefore = currentCommands;

  auto* dialog = new Group(Rect(10, 5, 30, 10));
  auto* closer = new Closer(Rect(0, 0, 20, 5));
  closer->options |= Selectable;
  dialog->addSubview(closer);

  host().pressKey(KbEnter); // refused by validate: the loop goes on
  host().pressKey(KbEsc);
  uint16_t result = root->execModal(dialog);

  EXPECT_EQ(result, CancelCmd);
  EXPECT_EQ(closer->validations, 2);
  EXPECT_EQ(dialog->owner, nullptr) << "inserted only for the run";
  EXPECT_EQ(root->current, before);
  EXPECT_EQ(currentCommands, commandsBefore);
  EXPECT_TRUE(commandSetChanged) << "the command set really changed back";
  EXPECT_EQ(modalTopView, nullptr);
  EXPECT_FALSE(dialog->state & Modal);
  EXPECT_EQ(dialog->options & Selectable, Selectable);
  // What it covered is drawn again.
  expectScreen(host(), {"....."}, Rect(10, 5, 15, 6));
  qv::destroy(dialog);

  EXPECT_EQ(root->execModal(nullptr), CancelCmd);
}

TEST_F(GroupBehaviour, ResizingPassesTheChangeOnByGrowModes) {
  auto* g = new Group(Rect(0, 0, 40, 10));
  auto* fixed = new View(Rect(1, 1, 5, 3));
  auto* stretch = new View(Rect(1, 1, 39, 9));
  stretch->growMode = TrackRight | TrackBottom;
  auto* corner = new View(Rect(30, 8, 40, 10));
  corner->growMode = TrackAll;
  auto* scaled = new View(Rect(10, 0, 39, 1));
  scaled->growMode = TrackLeft | TrackRight | TrackProportional;
  for (View* v : {fixed, stretch, corner, scaled}) {
    g->addSubview(v);
  }
  root->addSubview(g);
  g->relocate(Rect(0, 0, 80, 12));
  EXPECT_EQ(fixed->bounds(), Rect(1, 1, 5, 3));
  EXPECT_EQ(stretch->bounds(), Rect(1, 1, 79, 11));
  EXPECT_EQ(corner->bounds(), Rect(70, 10, 80, 12));
  EXPECT_EQ(scaled->bounds(), Rect(20, 0, 78, 1)) << "column 10 of 40 is 20 of 80, 39 is 78";
  EXPECT_EQ(g->clip, Rect(0, 0, 80, 12));
}

// Two bytes of data.
class DataView : public View {
public:
  DataView(uint8_t a, uint8_t b) : View(Rect(0, 0, 1, 1)), data{a, b} {}
  uint16_t dataLength() override { return 2; }
  void exportData(std::span<uint8_t> rec) override { std::memcpy(rec.data(), data, 2); }
  void importData(std::span<const uint8_t> rec) override { std::memcpy(data, rec.data(), 2); }
  uint8_t data[2];
};

TEST_F(GroupBehaviour, ACenteredViewLargerThanItsOwnerKeepsItsTopLeftCornerInside) {
  // A dialog opened on a tiny terminal: its frame, title and close box must stay
  // on the screen, or nothing can move it into view.
  struct Case {
    Point size;
    Point origin;
  };
  const Case cases[] = {
      {{10, 3}, {10, 1}},  // fits: centred
      {{49, 3}, {0, 1}},   // too wide
      {{10, 19}, {10, 0}}, // too tall
      {{49, 19}, {0, 0}},
  };
  for (const Case& c : cases) {
    auto* g = new Group(Rect(0, 0, 30, 5));
    View* v = new FillView(Rect(0, 0, c.size.x, c.size.y), 'v');
    v->options |= CenterX | CenterY;
    g->addSubview(v);
    EXPECT_EQ(v->origin, c.origin) << c.size.x << "x" << c.size.y;
    g->destroy();
  }
}

TEST_F(GroupBehaviour, TheDataRecordHoldsTheSubviewsInTheOrderTheyWereAdded) {
  auto* g = new Group(Rect(0, 0, 10, 2));
  auto* first = new DataView(1, 2);
  auto* second = new DataView(3, 4);
  g->addSubview(first);
  g->addSubview(second);
  EXPECT_EQ(g->dataLength(), 4);
  uint8_t rec[4] = {};
  g->exportData(rec);
  EXPECT_EQ(std::vector<uint8_t>(rec, rec + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  const uint8_t in[4] = {9, 8, 7, 6};
  g->importData(in);
  EXPECT_EQ(first->data[0], 9);
  EXPECT_EQ(second->data[1], 6);
  // Three bytes cannot hold the second view's part: nothing moves either way.
  uint8_t shortRec[3] = {5, 5, 5};
  g->exportData(shortRec);
  EXPECT_EQ(std::vector<uint8_t>(shortRec, shortRec + 3), (std::vector<uint8_t>{5, 5, 5}));
  g->importData(shortRec);
  EXPECT_EQ(first->data[0], 9);
  qv::destroy(g);
}

TEST_F(GroupBehaviour, RemovingTheCurrentViewLeavesNoStaleCurrent) {
  auto* g = new Group(Rect(0, 0, 10, 2));
  auto* v = new View(Rect(0, 0, 2, 1));
  g->addSubview(v);
  g->setCurrentSubview(v, NormalSelect); // current without being selectable
  g->removeSubview(v);
  EXPECT_EQ(g->current, nullptr);
  EXPECT_EQ(g->last, nullptr);
  EXPECT_EQ(v->owner, nullptr);
  EXPECT_TRUE(v->state & Visible);
  qv::destroy(v);
  qv::destroy(g);
}

TEST_F(GroupBehaviour, OnlyABufferFromTheMemoryPoolIsGivenBack) {
  auto* pooled = new Group(Rect(0, 0, 10, 3));
  pooled->addSubview(new FillView(Rect(0, 0, 10, 3), 'p'));
  root->addSubview(pooled);
  ASSERT_NE(pooled->cacheBuffer, nullptr);

  // A buffer set from outside, as the application's screen memory is.
  std::vector<uint16_t> outside(30);
  auto* other = new Group(Rect(0, 5, 10, 8));
  other->cacheBuffer = outside.data();
  other->releaseCache();
  EXPECT_EQ(other->cacheBuffer, outside.data());
  EXPECT_NE(pooled->cacheBuffer, nullptr) << "the pool's other block stays";
  other->cacheBuffer = nullptr;
  qv::destroy(other);
}

// Notes its name when destroyed.
class Mortal : public View {
public:
  Mortal(const Rect& r, std::string name, std::vector<std::string>& deaths)
      : View(r), name_(std::move(name)), deaths_(deaths) {}
  void destroy() override {
    deaths_.push_back(name_ + (owner != nullptr ? " inside" : " alone"));
    View::destroy();
  }

private:
  std::string name_;
  std::vector<std::string>& deaths_;
};

TEST_F(GroupBehaviour, DestroyingAGroupDestroysItsSubviewsBackToFront) {
  std::vector<std::string> deaths;
  auto* g = new Group(Rect(0, 0, 10, 3));
  for (const char* name : {"first", "second", "third"}) {
    g->addSubview(new Mortal(Rect(0, 0, 2, 1), name, deaths));
  }
  root->addSubview(g);
  qv::destroy(g);
  EXPECT_EQ(deaths, (std::vector<std::string>{"first inside", "second inside", "third inside"}));
  EXPECT_EQ(root->last, nullptr);
}

// Hundreds of overlapping views, some hidden, some shadowed, some hanging over
// the edges, in front of a blank one: after every insertion, a redraw from nothing and the hiding
// of views in front, the screen shows each cell of the frontmost visible view over it, as painting
// them back to front would. The ring reads the same both ways round.
TEST_F(GroupBehaviour, ManyOverlappingViewsShowWhatPaintingBackToFrontShows) {
  std::vector<View*> views; // front to back once inserted
  uint32_t seed = 7;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < 300; ++i) {
    const int w = 1 + next(30);
    const int h = 1 + next(8);
    const int x = next(90) - 5;
    const int y = next(30) - 3;
    auto* v = new FillView(Rect(x, y, x + w, y + h), static_cast<char>('!' + i % 90));
    if (next(10) == 0) {
      v->state &= static_cast<uint16_t>(~Visible);
    }
    if (next(4) == 0) {
      v->state |= Shadowed;
    }
    // Each goes behind the ones before it, as a retrieved desktop's windows do.
    root->addSubviewBefore(v, nullptr);
    views.push_back(v);
  }
  // Behind them all a blank view, so that no cell is left to what was there before.
  auto* blank = new FillView(Rect(0, 0, 80, 25), ' ');
  root->addSubviewBefore(blank, nullptr);
  auto expectPainted = [&](const char* when) {
    std::vector<std::string> painted(25, std::string(80, ' '));
    std::vector<std::string> shown(25, std::string(80, ' '));
    for (auto v = views.rbegin(); v != views.rend(); ++v) {
      if (((*v)->state & Visible) == 0) {
        continue;
      }
      const Rect r = (*v)->bounds();
      for (int y = std::max<int>(r.a.y, 0); y < std::min<int>(r.b.y, 25); ++y) {
        for (int x = std::max<int>(r.a.x, 0); x < std::min<int>(r.b.x, 80); ++x) {
          painted[y][x] = static_cast<char>(
              '!' + (std::find(views.begin(), views.end(), *v) - views.begin()) % 90);
        }
      }
    }
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const auto c = static_cast<char>(host().cell(x, y) & 0xFF);
        shown[y][x] = c == 0 ? ' ' : c;
      }
    }
    EXPECT_EQ(shown, painted) << when;
  };
  expectPainted("inserted one by one");
  std::fill(screenBuffer, screenBuffer + 80 * 25, uint16_t{0});
  root->redrawSubviews();
  expectPainted("redrawn from nothing");
  for (int i = 0; i < 40; i += 3) {
    views[static_cast<size_t>(i)]->hide();
  }
  expectPainted("front views hidden");

  std::vector<View*> forwards;
  std::vector<View*> backwards;
  root->forEachSubview([&](View* p) { forwards.push_back(p); });
  View* p = root->last;
  do {
    backwards.insert(backwards.begin(), p);
    p = root->prevInRing(p);
  } while (p != root->last);
  views.push_back(blank);
  EXPECT_EQ(forwards, views);
  EXPECT_EQ(backwards, views);
}

} // namespace
} // namespace qv::test
