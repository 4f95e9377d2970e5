// Check boxes and radio buttons: cursor movement across columns, hot letters
// by phase, the mouse, the help context and the data value.
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/RadioButtons.h>

namespace qv::test {
namespace {

StringItem* fiveItems() {
  return makeStringItem(
      "~A~a",
      makeStringItem(
          "~B~b", makeStringItem("~C~c", makeStringItem("~D~d", makeStringItem("~E~e", nullptr)))));
}

class ClusterTest : public DialogTest {
protected:
  Dialog* show(const std::vector<View*>& views) {
    auto* d = new Dialog(Rect(0, 0, 60, 12), "Clusters");
    for (View* v : views) {
      d->addSubview(v);
    }
    theDesktop->addSubview(d);
    return d;
  }
};

TEST_F(ClusterTest, ArrowsMoveThroughColumnsAndWrap) {
  // 5 items in 2 rows: columns 0-1, 2-3, 4.
  auto* radios = new RadioButtons(Rect(2, 2, 40, 4), fiveItems());
  show({radios});
  struct Step {
    uint16_t key;
    int sel;
  };
  const std::vector<Step> steps = {{KbRight, 2}, {KbRight, 4}, {KbRight, 1}, {KbRight, 3},
                                   {KbRight, 0}, {KbLeft, 4},  {KbLeft, 2},  {KbDown, 3},
                                   {KbLeft, 1},  {KbLeft, 4},  {KbUp, 3},    {KbDown, 4},
                                   {KbDown, 0},  {KbUp, 4}};
  for (size_t i = 0; i < steps.size(); ++i) {
    sendKey(steps[i].key);
    EXPECT_EQ(radios->sel, steps[i].sel) << "step " << i;
    // Radio buttons choose as the cursor moves.
    EXPECT_EQ(radios->value, steps[i].sel) << "step " << i;
  }
  sendKey(0x2004); // Ctrl-D moves right like the arrow
  EXPECT_EQ(radios->sel, 1);
}

TEST_F(ClusterTest, CheckBoxArrowsOnlyMoveSpaceAndClicksToggle) {
  auto* boxes = new CheckBoxes(Rect(2, 2, 40, 4), fiveItems());
  show({boxes});
  sendKey(KbRight);
  sendKey(KbDown); // item 3
  EXPECT_EQ(boxes->value, 0);
  sendKey(KbSpace);
  EXPECT_EQ(boxes->value, 0x0008);
  // Item 4 starts the third column at 4 + 6 + 4 + 6 = 20; its box on dialog row 2.
  click(static_cast<uint16_t>(now() + 2), 2 + 20 + 2, 3);
  routeNextPress();
  EXPECT_EQ(boxes->value, 0x0018);
  EXPECT_EQ(boxes->sel, 4);
}

TEST_F(ClusterTest, HotLettersByPhaseAndAlt) {
  auto* boxes = new CheckBoxes(Rect(2, 2, 40, 4), fiveItems());
  auto* line = new InputLine(Rect(2, 6, 20, 7), 10);
  auto* button = new Button(Rect(30, 6, 40, 8), "Go", 300, 0);
  Dialog* d = show({boxes, button, line});
  ASSERT_EQ(d->current, line);
  // The focused line takes plain letters.
  sendKey(HeadlessHost::keyCodeOf('c'));
  EXPECT_EQ(line->text, "c");
  EXPECT_EQ(boxes->value, 0);
  // Alt+letter reaches the cluster first (pre-process) and selects it.
  sendKey(altKeyOf('B'));
  EXPECT_EQ(boxes->value, 0x0002);
  EXPECT_EQ(d->current, boxes);
  // With a button focused the plain letter arrives in the post-process phase.
  button->makeCurrent();
  sendKey(HeadlessHost::keyCodeOf('e'));
  EXPECT_EQ(boxes->value, 0x0012);
  EXPECT_EQ(d->current, boxes);
}

TEST_F(ClusterTest, EmptyClusterIgnoresArrowsAndSpace) {
  auto* radios = new RadioButtons(Rect(2, 2, 20, 4), nullptr);
  show({radios});
  const uint16_t v = 7;
  radios->importData(recordBytes(v));
  for (uint16_t k : {KbUp, KbDown, KbLeft, KbRight, KbSpace}) {
    sendKey(k);
  }
  uint16_t out = 0;
  radios->exportData(recordBytes(out));
  EXPECT_EQ(out, 7);
}

TEST_F(ClusterTest, HelpContextFollowsTheCursor) {
  auto* radios = new RadioButtons(Rect(2, 2, 40, 4), fiveItems());
  show({radios});
  EXPECT_EQ(radios->helpContext(), 0);
  radios->helpNumber = 100;
  sendKey(KbDown);
  EXPECT_EQ(radios->helpContext(), 101);
}

TEST_F(ClusterTest, ItemAtPointFindsColumnsByTheirWidths) {
  // "~A~a" counts 4: the second column starts at 4 + 6 = 10.
  auto* boxes = new CheckBoxes(Rect(0, 0, 40, 2), fiveItems());
  EXPECT_EQ(boxes->columnStart(2), 10);
  EXPECT_EQ(boxes->columnStart(4), 20);
  EXPECT_EQ(boxes->itemAt(Point(9, 1)), 1);
  EXPECT_EQ(boxes->itemAt(Point(10, 1)), 3);
  EXPECT_EQ(boxes->itemAt(Point(25, 0)), 4);
  EXPECT_EQ(boxes->itemAt(Point(25, 1)), -1); // past the last item
  EXPECT_EQ(boxes->itemAt(Point(40, 0)), -1); // outside the view
  boxes->destroy();

  auto* mixed =
      new CheckBoxes(Rect(0, 0, 40, 2),
                     makeStringItem("~a~b", makeStringItem("xyz", makeStringItem("q", nullptr))));
  EXPECT_EQ(mixed->columnStart(2), 10);
  mixed->destroy();
}

} // namespace
} // namespace qv::test
