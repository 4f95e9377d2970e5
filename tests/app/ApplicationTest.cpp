// The application on the headless screen: its first picture, palettes per
// screen mode, event fetching, the quit command, window selection by number,
// new views and the re-layout after the screen changed size.
#include "TestApplication.h"

#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/ScreenLimits.h>
#include <quillview/views/Window.h>

namespace qv::test {
namespace {

const AttributeLegend Colours = {{'b', 0x71}, {'n', 0x70}, {'h', 0x74}, {'d', 0x78},
                                 {'s', 0x20}, {'k', 0x24}, {'x', 0x08}};

TEST_F(ApplicationTest, FirstPictureIsBarDesktopAndStatusLine) {
  expectScreen(host(), {"  File  Window      ", "░░░░░░░░░░░░░░░░░░░░"}, Rect(0, 0, 20, 2));
  expectAttributes(host(), {"nnhnnnnnhnnnnnnnnnnn", "bbbbbbbbbbbbbbbbbbbb"}, Colours,
                   Rect(0, 0, 20, 2));
  expectScreen(host(), {" Alt-X Exit  F10 Menu          "}, Rect(0, 24, 31, 25));
  expectAttributes(host(), {"nhhhhhnnnnnnnhhhnnnnnnnnnnnnnnn"}, Colours, Rect(0, 24, 31, 25));
  EXPECT_EQ(theApplication, app);
  EXPECT_EQ(app->bounds(), Rect(0, 0, 80, 25));
  EXPECT_EQ(app->state, Visible | Selected | Focused | Modal | Exposed);
  EXPECT_EQ(theDesktop->bounds(), Rect(0, 1, 80, 24));
  // Front to back: menu bar, status line, desktop.
  EXPECT_EQ(app->subviewAt(1), theMenuBar);
  EXPECT_EQ(app->subviewAt(2), theStatusLine);
  EXPECT_EQ(app->subviewAt(3), theDesktop);
}

struct ModeCase {
  const char* name;
  uint16_t mode;
  uint16_t paletteIndex;
  Point shadow;
  bool markers;
  uint8_t desktop; // attribute of the desktop pattern
  uint8_t bar;     // the bar's normal colour
  uint8_t hot;     // the bar's hot letters
};

class ApplicationModeTest : public ApplicationTest,
                            public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ApplicationModeTest, PaletteShadowAndMarkersFollowTheScreenMode) {
  const ModeCase& c = GetParam();
  start(80, (c.mode & Font8x8) != 0 ? 50 : 25, static_cast<uint8_t>(c.mode & 0xFF));
  EXPECT_EQ(screenMode, c.mode);
  EXPECT_EQ(appPaletteIndex, c.paletteIndex);
  EXPECT_EQ(shadowSize, c.shadow);
  EXPECT_EQ(showMarkers, c.markers);
  expectAttributes(host(), {"nnhn", "bbbb"}, {{'b', c.desktop}, {'n', c.bar}, {'h', c.hot}},
                   Rect(0, 0, 4, 2));
  EXPECT_EQ(app->palette().length(), 71u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ApplicationModeTest,
    ::testing::Values(ModeCase{"Colour", Colour80, 0, Point(2, 1), false, 0x71, 0x70, 0x74},
                      ModeCase{"ColourSmallFont", Colour80 | Font8x8, 0, Point(1, 1), false, 0x71,
                               0x70, 0x74},
                      ModeCase{"BlackWhite", BlackWhite80, 1, Point(2, 1), false, 0x70, 0x70, 0x7F},
                      ModeCase{"Mono", Mono80, 2, Point(0, 0), true, 0x70, 0x07, 0x0F}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ApplicationTest, PalettesHoldTheExactBytes) {
  // Spot checks at the ends of each range and the spare entries.
  EXPECT_EQ(defaultAppPalettes[0][0], 0x71);
  EXPECT_EQ(defaultAppPalettes[0][14], 0x00);
  EXPECT_EQ(defaultAppPalettes[0][70], 0x1E);
  EXPECT_EQ(defaultAppPalettes[1][70], 0x70);
  EXPECT_EQ(defaultAppPalettes[2][40], 0x07);
  for (const auto& table : defaultAppPalettes) {
    for (int spare : {15, 23, 31, 62, 63}) {
      EXPECT_EQ(table[static_cast<size_t>(spare - 1)], 0x00) << spare;
    }
  }
}

TEST_F(ApplicationTest, PostedEventComesFirstAndOnlyTheLastPostIsKept) {
  key('a');
  Event first;
  first.what = CommandEvent;
  first.message.command = 200;
  Event second = first;
  second.message.command = 201;
  app->postEvent(first);
  app->postEvent(second);
  Event e;
  app->fetchEvent(e);
  EXPECT_EQ(e.what, CommandEvent);
  EXPECT_EQ(e.message.command, 201);
  app->fetchEvent(e);
  EXPECT_EQ(e.what, KeyPress);
  EXPECT_EQ(e.keyCode, 'a');
}

TEST_F(ApplicationTest, IdlePassWaitsOnTheHostAndBroadcastsCommandChanges) {
  int waits = host().idleWaitCount();
  app->script.push_back([] {}); // an idle pass that posts nothing
  View::allowCommand(SaveCmd);
  ASSERT_TRUE(commandSetChanged);
  Event e;
  app->fetchEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  EXPECT_FALSE(commandSetChanged);
  EXPECT_EQ(host().idleWaitCount(), waits + 1);
  // The broadcast reached the menu bar: Save is no longer disabled.
  EXPECT_FALSE(theMenuBar->menu->items->subMenu->items->next->disabled);
}

// Input that arrives while the idle pass runs is handled before any wait.
TEST_F(ApplicationTest, InputThatCameDuringTheIdlePassIsNotWaitedFor) {
  const std::vector<std::function<void()>> arrivals = {
      [&] { host().mouseNow(LeftButton, 5, 5); },
      [&] { key('a'); },
  };
  for (const auto& arrive : arrivals) {
    int waits = host().idleWaitCount();
    app->script.push_back(arrive);
    Event e;
    app->fetchEvent(e);
    EXPECT_EQ(e.what, NoEvent);
    EXPECT_EQ(host().idleWaitCount(), waits);
    app->fetchEvent(e);
    EXPECT_NE(e.what, NoEvent);
    host().mouseNow(0, 5, 5);
    app->fetchEvent(e);
  }
}

TEST_F(ApplicationTest, StatusLineTurnsKeysIntoCommands) {
  run({[&] {
    key(KbF5); // an entry without text still works
    key(KbF2); // not on the status line, and Save is disabled
  }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{HiddenCmd}));
}

TEST_F(ApplicationTest, ClickOnStatusLineIssuesTheEntryUnderTheRelease) {
  // Press on "Alt-X Exit", drag to "F10 Menu" and release there.
  run({[&] { host().mouseNow(LeftButton, 3, 24); },
       [&] {
         expectAttributes(host(), {"skkkkkssssss"}, Colours, Rect(0, 24, 12, 25));
         host().mouseNow(LeftButton, 15, 24);
       },
       [&] {
         expectAttributes(host(), {"nhhhhhnnnnnnskkkss"}, Colours, Rect(0, 24, 18, 25));
         host().mouseNow(0, 15, 24);
       },
       [&] {
         // MenuCmd opened the bar; leave it, then click beyond the entries.
         key(KbEsc);
       },
       [&] { click(40, 24); }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{MenuCmd}));
}

TEST_F(ApplicationTest, StatusLineFollowsTheHelpContext) {
  auto* v = new View(Rect(0, 0, 10, 5));
  v->options |= Selectable;
  v->helpNumber = EditorHelpContext;
  theDesktop->addSubview(v);
  run({[&] {
    expectScreen(host(), {" F1 Help        "}, Rect(0, 24, 16, 25));
    key(KbF1);
    key(KbF5); // the other definition's key is not taken now
  }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{HelpOneCmd}));
}

TEST_F(ApplicationTest, QuitEndsTheLoopOnlyWhenEveryViewAgrees) {
  struct Refuser : View {
    using View::View;
    bool validate(uint16_t command) override { return command != QuitCmd || ++asked > 1; }
    int asked = 0;
  };
  auto* v = new Refuser(Rect(0, 0, 5, 5));
  theDesktop->addSubview(v);
  run({[&] { key(KbAltX); }});
  EXPECT_EQ(v->asked, 2); // refused once, then the test's own quit was accepted
}

// Alt-X while a modal view runs becomes a quit command for that view's loop;
// the application's own loop is not ended by it.
TEST_F(ApplicationTest, QuitDuringAModalRunGoesToThatRunOnly) {
  struct QuitTaker : Group {
    using Group::Group;
    void onEvent(Event& e) override {
      Group::onEvent(e);
      if (e.what == CommandEvent && e.message.command == QuitCmd) {
        ++quits;
        finishModal(CancelCmd);
        consumeEvent(e);
      }
    }
    int quits = 0;
  };
  auto* modal = new QuitTaker(Rect(10, 5, 30, 10));
  app->script.push_back([&] { key(KbAltX); });
  EXPECT_EQ(theDesktop->execModal(modal), CancelCmd);
  EXPECT_EQ(modal->quits, 1);
  EXPECT_EQ(app->endState, 0);
  qv::destroy(modal);
}

TEST_F(ApplicationTest, AltDigitSelectsTheWindowWithThatNumber) {
  auto* w3 = new Window(Rect(0, 0, 20, 8), "Three", 3);
  auto* w1 = new Window(Rect(5, 5, 25, 13), "One", 1);
  theDesktop->addSubview(w3);
  theDesktop->addSubview(w1);
  ASSERT_EQ(theDesktop->current, w1);
  Event e;
  e.what = KeyPress;
  e.keyCode = KbAlt1 + 0x0200; // Alt+3
  app->onEvent(e);
  EXPECT_EQ(e.what, NoEvent);
  EXPECT_EQ(theDesktop->current, w3);
  for (uint16_t code : {uint16_t(KbAlt1 + 0x0400), uint16_t(KbAlt1 + 0x0900)}) { // Alt+5, Alt+0
    e.what = KeyPress;
    e.keyCode = code;
    app->onEvent(e);
    EXPECT_EQ(e.what, KeyPress) << std::hex << code; // nobody took it: routing goes on
    EXPECT_EQ(theDesktop->current, w3);
  }
}

TEST_F(ApplicationTest, CheckNewViewRefusesNoneAndInvalidViews) {
  EXPECT_EQ(app->checkNewView(static_cast<View*>(nullptr)), nullptr);
  struct Invalid : View {
    using View::View;
    bool validate(uint16_t command) override { return command != ValidityCheckCmd; }
  };
  EXPECT_EQ(app->checkNewView(new Invalid(Rect(0, 0, 1, 1))), nullptr);
  auto* good = new View(Rect(0, 0, 1, 1));
  EXPECT_EQ(app->checkNewView(good), good);
  qv::destroy(good);
}

TEST_F(ApplicationTest, CheckNewViewReportsLowMemory) {
  struct Reporting : TestApplication {
    void reportLowMemory() override { ++reports; }
    int reports = 0;
  };
  start<Reporting>(80, 25, Colour80);
  auto* reporting = static_cast<Reporting*>(app);
  size_t budget = heapBudget;
  heapBudget = 0; // nothing left above the heap top
  View* refused = app->checkNewView(new View(Rect(0, 0, 1, 1)));
  heapBudget = budget;
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(reporting->reports, 1);
  EXPECT_EQ(app->checkNewView(static_cast<View*>(nullptr)), nullptr);
  EXPECT_EQ(reporting->reports, 1);
}

TEST_F(ApplicationTest, ResizeRelaysOutBarDesktopAndStatusLine) {
  run({[&] { host().setSize(100, 30); },
       [&] {
         EXPECT_EQ(app->bounds(), Rect(0, 0, 100, 30));
         EXPECT_EQ(theMenuBar->bounds(), Rect(0, 0, 100, 1));
         EXPECT_EQ(theDesktop->bounds(), Rect(0, 1, 100, 29));
         EXPECT_EQ(theStatusLine->bounds(), Rect(0, 29, 100, 30));
         expectScreen(host(), {" Alt-X Exit  F10 Menu "}, Rect(0, 29, 22, 30));
         expectScreen(host(), {"░░░░░", "░░░░░"}, Rect(95, 27, 100, 29));
         expectAttributes(host(), {"nnnnn"}, Colours, Rect(95, 0, 100, 1));
         host().setSize(MaxScreenWidth, MaxScreenHeight);
       },
       [&] {
         // The largest screen of this host: every edge is drawn, the last cell included.
         const int w = MaxScreenWidth;
         const int h = MaxScreenHeight;
         EXPECT_EQ(theStatusLine->bounds(), Rect(0, h - 1, w, h));
         expectScreen(host(), {" Alt-X Exit "}, Rect(0, h - 1, 12, h));
         expectScreen(host(), {"░░", "░░"}, Rect(w - 2, h - 3, w, h - 1));
         expectAttributes(host(), {"nn", "bb"}, Colours, Rect(w - 2, 0, w, 2));
         expectAttributes(host(), {"nn"}, Colours, Rect(w - 2, h - 1, w, h));
       }});
}

// More rows than 25 bring the small font, and with it one-column shadows; back at
// 25 rows the shadows are two columns wide again.
TEST_F(ApplicationTest, ShadowsFollowTheFontWhenTheScreenChangesSize) {
  auto* shadowed = new View(Rect(10, 5, 20, 8));
  shadowed->state |= Shadowed;
  theDesktop->addSubview(shadowed);
  // Screen row 7 is the second row of the view; its right shadow starts at column 20.
  const Rect probe(18, 7, 24, 8);
  expectAttributes(host(), {"bbxxbb"}, Colours, probe);
  run({[&] { host().setSize(100, 30); },
       [&] {
         EXPECT_EQ(screenMode & Font8x8, Font8x8);
         EXPECT_EQ(shadowSize, Point(1, 1));
         expectAttributes(host(), {"bbxbbb"}, Colours, probe);
         host().setSize(80, 25);
       },
       [&] {
         EXPECT_EQ(shadowSize, Point(2, 1));
         expectAttributes(host(), {"bbxxbb"}, Colours, probe);
       }});
}

// A screen reopened after a child program has already taken the new size, so no
// resize report is left: the application still follows it, once.
TEST_F(ApplicationTest, ANewScreenSizeIsTakenWithoutAResizeReport) {
  host().setSize(120, 20);
  ASSERT_TRUE(updateScreenSize());
  EXPECT_TRUE(app->takeScreenSize());
  EXPECT_EQ(app->bounds(), Rect(0, 0, 120, 20));
  EXPECT_EQ(theDesktop->bounds(), Rect(0, 1, 120, 19));
  EXPECT_EQ(theStatusLine->bounds(), Rect(0, 19, 120, 20));
  expectScreen(host(), {" Alt-X Exit  F10 Menu "}, Rect(0, 19, 22, 20));
  expectScreen(host(), {"░░░░"}, Rect(116, 18, 120, 19));
  EXPECT_FALSE(app->takeScreenSize());
}

} // namespace
} // namespace qv::test
