// The demo application on the headless host: every menu command opens what it
// should, context help, the Tile/Cascade enabling, tile and cascade, the command
// line, the colour change, dropped button presses and the screen fitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "DemoAppTestKit.h"
#include "FileViewer.h"
#include "Gadgets.h"
#include "HelpWindow.h"
#include "MouseDialog.h"
#include "support/FifoWatchdog.h"
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/menus/Menu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/stddialogs/ColorDialog.h>
#include <quillview/stddialogs/FileDialog.h>

namespace qv::test {
namespace {

using DemoApp80 = DemoAppTest;

// The whole application runs on a headless host, and the tests look at its screen text, its views
// and its global state. A modal dialog, menu or help window keeps control until it ends, so a test
// first sets app->atIdle: the hook runs while the modal loop waits, takes a picture or changes the
// dialog, and then ends it with Esc or finishModal(). Palettes, button swap, program name,
// resources and heap limit are globals shared by the tests, so a test that changes one puts it
// back.
TEST_F(DemoApp80, StartsWithMenuBarStatusLineClockAndHeap) {
  const std::vector<std::string> rows = screenText();
  // Searching backwards from position 0 can match only at the start of the row, so this tests the
  // row's beginning.
  EXPECT_EQ(rows[0].rfind("  \u2261  File  Windows  Options ", 0), 0u) << rows[0];
  EXPECT_NE(rows[24].find("F1 Help"), std::string::npos) << rows[24];
  ASSERT_NE(app->clock, nullptr);
  EXPECT_EQ(app->clock->bounds(), Rect(71, 0, 80, 1));
  ASSERT_NE(app->heap, nullptr);
  EXPECT_EQ(app->heap->bounds(), Rect(70, 24, 79, 25));
  // The gadgets lie in front of the bar and the line.
  EXPECT_EQ(app->indexOfSubview(app->heap), 1);
  EXPECT_LT(app->indexOfSubview(app->clock), app->indexOfSubview(theMenuBar));
}

struct MenuEntry {
  const char* name;
  uint16_t command;
  uint16_t keyCode; // 0: none asked for
};

// Gathers the commands of a menu depth first, in menu order, without separators and without the
// entries that open submenus. A null menu adds nothing, so an empty submenu needs no check by the
// caller. The pointers refer into the menu and are good only as long as it exists.
void collectItems(const Menu* menu, std::vector<const MenuItem*>& items) {
  for (const MenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
    if (p->opensSubMenu()) {
      collectItems(p->subMenu, items);
    } else if (!p->isSeparator()) {
      items.push_back(p);
    }
  }
}

TEST_F(DemoApp80, TheLoadedMenusAndStatusLineCarryEveryCommandWithItsKey) {
  ASSERT_NE(theMenuBar, nullptr);
  std::vector<const MenuItem*> items;
  collectItems(theMenuBar->menu, items);
  const MenuEntry entries[] = {
      {"~T~ile", TileCmd, 0},
      {"C~a~scade", CascadeCmd, 0},
      {"~O~pen...", OpenFileCmd, KbF3},
      {"~C~hange dir...", ChangeDirMenuCmd, 0},
      {"~A~bout", AboutCmd, 0},
      {"~P~uzzle", PuzzleCmd, 0},
      {"Ca~l~endar", CalendarCmd, 0},
      {"Ascii ~t~able", AsciiTableCmd, 0},
      {"~C~alculator", CalculatorCmd, 0},
      {"~M~ouse...", MouseOptionsCmd, 0},
      {"~C~olors...", ColorsCmd, 0},
      {"~D~OS shell", DosShellCmd, 0},
      {"~S~ave desktop", SaveDesktopCmd, 0},
      {"~R~etrieve desktop", RetrieveDesktopCmd, 0},
      {"E~x~it", QuitCmd, KbAltX},
      {"~R~esize/move", ResizeCmd, KbCtrlF5},
      {"~Z~oom", ZoomCmd, KbF5},
      {"~N~ext", NextCmd, KbF6},
      {"~C~lose", CloseCmd, KbAltF3},
  };
  for (const MenuEntry& c : entries) {
    // Name and command must agree in the same item, so a right label on a wrong command is not
    // found. Items of the menu that are missing from the table do not fail the test.
    auto found = std::find_if(items.begin(), items.end(), [&](const MenuItem* p) {
      return p->name == c.name && p->command == c.command;
    });
    // Must be fatal, because the key check below dereferences the iterator.
    ASSERT_NE(found, items.end()) << c.name;
    if (c.keyCode != 0) {
      EXPECT_EQ((*found)->keyCode, c.keyCode) << c.name;
    }
  }

  ASSERT_NE(theStatusLine, nullptr);
  const uint16_t statusKeys[][2] = {{KbF1, HelpCmd}, {KbF10, MenuCmd}, {KbF3, OpenFileCmd}};
  for (const auto& k : statusKeys) {
    bool found = false;
    // A key counts as present when any range of the status line has it with the right command.
    for (const StatusRange* r = theStatusLine->defs; r != nullptr; r = r->next) {
      for (const StatusEntry* e = r->items; e != nullptr; e = e->next) {
        found = found || (e->keyCode == k[0] && e->command == k[1]);
      }
    }
    EXPECT_TRUE(found) << "status key " << k[0];
  }
}

struct ToolCase {
  uint16_t command;
  const char* title;
  uint16_t helpContext;
};

TEST_F(DemoApp80, ToolCommandsOpenTheirWindowsInFrontWithTheirHelpContexts) {
  const ToolCase cases[] = {
      {PuzzleCmd, "Puzzle", 3},
      {CalendarCmd, "Calendar", 5},
      {AsciiTableCmd, "ASCII Chart", 6},
      {CalculatorCmd, "Calculator", 4},
  };
  // The windows stay open from one case to the next. Each new one must therefore come in front of
  // the earlier ones, and the extra puzzle at the end makes five.
  for (const ToolCase& c : cases) {
    command(c.command);
    auto* w = dynamic_cast<Window*>(theDesktop->current);
    ASSERT_NE(w, nullptr) << c.title;
    EXPECT_EQ(w->title, c.title);
    EXPECT_EQ(w->helpNumber, c.helpContext) << c.title;
    EXPECT_EQ(w->number, 0) << c.title;
    // Subviews are numbered from 1 at the front.
    EXPECT_EQ(theDesktop->indexOfSubview(w), 1) << c.title;
    EXPECT_NE(screenString().find(c.title), std::string::npos) << c.title;
  }
  // Any number of each.
  command(PuzzleCmd);
  EXPECT_EQ(desktopWindows().size(), 5u);
}

struct DialogCase {
  uint16_t command;
  const char* title;
};

TEST_F(DemoApp80, DialogCommandsRunTheirDialogsModallyAndDestroyThem) {
  const DialogCase cases[] = {
      {OpenFileCmd, "Open a File"}, {ChangeDirMenuCmd, "Change Directory"},
      {AboutCmd, "About"},          {MouseOptionsCmd, "Mouse options"},
      {ColorsCmd, "Colors"},
  };
  for (const DialogCase& c : cases) {
    // The picture is taken while the dialog is up. Afterwards neither a window on the desktop nor
    // its title on the screen may remain.
    const std::string shot = screenDuring(c.command);
    EXPECT_NE(shot.find(c.title), std::string::npos) << c.title << "\n" << shot;
    EXPECT_EQ(desktopWindows().size(), 0u) << c.title;
    EXPECT_EQ(screenString().find(c.title), std::string::npos) << c.title;
  }
  const std::string about = screenDuring(AboutCmd);
  EXPECT_NE(about.find("Quillview Demo"), std::string::npos);
}

TEST_F(DemoApp80, MouseOptionsDialogCarriesItsHelpContextAndKeepsTheSwapOnCancel) {
  mouseSwapButtons = 0;
  uint16_t seenHelp = 0;
  app->atIdle = [&] {
    // The cast is null unless the mouse dialog is the view running modally at this moment.
    if (auto* d = dynamic_cast<MouseOptionsDialog*>(modalTopView)) {
      seenHelp = d->helpNumber;
      uint16_t swapped = 1;
      // Sets the dialog's own value to swapped. Esc then has to throw it away, so the global must
      // still be 0.
      d->importData(recordBytes(swapped));
    }
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  command(MouseOptionsCmd);
  EXPECT_EQ(seenHelp, 38);
  EXPECT_EQ(mouseSwapButtons, 0);

  app->atIdle = [&] {
    if (auto* d = dynamic_cast<MouseOptionsDialog*>(modalTopView)) {
      uint16_t swapped = 1;
      d->importData(recordBytes(swapped));
      // The same change confirmed with OK is the case in which the global takes the new value.
      d->finishModal(OkCmd);
    }
    app->atIdle = nullptr;
  };
  command(MouseOptionsCmd);
  EXPECT_EQ(mouseSwapButtons, 1);
  mouseSwapButtons = 0;
}

TEST_F(DemoApp80, HelpForTheFocusedPuzzleShowsThePuzzleTopicOnceAndNeverNested) {
  command(PuzzleCmd);
  int step = 0;
  int helpWindows = 0;
  std::string shot;
  // The hook counts idle passes. The first takes the picture and sends the second F1; the count
  // waits until the fourth, so that a nested help window would have had time to open.
  app->atIdle = [&] {
    if (step == 0) {
      shot = screenString();
      host().pressKey(KbF1); // a second F1 inside help does nothing
    } else if (step == 3) {
      app->forEachSubview([&](View* p) { helpWindows += dynamic_cast<HelpWindow*>(p) != nullptr; });
      host().pressKey(KbEsc);
      app->atIdle = nullptr;
    }
    ++step;
  };
  host().pressKey(KbF1);
  Event e;
  // The fetch itself turns F1 into help and runs the help window, so it returns only after Esc has
  // closed that.
  app->fetchEvent(e);
  EXPECT_EQ(e.what, NoEvent) << "the help command is consumed";
  EXPECT_NE(shot.find("The puzzle is a board of fifteen"), std::string::npos) << shot;
  EXPECT_EQ(helpWindows, 1);
  EXPECT_FALSE(helpInUse);
  EXPECT_EQ(screenString().find("The puzzle is a board"), std::string::npos);
}

TEST_F(DemoApp80, MissingHelpFileSaysSoAndLeavesTheCommand) {
  // The name decides where help looks for its file, so a program name in an empty folder leaves
  // nothing to find.
  exeFileName = folder_.string() + "/qvdemo"; // no help file beside it, none here
  std::string shot;
  app->atIdle = [&] {
    shot = screenString();
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  host().pressKey(KbF1);
  Event e;
  app->fetchEvent(e);
  EXPECT_NE(shot.find("Could not open help file."), std::string::npos) << shot;
  // Help that could not be shown leaves its command in the event for others to handle, unlike the
  // successful case, which returns NoEvent.
  EXPECT_EQ(e.what, CommandEvent);
  EXPECT_EQ(e.message.command, HelpCmd);
  exeFileName = BuiltProgram;
}

TEST_F(DemoApp80, AHelpFileThatIsAFifoSaysItCouldNotBeOpened) {
  test::FifoWatchdog fifo("DEMOHELP.HLP"); // in the current folder, where help looks first
  std::string shot;
  app->atIdle = [&] {
    shot = screenString();
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  host().pressKey(KbF1);
  Event e;
  app->fetchEvent(e);
  EXPECT_NE(shot.find("Could not open help file."), std::string::npos) << shot;
  // Opening a FIFO to read normally blocks until a writer appears. The watchdog tells whether it
  // had to end such a wait.
  EXPECT_FALSE(fifo.releasedAWait()) << "F1 waited for a writer";
  EXPECT_EQ(e.what, CommandEvent);
}

TEST_F(DemoApp80, F6BringsTheBackmostWindowToTheFrontAsTheHelpSays) {
  const std::string path = writeFile("f6.txt", "text\n");
  command(PuzzleCmd);
  app->viewFile(path);
  command(CalendarCmd);
  app->onIdle();                               // the menu bar learns that Next is enabled now
  std::vector<View*> order = desktopWindows(); // front to back
  ASSERT_EQ(order.size(), 3u);
  // Four presses on three windows go once round and one further, so the order has to repeat.
  for (int press = 0; press < 4; ++press) {
    host().pressKey(KbF6);
    runUntil([&] { return desktopWindows().front() == order.back(); });
    // Rotating the reversed range by one moves the last element to the front: calendar, viewer,
    // puzzle becomes puzzle, calendar, viewer, just as the key does to the windows.
    std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
    EXPECT_EQ(desktopWindows(), order) << "press " << press;
    EXPECT_EQ(theDesktop->current, order.front());
  }
}

// Every function key the help text names is a key of the demo's menu bar or
// status line: the help must not promise a key the demo does not have.
TEST_F(DemoApp80, EveryFunctionKeyTheHelpNamesIsOneTheDemoHas) {
  std::vector<uint16_t> keys;
  // A std::function, because the lambda has to call itself by name for the submenus.
  std::function<void(const Menu*)> walk = [&](const Menu* m) {
    for (const MenuItem* i = m != nullptr ? m->items : nullptr; i != nullptr; i = i->next) {
      // Items without a key add a 0, which matches nothing: the lowest code computed below is
      // 0x3B00.
      keys.push_back(i->keyCode);
      if (i->command == 0) {
        walk(i->subMenu);
      }
    }
  };
  walk(theMenuBar->menu);
  for (const StatusRange* r = theStatusLine->defs; r != nullptr; r = r->next) {
    for (const StatusEntry* e = r->items; e != nullptr; e = e->next) {
      keys.push_back(e->keyCode);
    }
  }
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/demo/help/demohelp.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Group 1 is the optional shift name and group 2 the number. The word boundaries keep an F
  // inside a longer word from matching.
  const std::regex named(R"(\b(?:(Shift|Ctrl|Alt)-)?F([0-9]+)\b)");
  int seen = 0;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), named); m != std::sregex_iterator();
       ++m, ++seen) {
    const int n = std::stoi((*m)[2]);
    // The steps of 0x100 below hold for F1 to F10; a higher number would give the code of some
    // other key.
    ASSERT_TRUE(n >= 1 && n <= 10) << m->str();
    const std::string shift = (*m)[1];
    const uint16_t first = shift.empty()      ? 0x3B00
                           : shift == "Shift" ? 0x5400
                           : shift == "Ctrl"  ? 0x5E00
                                              : 0x6800;
    // Function keys of one shift state follow each other at steps of 0x100: F6 is 0x3B00 + 0x500 =
    // 0x4000, and Ctrl-F5 is 0x5E00 + 0x400 = 0x6200.
    const auto code = static_cast<uint16_t>(first + (n - 1) * 0x100);
    EXPECT_NE(std::find(keys.begin(), keys.end(), code), keys.end()) << m->str();
  }
  // Guards against an unreadable or empty help text, for which the loop would check nothing and
  // pass.
  EXPECT_GT(seen, 10);
}

TEST_F(DemoApp80, OnlyLeftButtonAlonePressesGetThrough) {
  const struct {
    uint8_t buttons;
    bool passes;
  } cases[] = {{LeftButton, true}, {RightButton, false}, {LeftButton | RightButton, false}};
  for (const auto& c : cases) {
    // Press and release are given times after the current tick, one apart, so that the rounds
    // follow each other in time.
    const auto at = static_cast<uint16_t>(host().tickTime() + 1);
    host().mouseTo(at, c.buttons, 40, 12);
    host().mouseTo(static_cast<uint16_t>(at + 1), 0, 40, 12);
    bool sawPress = false;
    // The events are fetched but not passed on, since the question is what fetchEvent() lets out.
    // Both buttons together must be dropped although the left one is among them.
    for (int i = 0; i < 10; ++i) {
      Event e;
      app->fetchEvent(e);
      sawPress |= e.what == MousePress;
    }
    EXPECT_EQ(sawPress, c.passes) << int(c.buttons);
  }
}

TEST_F(DemoApp80, TileAndCascadeAreEnabledOnlyWhileATileableWindowIsOpen) {
  // The two commands are switched during the idle pass, so one has to run before each check;
  // opening a window alone would leave the old state.
  app->onIdle();
  EXPECT_FALSE(View::isCommandEnabled(TileCmd));
  EXPECT_FALSE(View::isCommandEnabled(CascadeCmd));
  command(PuzzleCmd); // not tileable
  app->onIdle();
  EXPECT_FALSE(View::isCommandEnabled(TileCmd));
  app->viewFile(writeFile("a.txt", "alpha\n"));
  app->onIdle();
  EXPECT_TRUE(View::isCommandEnabled(TileCmd));
  EXPECT_TRUE(View::isCommandEnabled(CascadeCmd));
}

TEST_F(DemoApp80, TileAndCascadeArrangeFourViewers) {
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) {
    app->viewFile(writeFile(name, std::string("file ") + name + "\n"));
  }
  // The list runs from front to back, so the viewer opened last is windows[0], and windows[3 - k]
  // is the k-th from the back.
  std::vector<View*> windows = desktopWindows();
  ASSERT_EQ(windows.size(), 4u);
  command(TileCmd);
  const Rect area = theDesktop->extent();
  // Tile numbers count from the backmost window.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(windows[3 - k]->bounds(), tileRect(area, 4, k)) << k;
  }
  // Four windows make two columns and two rows. The desktop is 80 by 23, and half of 23 rounds
  // down to 11, so the lower tiles get the twelfth row.
  EXPECT_EQ(windows[0]->bounds(), Rect(40, 11, 80, 23));

