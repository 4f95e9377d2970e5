// The mouse wheel in a running application: a notch goes to what is under the
// pointer, and only that moves. A list box in a dialog scrolls (its focus, which
// the dialog may follow, stays) and its neighbours stay as they were; a window's scroller scrolls,
// and so does its window when the notch lands on the frame; a window behind scrolls without coming
// to the front; menus, open or closed, ignore the wheel.
#include <string>

#include "app/TestApplication.h"
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/objects/Collection.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ScrollingView.h>
#include <quillview/views/Window.h>

namespace qv::test {
namespace {

StringCollection* numberedItems(int count) {
  auto* items = new StringCollection(static_cast<int16_t>(count), 4);
  for (int i = 0; i < count; ++i) {
    items->insertString("item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  }
  return items;
}

// Shows "line N" on row N of its contents, shifted by delta.
class LinesView : public ScrollingView {
public:
  using ScrollingView::ScrollingView;
  void draw() override {
    for (int y = 0; y < size.y; ++y) {
      std::string row = "line " + std::to_string(y + delta.y);
      row = delta.x < static_cast<int>(row.size()) ? row.substr(static_cast<size_t>(delta.x)) : "";
      row.resize(static_cast<size_t>(size.x), ' ');
      writeText(0, y, row, 1);
    }
  }
};

class WheelRoutingTest : public ApplicationTest {
protected:
  // A window at desktop-local r with standard bars and a LinesView inside.
  LinesView* addScrollerWindow(const Rect& r, std::string_view title) {
    auto* w = new Window(r, title, 0);
    ScrollBar* h = w->addStandardScrollBar(0);
    ScrollBar* v = w->addStandardScrollBar(VerticalBar);
    Rect inside = w->extent();
    inside.grow(-1, -1);
    auto* lines = new LinesView(inside, h, v);
    lines->setLimit(40, 50);
    w->addSubview(lines);
    theDesktop->addSubview(w);
    return lines;
  }
  void wheel(uint8_t direction, int x, int y) {
    host().wheelNow(direction, static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
};

TEST_F(WheelRoutingTest, AListBoxInADialogScrollsUnderThePointerAndNothingElseMoves) {
  auto* dialog = new Dialog(Rect(0, 0, 40, 11), "Lists");
  auto* barA = new ScrollBar(Rect(14, 2, 15, 7));
  dialog->addSubview(barA);
  auto* a = new ListBox(Rect(2, 2, 14, 7), 1, barA);
  dialog->addSubview(a);
  auto* barB = new ScrollBar(Rect(30, 2, 31, 7));
  dialog->addSubview(barB);
  auto* b = new ListBox(Rect(18, 2, 30, 7), 1, barB);
  dialog->addSubview(b);
  dialog->addSubview(new StaticText(Rect(2, 8, 30, 9), "Pick one of each"));
  a->newList(numberedItems(20));
  b->newList(numberedItems(20));
  b->focusItem(1);
  theDesktop->addSubview(dialog);
  b->makeCurrent();
  // Screen rows 3-7 (the desktop starts on row 1), columns 2-31 hold both lists.
  const Rect lists(2, 3, 32, 8);
  std::vector<std::string> before;
  run({[&] {
         before = screenRows(host(), lists);
         expectScreen(host(), {" item 00    ▲    item 00    ▲ "}, Rect(2, 3, 32, 4));
         wheel(WheelDown, 6, 4); // over A, which is not the current view
       },
       [&] {
         expectScreen(host(),
                      {" item 03    ▲    item 00    ▲ ", //
                       " item 04    ■    item 01    ■ ", //
                       " item 05    ▒    item 02    ▒ ", //
                       " item 06    ▒    item 03    ▒ ", //
                       " item 07    ▼    item 04    ▼ "},
                      lists);
         EXPECT_EQ(a->firstShown, 3);
         EXPECT_EQ(a->focused, 0) << "the focus stays on its item";
         EXPECT_EQ(barA->value, 0);
         EXPECT_EQ(b->firstShown, 0);
         EXPECT_EQ(b->focused, 1);
         EXPECT_EQ(dialog->current, b) << "the wheel does not take the focus";
         wheel(WheelUp, 8, 9); // over the static text: nothing scrolls
         wheel(WheelUp, 1, 2); // over the frame: the dialog has no bar of its own
       },
       [&] {
         EXPECT_EQ(a->firstShown, 3);
         EXPECT_EQ(b->firstShown, 0);
         wheel(WheelUp, 6, 4);    // A back to its start
         wheel(WheelDown, 22, 4); // over B
       },
       [&] {
         EXPECT_EQ(a->firstShown, 0);
         EXPECT_EQ(b->firstShown, 3);
         EXPECT_EQ(b->focused, 1);
         for (int i = 0; i < 8; ++i) {
           wheel(WheelDown, 22, 4);
         }
         wheel(WheelDown, 14, 5); // over A's bar: the bar steps, and A's focus with it
       },
       [&] {
         EXPECT_EQ(b->firstShown, 15) << "no further than the last item";
         EXPECT_EQ(a->focused, 3);
         EXPECT_EQ(barA->value, 3);
         key(KbDown); // B's next item: the list comes back to its focus
       },
       [&] {
         EXPECT_EQ(b->focused, 2);
         EXPECT_EQ(b->firstShown, 2);
       }});
  EXPECT_TRUE(app->commands.empty());
  a->newList(nullptr); // a list box does not own its list: this frees it
  b->newList(nullptr);
}

TEST_F(WheelRoutingTest, AWindowScrollsUnderThePointerAndFromItsFrame) {
  LinesView* back = addScrollerWindow(Rect(30, 0, 60, 10), "Back");
  LinesView* front = addScrollerWindow(Rect(0, 0, 24, 8), "Front");
  View* frontWindow = front->owner;
  run({[&] {
         wheel(WheelDown, 5, 3); // over the front scroller
       },
       [&] {
         EXPECT_EQ(front->delta, Point(0, 3));
         expectScreen(host(), {"║line 3                ▲", "║line 4                ■"},
                      Rect(0, 2, 24, 4));
         wheel(WheelDown, 10, 1); // on the frame's title: the window's own bar takes it
         wheel(WheelUp, 23, 3);   // on the vertical bar itself
         wheel(WheelRight, 5, 3); // sideways
       },
       [&] {
         EXPECT_EQ(front->delta, Point(3, 3));
         expectScreen(host(), {"║e 3                   ▲"}, Rect(0, 2, 24, 3));
         wheel(WheelDown, 40, 5); // the window behind scrolls where it shows
       },
       [&] {
         EXPECT_EQ(back->delta, Point(0, 3));
         EXPECT_EQ(front->delta, Point(3, 3));
         EXPECT_EQ(theDesktop->current, frontWindow) << "it stays behind";
         for (int i = 0; i < 3; ++i) {
           wheel(WheelUp, 5, 3);
         }
       },
       [&] { EXPECT_EQ(front->delta, Point(3, 0)) << "no further than the top"; }});
}

TEST_F(WheelRoutingTest, MenusIgnoreTheWheel) {
  std::vector<std::string> closed;
  std::vector<std::string> open;
  run({[&] {
         closed = screenRows(host());
         wheel(WheelDown, 3, 0); // over the closed bar
       },
       [&] {
         expectScreen(host(), closed);
         key(0x2100); // Alt-F opens the File menu
       },
       [&] {
         open = screenRows(host());
         wheel(WheelDown, 5, 2); // over the open box
         wheel(WheelUp, 5, 3);
         wheel(WheelDown, 9, 0);   // over the bar while the box is open
         wheel(WheelDown, 40, 10); // outside the menu
       },
       [&] {
         expectScreen(host(), open);
         EXPECT_NE(modalTopView, nullptr) << "the menu is still open";
         key(KbEnter); // and takes its highlighted item as before
       }});
  EXPECT_EQ(app->commands, (std::vector<uint16_t>{OpenCmd}));
}

} // namespace
} // namespace qv::test
