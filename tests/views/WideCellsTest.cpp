// Two-column characters on their way through the output path: whatever cuts
// one (a view's edge, an owner's edge, a view in front, a shadow's edge) leaves
// a blank, never half a glyph and never a shifted row.
#include "views/ViewTestKit.h"

namespace qv::test {
namespace {

using WideCells = ViewTest;

// Shows `text` (UTF-8) on each of its rows in colour 1.
class TextView : public View {
public:
  TextView(const Rect& r, std::string text) : View(r), text_(std::move(text)) {}
  void draw() override {
    for (int y = 0; y < size.y; ++y) {
      writeText(0, y, text_, 1);
    }
  }

private:
  std::string text_;
};

const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87"; // 中文中文

TEST_F(WideCells, AWideCharacterAtAViewsRightEdgeIsABlank) {
  root->addSubview(new TextView(Rect(0, 0, 5, 1), "ab" + cjk));
  root->addSubview(new TextView(Rect(0, 1, 6, 2), "ab" + cjk));
  expectScreen(host(), {"ab\xE4\xB8\xAD  ", "ab\xE4\xB8\xAD\xE6\x96\x87"}, Rect(0, 0, 6, 2));
  EXPECT_EQ(host().cell(4, 0), makeCell(' ', 0x17));
}

TEST_F(WideCells, AnOwnersLeftEdgeCuttingAWideCharacterLeavesABlank) {
  auto* g = new Group(Rect(2, 0, 8, 1));
  g->addSubview(new TextView(Rect(-1, 0, 7, 1), cjk));
  root->addSubview(g);
  // 中 at -1..0 is cut by the group's left edge and 文 at 5..6 by its right
  // edge: blanks in the group's first and last columns, 文中 whole between.
  expectScreen(host(), {"   \xE6\x96\x87\xE4\xB8\xAD  "}, Rect(0, 0, 9, 1));
  EXPECT_EQ(host().cell(2, 0), makeCell(' ', 0x17));
  EXPECT_EQ(host().cell(7, 0), makeCell(' ', 0x17));
}

TEST_F(WideCells, AViewInFrontCoveringHalfACharacterLeavesABlank) {
  root->addSubview(new TextView(Rect(0, 0, 8, 1), cjk));
  root->addSubview(new FillView(Rect(3, 0, 5, 1), 'x'));
  // 文 at 2..3 loses its right half to the view in front, 中 at 4..5 its left half.
  expectScreen(host(), {"\xE4\xB8\xAD xx \xE6\x96\x87"}, Rect(0, 0, 8, 1));
}

TEST_F(WideCells, AShadowsEdgeThroughACharacterLeavesABlank) {
  root->addSubview(new TextView(Rect(0, 0, 8, 3), cjk));
  auto* top = new FillView(Rect(0, 0, 3, 2), 's', 4);
  top->state |= Shadowed;
  root->addSubview(top);
  // The shadow covers columns 3..4 of row 1 and 2..4 of row 2. 中 at 4..5 has its
  // left half in the shadow and its right half out of it on both rows: a blank.
  // 文 at 2..3 on row 2 lies wholly in the shadow and keeps its glyph.
  expectScreen(host(),
               {
                   "sss \xE4\xB8\xAD\xE6\x96\x87",
                   "sss   \xE6\x96\x87",
                   "\xE4\xB8\xAD\xE6\x96\x87  \xE6\x96\x87",
               },
               Rect(0, 0, 8, 3));
  expectAttributes(host(), {"CCCAAAAA", "CCCDDAAA", "AADDDAAA"},
                   {{'A', 0x17}, {'C', 0x70}, {'D', 0x08}}, Rect(0, 0, 8, 3));
}

TEST_F(WideCells, AViewMovedAwayOneColumnAtATimeUncoversWholeCharacters) {
  root->addSubview(new TextView(Rect(0, 0, 8, 1), cjk));
  auto* front = new FillView(Rect(0, 0, 3, 1), 'x');
  root->addSubview(front);
  // Each step uncovers one column: the half of 中 that comes out first is a
  // blank, and the other half's step brings the whole character back.
  front->moveOrigin(1, 0);
  front->moveOrigin(2, 0);
  expectScreen(host(), {"\xE4\xB8\xADxxx \xE6\x96\x87"}, Rect(0, 0, 8, 1));
  front->moveOrigin(3, 0);
  front->moveOrigin(4, 0);
  front->moveOrigin(5, 0);
  expectScreen(host(), {"\xE4\xB8\xAD\xE6\x96\x87 xxx"}, Rect(0, 0, 8, 1));
}

} // namespace
} // namespace qv::test
