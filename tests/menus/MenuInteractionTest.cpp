// The menu bar and boxes in a running application: opening by Alt+letter, F10
// and the mouse, moving with the arrows, disabled items, shortcut keys while the
// menu is closed, and how Esc closes one level or the whole menu.
#include "app/TestApplication.h"

namespace qv::test {
namespace {

const AttributeLegend Colours = {{'b', 0x71}, {'n', 0x70}, {'h', 0x74}, {'d', 0x78},
                                 {'s', 0x20}, {'k', 0x24}, {'x', 0x08}};

const std::vector<std::string> FileMenuOpen = {"  File  Window      ", //
                                               " ┌─────────────┐ ░░░", //
                                               " │ Open     F3 │ ░░░", //
                                               " │ Save     F2 │ ░░░", //
                                               " ├─────────────┤ ░░░", //
                                               " │ Exit  Alt-X │ ░░░", //
                                               " └─────────────┘ ░░░", //
                                               "░░░░░░░░░░░░░░░░░░░░"};

const std::vector<std::string> FileMenuColours = {"nskssssnhnnnnnnnnnnn", //
                                                  "nnnnnnnnnnnnnnnnnbbb", //
                                                  "nnsksssssssssssnnxxb", //
                                                  "nndddddddddddddnnxxb", //
                                                  "nnnnnnnnnnnnnnnnnxxb", //
                                                  "nnnnhnnnnnnnnnnnnxxb", //
                                                  "nnnnnnnnnnnnnnnnnxxb", //
                                                  "bbxxxxxxxxxxxxxxxxxb"};

const std::vector<std::string> Closed = {"  File  Window      ", "░░░░░░░░░░░░░░░░░░░░"};

TEST_F(ApplicationTest, AltLetterOpensTheBoxWithDisabledItemDimmed) {
  run({[&] { key(0x2100); }, // Alt-F
       [&] {
         expectScreen(host(), FileMenuOpen, Rect(0, 0, 20, 8));
         expectAttributes(host(), FileMenuColours, Colours, Rect(0, 0, 20, 8));
         key(KbEsc); // closes box and bar together
       },
       [&] {
         expectScreen(host(), Closed, Rect(0, 0, 20, 2));
         EXPECT_EQ(modalTopView, nullptr);
       }});
  EXPECT_TRUE(app->commands.empty());
}

TEST_F(ApplicationTest, DisabledItemIsNeverChosenUntilEnabled) {
  run({[&] {
         key(0x2100);
         key('s'); // hot letter of the disabled Save
         key(KbDown);
         key(KbEnter); // Enter on Save
       },
       [&] {
         expectScreen(host(), {" │ Save     F2 │ "}, Rect(0, 3, 17, 4));
         expectAttributes(host(), {"nn5555555555555nn"}, {{'n', 0x70}, {'5', 0x28}},
                          Rect(0, 3, 17, 4));
         key(KbEsc);
       },
       [&] {
         key(KbF2); // its shortcut does nothing either
         View::allowCommand(SaveCmd);
       },
       [&] {
         // The idle pass broadcast the change: Save now works.
         key(KbF2);
         key(0x2100);
         key('s');
       }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{SaveCmd, SaveCmd}));
}

TEST_F(ApplicationTest, F10OpensTheBarAndArrowsMoveBetweenMenus) {
  run({[&] { key(KbF10); },
       [&] {
         // The bar is running with File highlighted, no box open.
         expectScreen(host(), Closed, Rect(0, 0, 20, 2));
         expectAttributes(host(), {"nskssssnhnnn"}, Colours, Rect(0, 0, 12, 1));
         key(KbRight);
         key(KbRight); // wraps back to File
         key(KbLeft);  // and to Window again
         key(KbDown);  // opens it
       },
       [&] {
         expectScreen(host(), {"░░░░░░ ┌─────────┐ ░░", "░░░░░░ │ Tile    │ ░░"},
                      Rect(0, 1, 21, 3));
         key(KbUp); // wraps from Tile to the last item
         key(KbEnter);
       }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{MenuCmd, CascadeCmd}));
}

TEST_F(ApplicationTest, LeftAndRightInABoxMoveToTheNeighbouringMenu) {
  run({[&] { key(0x1100); }, // Alt-W
       [&] {
         key(KbRight); // wraps to File, which opens at once
       },
       [&] {
         expectScreen(host(), FileMenuOpen, Rect(0, 0, 20, 8));
         key(KbEnd); // Exit, skipping nothing
         key(KbUp);  // the separator is skipped: Save
         key(KbHome);
         key(KbEnter); // Open
       }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{OpenCmd}));
}

TEST_F(ApplicationTest, MouseOpensTheBarAndChoosesAnItem) {
  run({[&] { click(9, 0); }, // "Window"
       [&] {
         // Released over the entry that opened it: the box stays open at its default item.
         expectScreen(host(),
                      {"░░░░░░ ┌─────────┐ ░░", "░░░░░░ │ Tile    │ ░░", "░░░░░░ │ Cascade │ ░░"},
                      Rect(0, 1, 21, 4));
         expectAttributes(host(), {"nnhnnnnskssssssnnnnn"}, Colours, Rect(0, 0, 20, 1));
         click(10, 3); // Cascade
       }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{CascadeCmd}));
}

TEST_F(ApplicationTest, DraggingAlongTheBarOpensEachMenuAndReleaseOutsideChoosesNothing) {
  run({[&] { host().mouseNow(LeftButton, 2, 0); },
       [&] {
         expectScreen(host(), {" │ Open     F3 │ "}, Rect(0, 2, 17, 3));
         host().mouseNow(LeftButton, 9, 0);
       },
       [&] {
         expectScreen(host(), {"░░░░░░ │ Tile    │ ░░"}, Rect(0, 2, 21, 3));
         host().mouseNow(LeftButton, 10, 4); // the frame line below the items
       },
       [&] { host().mouseNow(0, 10, 4); },
       [&] {
         expectScreen(host(), Closed, Rect(0, 0, 20, 2));
         EXPECT_EQ(modalTopView, nullptr);
       }});
  EXPECT_TRUE(app->commands.empty());
}

TEST_F(ApplicationTest, ClickOutsideTheMenuClosesIt) {
  run({[&] { key(0x2100); }, [&] { click(60, 12); },
       [&] {
         expectScreen(host(), Closed, Rect(0, 0, 20, 2));
         EXPECT_EQ(modalTopView, nullptr);
       }});
  EXPECT_TRUE(app->commands.empty());
}

TEST_F(ApplicationTest, ShortcutKeysWorkWhileTheMenuIsClosedAndInsideIt) {
  run({[&] { key(KbF3); },
       [&] {
         key(0x1100); // Alt-W: the Window box
         key(KbF3);   // Open's shortcut from inside another menu
       },
       [&] { expectScreen(host(), Closed, Rect(0, 0, 20, 2)); }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{OpenCmd, OpenCmd}));
}

TEST_F(ApplicationTest, AltLetterOfAnotherEntrySwitchesMenus) {
  run({[&] {
         key(0x2100); // Alt-F
         key(0x1100); // Alt-W from inside the File box
       },
       [&] {
         expectScreen(host(), {"░░░░░░ │ Tile    │ ░░"}, Rect(0, 2, 21, 3));
         key('t');
       }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{TileCmd}));
}

TEST_F(ApplicationTest, StatusLineShowsTheHelpContextOfTheHighlightedItem) {
  struct HintLine : StatusLine {
    using StatusLine::StatusLine;
    std::string hint(uint16_t context) override {
      return context == 1001 ? "Open a file" : std::string();
    }
  };
  theStatusLine->hide();
  app->removeSubview(theStatusLine);
  qv::destroy(theStatusLine);
  theStatusLine = new HintLine(
      Rect(0, 24, 80, 25),
      makeStatusRange(1000, 1999, makeStatusEntry("~F1~ Help", KbF1, HelpOneCmd, nullptr),
                      nullptr));
  app->addSubview(theStatusLine);
  run({[&] { key(0x2100); },
       [&] {
         expectScreen(host(), {" F1 Help │ Open a file    "}, Rect(0, 24, 26, 25));
         key(KbEsc);
       },
       [&] { expectScreen(host(), {"              "}, Rect(0, 24, 14, 25)); }});
}

TEST_F(ApplicationTest, HintIsCutAtTheRightEdgeAndDroppedWithoutRoom) {
  struct LongHint : StatusLine {
    using StatusLine::StatusLine;
    std::string hint(uint16_t) override { return "a long hint text"; }
  };
  struct Case {
    const char* entry;
    const char* picture;
  };
  for (const Case& c : {Case{"~F1~ Help", " F1 Help │ a long h"}, // 8 columns left for the hint
                        Case{"~F1~ Help and mo", " F1 Help and mo │ a"},     // 3 columns left
                        Case{"~F1~ Help and mor", " F1 Help and mor   "}}) { // 2: no hint
    auto* line = new LongHint(
        Rect(0, 10, 19, 11),
        makeStatusRange(0, 0xFFFF, makeStatusEntry(c.entry, 0, 200, nullptr), nullptr));
    theDesktop->addSubview(line);
    expectScreen(host(), {c.picture}, Rect(0, 11, 19, 12));
    qv::destroy(line);
  }
}

TEST_F(ApplicationTest, ViewsWiderThanALineBufferDrawOnlyWhatTheBufferHolds) {
  // Only a loaded view can be this wide; the sanitizer build catches a read past the buffer.
  auto* bar = new MenuBar(Rect(-3000, 5, 2000, 6),
                          makeMenu(makeMenuItem("~A~", "", 0, OpenCmd, 0, nullptr)));
  auto* line = new StatusLine(
      Rect(-3000, 6, 2000, 7),
      makeStatusRange(0, 0xFFFF, makeStatusEntry("~A~", 0, OpenCmd, nullptr), nullptr));
  auto* back = new Background(Rect(-3000, 0, 2000, 3), 'x');
  theDesktop->addSubview(bar);
  theDesktop->addSubview(line);
  theDesktop->addSubview(back);
  // Columns beyond the buffer's width show nothing of the bar and the line; the
  // background's pattern, the same in every column, is repeated the whole width.
  expectScreen(host(), {"░░░░"}, Rect(0, 6, 4, 7));
  expectScreen(host(), {"xxxx", "xxxx", "xxxx"}, Rect(0, 1, 4, 4));
}

// A bar whose only menu holds a sub-menu: "~M~ore" > "~L~ayout" > "~G~rid".
class NestedApplication : public TestApplication {
public:
  void createMenuBar() override {
    theMenuBar = new MenuBar(
        Rect(0, 0, 80, 1),
        makeMenu(makeSubMenu(
            "~M~ore", 0,
            makeMenu(makeMenuItem(
                "~F~irst", "", 0, OpenCmd, 0,
                makeSubMenu("~L~ayout", 0,
                            makeMenu(makeMenuItem("~G~rid", "", 0, TileCmd, 0, nullptr)),
                            nullptr))),
            nullptr)));
  }
};

TEST_F(ApplicationTest, EscInASecondLevelBoxReturnsToTheFirst) {
  start<NestedApplication>(80, 25, Colour80);
  run({[&] {
         key(0x3200); // Alt-M
         key('l');
       },
       [&] {
         // The deeper box drops down below the item that opened it.
         expectScreen(host(),
                      {" ┌───────────┐ ░░░░░░░░░░░░░░", " │ First     │ ░░░░░░░░░░░░░░",
                       " │ Layout  ► │ ░░░░░░░░░░░░░░", " └ ┌──────┐ ─┘ ░░░░░░░░░░░░░░",
                       "░░ │ Grid │ ░░░░░░░░░░░░░░░░░"},
                      Rect(0, 1, 29, 6));
         key(KbEsc);
       },
       [&] {
         expectScreen(host(), {" │ Layout  ► │ ░░░░░░░░░░░░░░", " └───────────┘ ░░░░░░░░░░░░░░"},
                      Rect(0, 3, 29, 5));
         key(KbRight); // the first box has a bar-like parent: stays, nothing to the right
         key('l');
       },
       [&] {
         key(KbLeft); // closes the deeper box only
       },
       [&] {
         expectScreen(host(), {" │ Layout  ► │ ░░░░░░░░░░░░░░", " └───────────┘ ░░░░░░░░░░░░░░"},
                      Rect(0, 3, 29, 5));
         key('l');
       },
       [&] { key(KbEnter); }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{TileCmd}));
}

} // namespace
} // namespace qv::test
