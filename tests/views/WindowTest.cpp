// Windows and frames on the headless screen: the frame's looks, dragging and
// resizing by mouse and keyboard, zoom, close and selection by number.
#include <gtest/gtest.h>

#include "WindowTestKit.h"
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

// The fixture's root gives colour index i attribute i, so 8, 9 and 10 are the palette entries the
// frame itself picked: passive frame, active frame and icons. '.' is the colour of the desktop's
// background.
const AttributeLegend frameLegend = {{'p', 8}, {'f', 9}, {'i', 10}, {'.', 1}, {'s', 0x70}};

class WindowLook : public WindowTest {
protected:
  // 0x70 (112) lies outside the 1 to 63 that the identity palette can give, so a shadowed cell
  // can't pass for one drawn with a palette entry.
  WindowLook() { shadowAttr = 0x70; }
};

TEST_F(WindowLook, ActiveWindowShowsDoubleFrameIconsNumberAndShadow) {
  addWindow(Rect(2, 1, 26, 8), "Title", 3);
  // Screen rows are desk rows plus 1, so the window covers (2, 2, 26, 9). The area is two columns
  // wider and one row taller to take in the shadow.
  const Rect area(2, 2, 28, 10);
  expectScreen(host(),
               {
                   "╔═[■]═══ Title ══3═[↑]═╗..",
                   "║                      ║..",
                   "║                      ║..",
                   "║                      ║..",
                   "║                      ║..",
                   "║                      ║..",
                   "╚═════════════════════─┘..",
                   "..........................",
               },
               area);
  // Only the middle cell of each icon has the icon colour, its brackets keep the frame's. The last
  // two cells of the bottom row, the resize corner, have it too. The shadow starts one row down
  // and two columns in.
  expectAttributes(host(),
                   {
                       "fffiffffffffffffffffifff..",
                       "f??????????????????????fss",
                       "f??????????????????????fss",
                       "f??????????????????????fss",
                       "f??????????????????????fss",
                       "f??????????????????????fss",
                       "ffffffffffffffffffffffiiss",
                       "..ssssssssssssssssssssssss",
                   },
                   frameLegend, area);
}

// Adding the second window takes the active state from the first, which keeps its title and number
// but loses its icons, resize corner and double lines. The second has number 0, so no digit
// appears in its top row.
TEST_F(WindowLook, WindowBehindAnotherShowsSingleFrameWithoutIcons) {
  addWindow(Rect(2, 1, 26, 8), "Title", 3);
  addWindow(Rect(40, 1, 60, 8), "Two", 0);
  const Rect first(2, 2, 26, 9);
  expectScreen(host(),
               {
                   "┌─────── Title ──3─────┐",
                   "│                      │",
                   "│                      │",
                   "│                      │",
                   "│                      │",
                   "│                      │",
                   "└──────────────────────┘",
               },
               first);
  expectAttributes(host(), {"pppppppppppppppppppppppp", "p??????????????????????p"}, frameLegend,
                   Rect(2, 2, 26, 4));
  expectScreen(host(), {"╔═[■]══ Two ═══[↑]═╗"}, Rect(40, 2, 60, 3));
}

TEST_F(WindowLook, WhileDraggedTheFrameIsSingleInTheIconColour) {
  Window* w = addWindow(Rect(2, 1, 26, 8), "Title", 3);
  // Setting the state by hand shows the dragging look without running a mouse loop. The icons
  // stay, the bottom right corner becomes a plain one, and clearing the state must bring the
  // active look back.
  w->changeState(Dragging, true);
  expectScreen(host(), {"┌─[■]─── Title ──3─[↑]─┐"}, Rect(2, 2, 26, 3));
  expectAttributes(host(), {"iiiiiiiiiiiiiiiiiiiiiiii"}, frameLegend, Rect(2, 2, 26, 3));
  expectScreen(host(), {"└──────────────────────┘"}, Rect(2, 8, 26, 9));
  w->changeState(Dragging, false);
  expectScreen(host(), {"╔═[■]═══ Title ══3═[↑]═╗"}, Rect(2, 2, 26, 3));
}

