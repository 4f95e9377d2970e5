// A terminal made tiny and then as large as before gives every view of the demo
// its bounds and the screen its picture again: the windows (a full-desktop viewer
// and one the user placed), their frames, viewers and scroll bars, the clock and
// heap gadgets, the menu bar, the status line, an open file dialog and an open
// menu box. While the
// terminal is small, every window keeps its top-left corner (frame and close box)
// inside the desktop, and lies wholly inside when it fits.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DemoAppTestKit.h"
#include "DemoCommands.h"
#include "Gadgets.h"
#include "support/ScreenPicture.h"
#include <quillview/menus/DropDownMenu.h>
#include <quillview/menus/Menu.h>

namespace qv::test {
namespace {

// What runs while the terminal changes size.
enum class Running { Desktop, FileDialog, MenuBox };

struct RoundTrip {
  const char* name;
  Point screen; // before and after
  Point small;  // in between
  Running running;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

std::string className(const View* v) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(*v).name(), nullptr, nullptr, &status), std::free);
  return status == 0 ? name.get() : typeid(*v).name();
}

// One line a view, depth first from the application: where it sits in the tree,
// its class and its bounds.
void collectLayout(View* v, const std::string& path, std::vector<std::string>& out) {
  const Rect r = v->bounds();
  out.push_back(path + " " + className(v) + " (" + std::to_string(r.a.x) + "," +
                std::to_string(r.a.y) + ")-(" + std::to_string(r.b.x) + "," +
                std::to_string(r.b.y) + ")");
  if (auto* g = dynamic_cast<Group*>(v)) {
    int i = 1;
    g->forEachSubview([&](View* p) { collectLayout(p, path + "/" + std::to_string(i++), out); });
  }
}

class ScreenRoundTripTest : public DemoAppTest, public ::testing::WithParamInterface<RoundTrip> {
protected:
  ScreenRoundTripTest()
      : DemoAppTest(static_cast<uint16_t>(GetParam().screen.x),
                    static_cast<uint16_t>(GetParam().screen.y)) {}

  void SetUp() override {
    DemoAppTest::SetUp();
    if (app == nullptr) {
      return;
    }
    LocalDateTime when;
    when.hour = 19;
    when.minute = 5;
    when.second = 7;
    host().setDateTime(when);
    app->clock->updateTime();

    std::string text;
    for (int i = 1; i <= 60; ++i) {
      text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i * 3), '-') + "|\n";
    }
    app->viewFile(writeFile("long.txt", text));
    app->viewFile(writeFile("short.txt", "abc\ndef\n"));
    // The second window where a user might have put it: a quarter of the desktop.
    const Point d = theDesktop->size;
    desktopWindows().front()->relocate(Rect(d.x / 8, d.y / 6, d.x / 2 + 3, d.y * 2 / 3));
    // The status line shows the window commands enabled.
    app->onIdle();
  }

  std::vector<std::string> layout() {
    std::vector<std::string> out;
    collectLayout(app, "", out);
    return out;
  }

  // The screen's characters and attributes, but for the heap figure's cells (the
  // figure follows every allocation, so it is checked on its own).
  std::vector<std::string> picture() {
    const Rect heap = app->heap->bounds();
    const int w = host().width();
    const int h = host().height();
    std::vector<std::string> rows = test::screenRows(host(), Rect(0, 0, w, h - 1));
    for (const Rect& r : {Rect(0, h - 1, heap.a.x, h), Rect(heap.b.x, h - 1, w, h)}) {
      rows.push_back(test::screenRows(host(), r).front());
    }
    std::vector<std::string> attributes = host().attributes();
    std::string& last = attributes.back();
    last.replace(static_cast<size_t>(heap.a.x) * 2, static_cast<size_t>(heap.b.x - heap.a.x) * 2,
                 "heap");
    rows.insert(rows.end(), attributes.begin(), attributes.end());
    return rows;
  }

  // Every window on the desktop keeps its top-left corner inside and lies wholly
  // inside along each direction it fits.
  void expectWindowsReachable() {
    const Point d = theDesktop->size;
    for (View* v : desktopWindows()) {
      SCOPED_TRACE(className(v) + " " + titleOf(v));
      const Rect r = v->bounds();
      EXPECT_GE(r.a.x, 0);
      EXPECT_GE(r.a.y, 0);
      if (r.b.x - r.a.x <= d.x) {
        EXPECT_LE(r.b.x, d.x);
      } else {
        EXPECT_EQ(r.a.x, 0);
      }
      if (r.b.y - r.a.y <= d.y) {
        EXPECT_LE(r.b.y, d.y);
      } else {
        EXPECT_EQ(r.a.y, 0);
      }
    }
  }

  void shrinkAndGrowBack() {
    const RoundTrip& c = GetParam();
    const std::vector<std::string> before = layout();
    const std::vector<std::string> shown = picture();

    host().setSize(static_cast<uint16_t>(c.small.x), static_cast<uint16_t>(c.small.y));
    ASSERT_TRUE(app->takeScreenSize());
    {
      SCOPED_TRACE("while small");
      expectWindowsReachable();
    }
    host().setSize(static_cast<uint16_t>(c.screen.x), static_cast<uint16_t>(c.screen.y));
    ASSERT_TRUE(app->takeScreenSize());

    EXPECT_EQ(layout(), before);
    const std::vector<std::string> after = picture();
    ASSERT_EQ(after.size(), shown.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i], shown[i])
          << "picture row " << i << " (the attribute rows follow the text)";
    }
    // The heap figure and the clock have their whole width again (a figure longer
    // than the view shows its first nine digits).
    std::string figure = std::to_string(app->heap->freeShown);
    figure.insert(0, 9 - std::min<size_t>(figure.size(), 9), ' ');
    EXPECT_EQ(test::screenRows(host(), app->heap->bounds()).front(), figure.substr(0, 9));
    EXPECT_EQ(test::screenRows(host(), app->clock->bounds()).front(), "19:05:07 ");
  }
};