  command(CascadeCmd);
  for (int k = 0; k < 4; ++k) {
    // Each window starts one cell further right and down than the one behind it, while the lower
    // right corner stays at the desktop's corner.
    EXPECT_EQ(windows[3 - k]->bounds(), Rect(k, k, 80, 23)) << k;
  }
}

TEST_F(DemoApp80, CommandLineOpensViewersInOrderAndADialogForAFolder) {
  writeFile("one.txt", "first file\n");
  std::filesystem::create_directories(folder_ / "sub");
  writeFile("sub/two.txt", "second file\n");
  std::string shot;
  // The hook has to be in place before the call, because the folder argument opens a modal dialog
  // inside it.
  app->atIdle = [&] {
    shot = screenString();
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  app->openCommandLine({"one.txt", "sub/two.txt", "sub/"});
  std::vector<View*> windows = desktopWindows();
  ASSERT_EQ(windows.size(), 2u);
  // Each file opens in front of the one before, so the first argument is the window at the back.
  // The viewers hold full paths although the arguments were relative.
  EXPECT_EQ(viewedFile(windows[1]), (folder_ / "one.txt").string());
  EXPECT_EQ(viewedFile(windows[0]), (folder_ / "sub/two.txt").string());
  EXPECT_EQ(windows[0]->helpNumber, 2);
  EXPECT_NE(shot.find("Open a File"), std::string::npos);
  EXPECT_NE(shot.find("two.txt"), std::string::npos) << "the dialog lists the folder\n" << shot;
}

TEST_F(DemoApp80, AFolderNamedWithoutItsSeparatorOpensTheFileDialogOnIt) {
  std::filesystem::create_directories(folder_ / "sub");
  writeFile("sub/inside.txt", "text\n");
  std::string shot;
  app->atIdle = [&] {
    shot = screenString();
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  app->openCommandLine({"sub"});
  EXPECT_EQ(desktopWindows().size(), 0u);
  EXPECT_NE(shot.find("Open a File"), std::string::npos) << shot;
  EXPECT_NE(shot.find("inside.txt"), std::string::npos) << "the dialog lists the folder\n" << shot;
}

TEST_F(DemoApp80, HelpInsideADialogShowsTheDialogsTopic) {
  int step = 0;
  std::string shot;
  // On the first pass the dialog is the modal view and gets F1. A later pass that finds a help
  // window on top takes the picture; the two Esc keys then close help first and the dialog beneath
  // it second.
  app->atIdle = [&] {
    if (step == 0) {
      host().pressKey(KbF1);
    } else if (dynamic_cast<HelpWindow*>(modalTopView) != nullptr) {
      shot = screenString();
      host().pressKey(KbEsc); // help
      host().pressKey(KbEsc); // the dialog
      app->atIdle = nullptr;
    }
    ++step;
  };
  command(MouseOptionsCmd);
  EXPECT_NE(shot.find("The mouse options dialog sets how"), std::string::npos) << shot;
  EXPECT_FALSE(helpInUse);
}

TEST_F(DemoApp80, HelpInsideAMenuShowsTheItemsTopic) {
  int step = 0;
  std::string shot;
  app->atIdle = [&] {
    if (step == 0) {
      host().pressKey(KbF1); // on the Options menu's first item, Mouse...
    } else if (dynamic_cast<HelpWindow*>(modalTopView) != nullptr) {
      shot = screenString();
      host().pressKey(KbEsc); // help
      host().pressKey(KbEsc); // the menu
      app->atIdle = nullptr;
    }
    ++step;
  };
  host().pressKey(0x1800); // Alt-O
  // The menu runs inside the event handling, so the loop can stop once the hook has cleared
  // itself, which it does after seeing the help window.
  runUntil([&] { return app->atIdle == nullptr; });
  EXPECT_NE(shot.find("Mouse shows the"), std::string::npos) << shot;
  EXPECT_FALSE(helpInUse);
}

TEST_F(DemoApp80, AMissingFileOnTheCommandLineOpensNothing) {
  std::string shot;
  app->atIdle = [&] {
    shot = modalText();
    app->atIdle = nullptr;
    host().pressKey(KbEsc);
  };
  app->openCommandLine({"absent.txt"});
  EXPECT_EQ(desktopWindows().size(), 0u);
  // The message gives the path it tried followed by a full stop, so a bare name without its folder
  // would not match.
  EXPECT_NE(shot.find("/absent.txt."), std::string::npos) << shot;
}

TEST_F(DemoApp80, ColoursChosenWithOkRepaintTheWholeScreen) {
  // A copy of the whole table, because the dialog's OK writes to the global one that the other
  // tests draw with.
  const AppPaletteTable before = appPalettes[appPaletteIndex];
  const Cell backgroundCell = host().cell(5, 5);
  app->atIdle = [&] {
    if (auto* d = dynamic_cast<ColorDialog*>(modalTopView)) {
      // The dialog's palette counts its entries from 1 and the application's table from 0, so
      // pal[1] arrives as element 0.
      d->pal[1] = 0x4E; // the desktop background entry
      d->finishModal(OkCmd);
    }
    app->atIdle = nullptr;
  };
  command(ColorsCmd);
  EXPECT_EQ(appPalettes[appPaletteIndex][0], 0x4E);
  // Cell (5, 5) is bare desktop. Its character has to stay and just the attribute change.
  EXPECT_EQ(host().cell(5, 5), withAttribute(backgroundCell, 0x4E));
  appPalettes[appPaletteIndex] = before;
}

TEST_F(DemoApp80, TheDesktopColourItemRecoloursTheDesktop) {
  const AppPaletteTable before = appPalettes[appPaletteIndex];
  const Cell backgroundCell = host().cell(5, 5);
  app->atIdle = [&] {
    if (auto* d = dynamic_cast<ColorDialog*>(modalTopView)) {
      // The dialog opens on the first group, "Desktop", and its only item; the user's
      // choice goes into the palette byte the sample is attached to.
      ASSERT_NE(d->display, nullptr);
      ASSERT_NE(d->display->color, nullptr);
      *d->display->color = 0x4E;
      d->finishModal(OkCmd);
    }
    app->atIdle = nullptr;
  };
  command(ColorsCmd);
  EXPECT_EQ(host().cell(5, 5), withAttribute(backgroundCell, 0x4E));
  appPalettes[appPaletteIndex] = before;
}

TEST_F(DemoApp80, ColoursChosenWithOkRepaintTheInsideOfBufferedWindows) {
  const AppPaletteTable before = appPalettes[appPaletteIndex];
  command(PuzzleCmd); // a group: its picture is kept in a cache buffer
  ASSERT_NE(theDesktop->current->options & Buffered, 0);
  const Point corner{1, 2}; // the window's frame, on the screen
  const Point inside{3, 3}; // a tile of its board
  // If the frame had this colour already, the checks after the change would prove nothing.
  ASSERT_NE(cellAttribute(host().cell(corner.x, corner.y)), 0x2A);
  app->atIdle = [&] {
    if (auto* d = dynamic_cast<ColorDialog*>(modalTopView)) {
      // Sets each entry of the table, from index 1 of the dialog's palette, so it does not matter
      // which ones the frame and the tiles use.
      std::fill(d->pal.begin() + 1, d->pal.begin() + 1 + before.size(), uint8_t{0x2A});
      d->finishModal(OkCmd);
    }
    app->atIdle = nullptr;
  };
  command(ColorsCmd);
  // A window repainted from its old buffer would still show the former colours, so both checks
  // need the cache to be drawn again.
  EXPECT_EQ(cellAttribute(host().cell(corner.x, corner.y)), 0x2A);
  EXPECT_EQ(cellAttribute(host().cell(inside.x, inside.y)), 0x2A);
  appPalettes[appPaletteIndex] = before;
}

TEST_F(DemoApp80, ResourcesAreFoundOnTheExecutableOrBesideIt) {
  std::string message;
  // With no program file and no resource file beside it the call fails, and the message must say
  // something.
  EXPECT_FALSE(openDemoResources(folder_.string() + "/missing", message));
  EXPECT_FALSE(message.empty());
  const std::string bare = writeFile("bare", "no resources in here");
  EXPECT_FALSE(openDemoResources(bare, message));
  EXPECT_NE(message.find("QVRDEMO.REZ"), std::string::npos) << message;
  {
    // A FIFO of that name is no resource file: the same message, and no wait.
    test::FifoWatchdog fifo((folder_ / "QVRDEMO.REZ").string());
    // Emptied so that the text checked next cannot be left over from the previous failure.
    message.clear();
    EXPECT_FALSE(openDemoResources(bare, message));
    EXPECT_NE(message.find("QVRDEMO.REZ"), std::string::npos) << message;
    EXPECT_FALSE(fifo.releasedAWait());
  }
  // The FIFO's block has ended by now, as the name has to be free: copy_file reports an error when
  // the target exists.
  std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/rezgen/QVRDEMO.REZ",
                             folder_ / "QVRDEMO.REZ");
  ASSERT_TRUE(openDemoResources(bare, message)) << message;
  EXPECT_EQ(demoResources->count(), 6);
  // The open resources are a global, so the built program's own are opened again for the tests
  // that follow.
  ASSERT_TRUE(openDemoResources(BuiltProgram, message));
}

class DemoAppWide : public DemoAppTest {
protected:
  DemoAppWide() : DemoAppTest(132, 43) {}
};

TEST_F(DemoAppWide, MenuBarStatusLineAndGadgetsFitTheScreenAndFollowAResize) {
  EXPECT_EQ(theMenuBar->bounds(), Rect(0, 0, 132, 1));
  EXPECT_EQ(theStatusLine->bounds(), Rect(0, 42, 132, 43));
  // The clock is nine columns wide and ends at the right edge: 132 - 9 = 123. The heap display has
  // the same width but ends one column earlier, hence 122 to 131.
  EXPECT_EQ(app->clock->bounds(), Rect(123, 0, 132, 1));
  EXPECT_EQ(app->heap->bounds(), Rect(122, 42, 131, 43));
  EXPECT_NE(screenText()[42].find("F1 Help"), std::string::npos);

  host().setSize(100, 30);
  // Resizing the host does not change the views by itself. This call makes the application take
  // the new size over and lay out the bar, the line and the gadgets again.
  ASSERT_TRUE(app->takeScreenSize());
  EXPECT_EQ(theMenuBar->bounds(), Rect(0, 0, 100, 1));
  EXPECT_EQ(theStatusLine->bounds(), Rect(0, 29, 100, 30));
  EXPECT_EQ(app->clock->bounds(), Rect(91, 0, 100, 1));
  EXPECT_EQ(app->heap->bounds(), Rect(90, 29, 99, 30));
  EXPECT_NE(screenText()[29].find("F1 Help"), std::string::npos);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The heap's end pulled down to its top, so that the reserve is gone; put back on
// leaving. The cache area lies at the heap's end, so it is emptied around each move.
class LowMemory {
public:
  // The old limit is saved before anything changes. The memory system is stopped while the limit
  // moves and started again with the new one in force.
  LowMemory() : saved_(heapBudget) {
    stopMemory();
    heapBudget = heapModel().heapTop();
    startMemory();
  }
  // Runs on an early return as well, so a failed assertion in the scope does not leave later tests
  // without memory.
  ~LowMemory() {
    stopMemory();
    heapBudget = saved_;
    startMemory();
  }
  // A copy would restore the limit a second time, possibly after someone else had changed it.
  LowMemory(const LowMemory&) = delete;
  LowMemory& operator=(const LowMemory&) = delete;

private:
  size_t saved_;
};

TEST_F(DemoApp80, LowMemoryRefusesNewWindowsWithItsMessage) {
  std::string shot;
  {
    LowMemory low;
    // Makes sure that the shortage is real, since otherwise the puzzle would simply open.
    ASSERT_TRUE(lowMemory());
    // The command is run while the limit is down, and the results are checked after the block,
    // when the limit is back.
    shot = screenDuring(PuzzleCmd);
  }
  EXPECT_NE(shot.find("Not enough memory available to"), std::string::npos) << shot;
  EXPECT_EQ(desktopWindows().size(), 0u);
}

} // namespace
} // namespace qv::test