TEST_F(WindowLook, TopRowPlacesNumberAndCutsLongTitles) {
  struct Case {
    const char* name;
    uint8_t flags;
    int16_t number;
    const char* title;
    const char* top;
  };
  // The window is 25 columns wide. With a zoom icon the number stands in column 18 (25 - 7),
  // without one in column 22 (25 - 3). The icons leave 25 - 10 = 15 columns for a title, so A to O
  // fill columns 5 to 19 and cover the number.
  const Case cases[] = {
      {"number left of the zoom icon", AllWindowFlags, 3, "Ab", "╔═[■]═════ Ab ════3═[↑]═╗"},
      {"without zoom the number moves right", CanClose | CanMove, 3, "Ab",
       "╔═[■]═════ Ab ════════3═╗"},
      {"number 10 is not shown", AllWindowFlags, 10, "Ab", "╔═[■]═════ Ab ══════[↑]═╗"},
      {"no title, no gap", AllWindowFlags, 0, "", "╔═[■]═══════════════[↑]═╗"},
      {"a long title is cut and covers the number", AllWindowFlags, 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       "╔═[■]ABCDEFGHIJKLMNO[↑]═╗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* w = addWindow(Rect(2, 1, 27, 8), c.title, c.number);
    w->flags = c.flags;
    // The window is already on screen with its default flags, so the frame has to be redrawn
    // before the new ones show.
    w->frame->refresh();
    expectScreen(host(), {c.top}, Rect(2, 2, 27, 3));
    // The next case puts its window on the same spot, so this one has to go first.
    qv::destroy(w);
  }
}

// A view marked Framed that spans the inner width on rows 2 and 3.
View* addFramedBand(Window* w) {
  auto* band = new FillView(Rect(1, 2, w->size.x - 1, 4), 'x');
  band->options |= Framed;
  w->addSubview(band);
  return band;
}

TEST_F(WindowLook, FramedSubviewJoinsTheFrameAboveAndBelow) {
  auto* w = new Window(Rect(2, 1, 22, 8), "", 0);
  // The band is in place before the window reaches the desktop, so the first drawing already has
  // the joined lines. They fall on rows 1 and 4, just outside the band's rows 2 and 3.
  addFramedBand(w);
  desk->addSubview(w);
  expectScreen(host(),
               {
                   "╔═[■]══════════[↑]═╗",
                   "╟──────────────────╢",
                   "║xxxxxxxxxxxxxxxxxx║",
                   "║xxxxxxxxxxxxxxxxxx║",
                   "╟──────────────────╢",
                   "║                  ║",
                   "╚═════════════════─┘",
               },
               Rect(2, 2, 22, 9));
  // A second window makes the first one passive, and the joints must change with the sides: ╟ and
  // ╢ become ├ and ┤.
  addWindow(Rect(40, 1, 60, 8), "", 0);
  expectScreen(host(), {"├──────────────────┤", "│xxxxxxxxxxxxxxxxxx│"}, Rect(2, 3, 22, 5));
}

TEST_F(WindowTest, DraggingTheTitleMovesTheWindow) {
  Window* w = addWindow(Rect(2, 1, 26, 8), "Title", 1);
  // The press is on the window's top row (desk row 1, screen row 2). The pointer travels 10
  // columns and 5 rows in two steps, which takes the origin from (2, 1) to (12, 6).
  host().mouseTo(1, LeftButton, 12, 2);
  host().mouseTo(2, LeftButton, 17, 4);
  host().mouseTo(3, LeftButton, 22, 7);
  host().mouseTo(4, 0, 22, 7);
  // One dispatch is enough: the press starts a drag that takes the remaining mouse events itself
  // and ends with the release.
  dispatchNext();
  EXPECT_EQ(w->bounds(), Rect(12, 6, 36, 13));
  EXPECT_EQ(w->state & Dragging, 0);
  expectScreen(host(), {"..........", "..........", ".........."}, Rect(2, 2, 12, 5));
  expectScreen(host(), {"╔═[■]═══ Title ══1═[↑]═╗"}, Rect(12, 7, 36, 8));
}

TEST_F(WindowTest, DragKeepsTheTopRowInsideTheDesktop) {
  Window* w = addWindow(Rect(10, 5, 34, 12), "", 0);
  // The pointer goes up 6 rows from a window at row 5, which would give row -1 and is held at 0.
  // It then goes 18 columns left, and 10 - 18 = -8 is allowed.
  host().mouseTo(1, LeftButton, 20, 6);
  host().mouseTo(2, LeftButton, 20, 0);
  host().mouseTo(3, LeftButton, 2, 0);
  host().mouseTo(4, 0, 2, 0);
  dispatchNext();
  // KeepTopIn stops the top edge at the desktop's first row; sideways the
  // window may leave all but its last column.
  EXPECT_EQ(w->origin, Point(-8, 0));
  host().mouseTo(5, LeftButton, 5, 1);
  // 65 columns to the left would put the origin at -73. The window is 24 wide, so it stops at -23
  // with one column still on the desktop.
  host().mouseTo(6, LeftButton, -60, 1);
  host().mouseTo(7, 0, -60, 1);
  dispatchNext();
  EXPECT_EQ(w->origin, Point(-23, 0));
}

TEST_F(WindowTest, DraggingTheCornerResizesDownToTheMinimumSize) {
  Window* w = addWindow(Rect(2, 1, 32, 11), "", 0);
  host().mouseTo(1, LeftButton, 31, 11); // bottom-right cell: screen row = desk row + 1
  host().mouseTo(2, LeftButton, 35, 14);
  host().mouseTo(3, 0, 35, 14);
  dispatchNext();
  EXPECT_EQ(w->bounds(), Rect(2, 1, 36, 14));
  // The corner is now at column 35, screen row 14. Following the pointer to (3, 3) would leave a
  // window 2 by 2, so the size stops at the minimum of 16 by 6.
  host().mouseTo(4, LeftButton, 35, 14);
  host().mouseTo(5, LeftButton, 3, 3);
  host().mouseTo(6, 0, 3, 3);
  dispatchNext();
  EXPECT_EQ(w->bounds(), Rect(2, 1, 18, 7));
  expectScreen(host(), {"║              ║", "╚═════════════─┘"}, Rect(2, 6, 18, 8));
}

TEST_F(WindowTest, ZoomFillsTheDesktopAndUnzoomRestores) {
  Window* w = addWindow(Rect(2, 1, 26, 8), "", 0);
  host().mouseTo(1, LeftButton, 22, 2); // the zoom icon
  host().mouseTo(2, 0, 22, 2);
  // The click only posts ZoomCmd with the window as its infoPtr. The bounds change when the next
  // dispatch delivers that command.
  dispatchNext();
  ASSERT_EQ(root->pending.what, CommandEvent);
  EXPECT_EQ(root->pending.message.command, ZoomCmd);
  EXPECT_EQ(root->pending.message.infoPtr, w);
  dispatchNext();
  EXPECT_EQ(w->bounds(), desk->extent());
  expectScreen(host(), {"[↕]═╗"}, Rect(75, 1, 80, 2));
  // Sent without an infoPtr, the command reaches the active window. The same command undoes the
  // zoom.
  sendCommand(ZoomCmd);
  EXPECT_EQ(w->bounds(), Rect(2, 1, 26, 8));
  expectScreen(host(), {"[↑]═╗"}, Rect(21, 2, 26, 3));
}

TEST_F(WindowTest, DoubleClickAnywhereOnTheTopRowZooms) {
  Window* w = addWindow(Rect(2, 1, 26, 8), "", 0);
  host().mouseTo(1, LeftButton, 10, 2);
  host().mouseTo(2, 0, 10, 2);
  host().mouseTo(3, LeftButton, 10, 2);
  host().mouseTo(4, 0, 10, 2);
  dispatchNext(); // first click: a drag that goes nowhere
  dispatchNext(); // the double click posts the zoom
  dispatchNext();
  EXPECT_EQ(w->bounds(), desk->extent());
}

TEST_F(WindowTest, ZoomAndCloseAddressedToAnotherWindowAreIgnored) {
  Window* a = addWindow(Rect(2, 1, 26, 8), "", 1);
  Window* b = addWindow(Rect(30, 1, 56, 8), "", 2);
  // b is the active window, so the command reaches it, and the infoPtr naming a must make b leave
  // it alone.
  sendCommand(ZoomCmd, a);
  EXPECT_EQ(b->bounds(), Rect(30, 1, 56, 8));
  sendCommand(CloseCmd, a);
  // Index 1 is the frontmost subview: b is still on the desktop and still in front.
  EXPECT_EQ(desk->indexOfSubview(b), 1);
}

// Refuses to close until `agree` is set and consents to any other command, so one window can show
// both a refused and an accepted close.
class RefusingWindow : public Window {
public:
  using Window::Window;
  bool validate(uint16_t command) override { return command != CloseCmd || agree; }
  bool agree = false;
};

TEST_F(WindowTest, CloseAsksValidateAndTheLastCloseDisablesTheWindowCommands) {
  auto* w = new RefusingWindow(Rect(2, 1, 26, 8), "", 0);
  desk->addSubview(w);
  // These commands are enabled because a window is selected. The same list is checked again once
  // the last window has gone.
  for (uint16_t c : {CloseCmd, ZoomCmd, ResizeCmd, NextCmd, PrevCmd}) {
    EXPECT_TRUE(View::isCommandEnabled(c)) << c;
  }
  host().mouseTo(1, LeftButton, 5, 2); // the close icon
  host().mouseTo(2, 0, 5, 2);
  dispatchNext();
  dispatchNext(); // the posted CloseCmd
  // The refused close leaves the window with its owner.
  EXPECT_EQ(w->owner, desk);
  // From the accepted close on, the test looks only at the desktop and the commands, as w is no
  // longer a subview.
  w->agree = true;
  sendCommand(CloseCmd);
  EXPECT_EQ(desk->indexOfSubview(desk->firstSubview()), 1);
  EXPECT_EQ(desk->subviewCount(), 1); // only the background is left
  for (uint16_t c : {CloseCmd, ZoomCmd, ResizeCmd, NextCmd, PrevCmd}) {
    EXPECT_FALSE(View::isCommandEnabled(c)) << c;
  }
  expectScreen(host(), {"........"}, Rect(2, 2, 10, 3));
}

TEST_F(WindowTest, ClickOnTheCloseIconOfAnInactiveWindowOnlySelectsIt) {
  Window* a = addWindow(Rect(2, 1, 26, 8), "", 1);
  Window* b = addWindow(Rect(30, 1, 56, 8), "", 2);
  // Column 5 on screen row 2 is where a's close icon would be if a were active. The click is used
  // up by selecting a, so no CloseCmd is pending afterwards.
  host().mouseTo(1, LeftButton, 5, 2);
  host().mouseTo(2, 0, 5, 2);
  dispatchNext();
  EXPECT_EQ(root->pending.what, NoEvent);
  EXPECT_EQ(desk->current, a);
  EXPECT_EQ(desk->firstSubview(), a);
  EXPECT_EQ(b->state & Active, 0);
}

TEST_F(WindowTest, CloseOnAModalWindowPostsCancel) {
  Window* w = addWindow(Rect(2, 1, 26, 8), "", 0);
  // The bit is set by hand, with no modal loop running, to show that closing turns into a posted
  // CancelCmd and leaves the window in place. It is cleared by hand again before the fixture is
  // torn down.
  w->state |= Modal;
  sendCommand(CloseCmd);
  EXPECT_EQ(w->owner, desk);
  EXPECT_EQ(root->pending.what, CommandEvent);
  EXPECT_EQ(root->pending.message.command, CancelCmd);
  w->state &= static_cast<uint16_t>(~Modal);
}

TEST_F(WindowTest, KeyboardResizeModeMovesResizesAndEscRestores) {
  Window* w = addWindow(Rect(2, 1, 26, 8), "", 0);
  // The keys are queued first because the resize mode reads them inside sendCommand, which returns
  // only after Enter or Esc.
  host().pressKey(KbRight);
  host().pressKey(KbDown);
  host().pressKey(KbEnter);
  sendCommand(ResizeCmd);
  EXPECT_EQ(w->bounds(), Rect(3, 2, 27, 9));
  EXPECT_EQ(w->state & Dragging, 0);
  // The headless keyboard's shift state is that of the last key queued.
  host().pressKey(KbRight, RightShiftDown);
  host().pressKey(KbDown, RightShiftDown);
  // Enter carries Shift too: were the last key queued without it, the arrows before it would be
  // read as unshifted and would move the window instead of resizing it.
  host().pressKey(KbEnter, RightShiftDown);
  sendCommand(ResizeCmd);
  EXPECT_EQ(w->bounds(), Rect(3, 2, 28, 10));
  // Ctrl+Right changes the bounds, and Esc must put back those from before the command.
  host().pressKey(KbCtrlRight);
  host().pressKey(KbEsc);
  sendCommand(ResizeCmd);
  EXPECT_EQ(w->bounds(), Rect(3, 2, 28, 10));
  w->flags = CanClose;
  host().pressKey(KbRight);
  sendCommand(ResizeCmd); // neither move nor resize: ignored, the key stays queued
  EXPECT_EQ(w->bounds(), Rect(3, 2, 28, 10));
  EXPECT_TRUE(host().keyWaiting());
}

TEST_F(WindowTest, SelectNumberedBroadcastBringsThatWindowToFront) {
  Window* one = addWindow(Rect(2, 1, 26, 8), "", 1);
  Window* two = addWindow(Rect(10, 3, 36, 12), "", 2);
  // No window has number 3, so nobody takes the broadcast and the answer is null. A window that
  // takes it is returned as the answer.
  EXPECT_EQ(sendMessage(desk, BroadcastEvent, SelectNumberedCmd, int32_t{3}), nullptr);
  EXPECT_EQ(sendMessage(desk, BroadcastEvent, SelectNumberedCmd, int32_t{1}), one);
  EXPECT_EQ(desk->firstSubview(), one);
  EXPECT_NE(one->state & Active, 0);
  EXPECT_EQ(two->state & Active, 0);
}

TEST_F(WindowTest, TabVisitsSubviewsInInsertionOrder) {
  Window* w = addWindow(Rect(2, 1, 40, 12), "", 0);
  auto* a = new View(Rect(1, 1, 5, 2));
  auto* b = new View(Rect(1, 2, 5, 3));
  a->options |= Selectable;
  b->options |= Selectable;
  w->addSubview(a);
  w->addSubview(b);
  // The subview inserted last is the current one. Tab from b therefore wraps round to a, and
  // Shift+Tab from a wraps back to b.
  ASSERT_EQ(w->current, b);
  host().pressKey(KbTab);
  dispatchNext();
  EXPECT_EQ(w->current, a);
  host().pressKey(KbShiftTab);
  dispatchNext();
  EXPECT_EQ(w->current, b);
}

TEST_F(WindowTest, StandardScrollBarsRunAlongTheEdges) {
  Window* w = addWindow(Rect(0, 0, 30, 10), "", 0);
  ScrollBar* v = w->addStandardScrollBar(VerticalBar);
  // Without VerticalBar the bar is horizontal. It leaves two cells free at each end of the bottom
  // row, while the vertical bar leaves one at each end of the right edge.
  ScrollBar* h = w->addStandardScrollBar(BarHandlesKeys);
  EXPECT_EQ(v->bounds(), Rect(29, 1, 30, 9));
  EXPECT_EQ(h->bounds(), Rect(2, 9, 28, 10));
  EXPECT_TRUE(v->isVertical());
  // Only the bar made with BarHandlesKeys gets PostProcess.
  EXPECT_EQ(v->options & PostProcess, 0);
  EXPECT_NE(h->options & PostProcess, 0);
}

} // namespace
} // namespace qv::test