TEST_P(ScreenRoundTripTest, EveryViewComesBackWhereItWas) {
  switch (GetParam().running) {
  case Running::Desktop: shrinkAndGrowBack(); break;
  case Running::FileDialog: {
    bool tried = false;
    app->atIdle = [&] {
      if (!tried) {
        tried = true;
        ASSERT_NE(dynamic_cast<Window*>(modalTopView), nullptr) << "the file dialog runs";
        shrinkAndGrowBack();
      }
      host().pressKey(KbEsc);
    };
    command(OpenFileCmd);
    EXPECT_TRUE(tried);
    break;
  }
  case Running::MenuBox: {
    int pass = 0;
    app->atIdle = [&] {
      // The bar runs first; Down opens its first box, which then runs.
      if (pass == 0) {
        host().pressKey(KbDown);
      } else if (pass == 1) {
        ASSERT_NE(dynamic_cast<DropDownMenu*>(modalTopView), nullptr) << "the box is open";
        shrinkAndGrowBack();
      }
      if (pass++ > 0) {
        host().pressKey(KbEsc);
      }
    };
    command(MenuCmd);
    EXPECT_GE(pass, 2);
    break;
  }
  }
  app->atIdle = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenRoundTripTest,
    ::testing::Values(RoundTrip{"TwoRows", {80, 25}, {80, 2}, Running::Desktop},
                      RoundTrip{"FiveColumns", {80, 25}, {5, 25}, Running::Desktop},
                      RoundTrip{"OneCell", {80, 25}, {1, 1}, Running::Desktop},
                      RoundTrip{"MenuBoxTwoRows", {80, 25}, {80, 2}, Running::MenuBox},
                      RoundTrip{"MenuBoxFiveColumns", {80, 25}, {5, 25}, Running::MenuBox},
                      RoundTrip{"FileDialogFits", {200, 60}, {80, 25}, Running::FileDialog},
                      RoundTrip{"FileDialogTooBig", {200, 60}, {40, 12}, Running::FileDialog},
                      RoundTrip{"FileDialogOneCell", {200, 60}, {1, 1}, Running::FileDialog}),
    [](const ::testing::TestParamInfo<RoundTrip>& p) { return std::string(p.param.name); });

} // namespace
} // namespace qv::test
