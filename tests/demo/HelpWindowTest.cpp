// The help window on a headless desktop: paragraphs wrapped to the viewer's
// width, cross references highlighted and selected with Tab and Shift-Tab,
// followed with Enter and a double click, the invalid topic, and Escape ending
// the modal run with the help file's stream closed.
#include <gtest/gtest.h>

#include "HelpFile.h"
#include "HelpWindow.h"
#include "ToolsTestKit.h"
#include "support/HelpFixture.h"
#include <quillview/devices/host/TextRule.h>

namespace qv::test {
namespace {

constexpr uint16_t WrapContext = 1;
constexpr uint16_t ReferenceContext = 2;
constexpr uint16_t TargetContext = 3;
constexpr uint16_t PlainContext = 4;
constexpr uint16_t WideContext = 5;
constexpr uint16_t WideTextContext = 6;

// A memory stream that counts its destruction.
class CountedStream : public MemoryStream {
public:
  CountedStream(std::span<const uint8_t> bytes, int& destroyed)
      : MemoryStream(bytes), destroyed_(destroyed) {}
  void destroy() override {
    ++destroyed_;
    MemoryStream::destroy();
  }

private:
  int& destroyed_;
};

class HelpWindowTest : public ToolTest {
protected:
  HelpWindowTest() {
    registerHelpFile();
    auto* wrapped = new HelpTopic;
    wrapped->appendParagraph(
        paragraph("Help text wraps at the blank nearest to the width, and a word like "
                  "Supercalifragilistic that is longer than the width is cut.\r",
                  true));
    // "See first and second." and, far below, "last".
    auto* refs = new HelpTopic;
    refs->appendParagraph(paragraph("See first and second.\r", true));
    std::string filler;
    for (int i = 2; i <= 24; ++i) {
      filler += "line " + std::to_string(i) + "\r";
    }
    refs->appendParagraph(paragraph(filler + "  last\r", false));
    const auto lastOffset = static_cast<uint16_t>(22 + filler.size() + 3);
    refs->crossRefs = {{TargetContext, 5, 5}, {WrapContext, 15, 6}, {TargetContext, lastOffset, 4}};
    auto* target = new HelpTopic;
    target->appendParagraph(paragraph("Target reached.\r", true));
    auto* plain = new HelpTopic;
    plain->appendParagraph(paragraph("Nothing to follow.\r", true));
    // Two unwrapped lines wider than the viewer, a reference far right on the
    // first and one at column 18 of the second.
    auto* wide = new HelpTopic;
    wide->appendParagraph(paragraph(std::string(60, 'a') + "target" + "bbbb\r" +
                                        std::string(18, 'c') + "second" + std::string(30, 'd') +
                                        "\r",
                                    false));
    wide->crossRefs = {{TargetContext, 61, 6}, {TargetContext, 71 + 18 + 1, 6}};
    // Eight groups of four wide characters and a blank, a reference on the second
    // half of the first group (bytes 7 to 12).
    auto* wideText = new HelpTopic;
    std::string groups;
    for (int i = 0; i < 8; ++i) {
      groups += "中文字符 ";
    }
    wideText->appendParagraph(paragraph(groups + "\r", true));
    wideText->crossRefs = {{TargetContext, 7, 6}};
    bytes_ = helpFileBytes({{WideTextContext, wideText},
                            {WrapContext, wrapped},
                            {ReferenceContext, refs},
                            {TargetContext, target},
                            {PlainContext, plain},
                            {WideContext, wide}});
  }

  HelpFile* newHelpFile() { return new HelpFile(new CountedStream(bytes_, streamsDestroyed)); }
  // A help window on the desktop, `width` columns wide, for `context`.
  HelpWindow* openHelp(uint16_t context, int width = 50) {
    auto* w = new HelpWindow(newHelpFile(), context);
    w->relocate(Rect(0, 0, width, 18));
    theDesktop->addSubview(w);
    viewer = dynamic_cast<HelpViewer*>(w->current);
    return w;
  }
  Rect viewerArea() const {
    const Point o = viewer->toGlobal(Point(0, 0));
    return Rect(o.x, o.y, o.x + viewer->size.x, o.y + viewer->size.y);
  }
  std::vector<std::string> rows(int count) const {
    Rect r = viewerArea();
    r.b.y = static_cast<int16_t>(r.a.y + count);
    return test::screenRows(const_cast<HelpWindowTest*>(this)->host(), r);
  }
  static std::string pad(std::string s, int width) {
    s.resize(static_cast<size_t>(width), ' ');
    return s;
  }
  std::vector<std::string> topRows() const {
    std::vector<std::string> r;
    for (int i = 1; i <= 2; ++i) {
      r.push_back(viewer->topic->line(i));
    }
    return r;
  }

  std::vector<uint8_t> bytes_;
  int streamsDestroyed = 0;
  HelpViewer* viewer = nullptr;
};

TEST_F(HelpWindowTest, WindowIsCentredWithTheViewerInside) {
  HelpWindow* w = openHelp(ReferenceContext);
  EXPECT_EQ(w->title, "Help");
  EXPECT_EQ(w->number, 0);
  EXPECT_EQ(w->size, Point(50, 18));
  EXPECT_EQ(w->origin, Point(15, 2));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->bounds(), Rect(2, 1, 48, 17));
  EXPECT_EQ(viewer->limit, Point(78, 25));
  EXPECT_EQ(viewer->selected, 1);
}

TEST_F(HelpWindowTest, ParagraphWrapsToWidths30And60) {
  HelpWindow* w = openHelp(WrapContext, 34);
  ASSERT_EQ(viewer->size.x, 30);
  test::expectScreen(host(),
                     {pad("Help text wraps at the blank", 30),
                      pad("nearest to the width, and a", 30), "word like Supercalifragilistic",
                      "that is longer than the width ", pad("is cut.", 30), pad("", 30)},
                     Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 6)));
  w->destroy();

  openHelp(WrapContext, 64);
  ASSERT_EQ(viewer->size.x, 60);
  EXPECT_EQ(rows(4), (std::vector<std::string>{
                         pad("Help text wraps at the blank nearest to the width, and a", 60),
                         "word like Supercalifragilistic that is longer than the width",
                         pad("is cut.", 60), pad("", 60)}));
  EXPECT_EQ(viewer->limit.y, 3);
  // Resizing the window wraps again.
  viewer->owner->relocate(Rect(viewer->owner->origin.x, viewer->owner->origin.y,
                               viewer->owner->origin.x + 34, viewer->owner->origin.y + 18));
  EXPECT_EQ(viewer->size.x, 30);
  EXPECT_EQ(viewer->limit.y, 5);
}

TEST_F(HelpWindowTest, WideTextWrapsByColumnsAndScrollsWithoutHalfCharacters) {
  openHelp(WideTextContext, 34);
  ASSERT_EQ(viewer->size.x, 30);
  const auto padded = [](const std::string& t) {
    return t + std::string(static_cast<size_t>(30 - text::displayWidth(t)), ' ');
  };
  const std::string three = "中文字符 中文字符 中文字符 ";
  test::expectScreen(host(), {padded(three), padded(three), padded("中文字符 中文字符 ")},
                     Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 3)));
  // The reference covers the cells of 字符, columns 4 to 7.
  const test::AttributeLegend legend = {{'n', viewer->mapColour(1)}, {'s', viewer->mapColour(3)}};
  test::expectAttributes(host(), {"nnnnssss" + std::string(22, 'n')}, legend,
                         Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 1)));
  // One column to the right: half of the first 中 is a blank.
  viewer->scrollTo(1, 0);
  test::expectScreen(host(), {padded(" 文字符 中文字符 中文字符 ")},
                     Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 1)));
  test::expectAttributes(host(), {"nnnssss" + std::string(23, 'n')}, legend,
                         Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 1)));
}

TEST_F(HelpWindowTest, ReferencesAreHighlightedAndTabCyclesThroughThem) {
  openHelp(ReferenceContext);
  const test::AttributeLegend legend = {
      {'n', viewer->mapColour(1)}, {'r', viewer->mapColour(2)}, {'s', viewer->mapColour(3)}};
  ASSERT_NE(viewer->mapColour(2), viewer->mapColour(3));
  Rect top = viewerArea();
  top.b.y = static_cast<int16_t>(top.a.y + 1);
  const std::string rest(46 - 21, 'n');
  test::expectAttributes(host(), {"nnnnsssssnnnnnrrrrrrn" + rest}, legend, top);

  sendKey(KbTab);
  EXPECT_EQ(viewer->selected, 2);
  test::expectAttributes(host(), {"nnnnrrrrrnnnnnssssssn" + rest}, legend, top);
  EXPECT_EQ(viewer->delta.y, 0);

  // The third is on line 25, below the 16 lines shown: Tab scrolls it into view.
  sendKey(KbTab);
  EXPECT_EQ(viewer->selected, 3);
  EXPECT_EQ(viewer->delta.y, 25 - 16);
  EXPECT_EQ(rows(16).back(), pad("  last", 46));
  Rect bottom = viewerArea();
  bottom.a.y = static_cast<int16_t>(bottom.b.y - 1);
  test::expectAttributes(host(), {"nnssss" + std::string(40, 'n')}, legend, bottom);

  // Tab on the last selects the first and scrolls back to it.
  sendKey(KbTab);
  EXPECT_EQ(viewer->selected, 1);
  EXPECT_EQ(viewer->delta.y, 0);
  // Shift-Tab on the first selects the last.
  sendKey(KbShiftTab);
  EXPECT_EQ(viewer->selected, 3);
  EXPECT_EQ(viewer->delta.y, 9);
  sendKey(KbShiftTab);
  EXPECT_EQ(viewer->selected, 2);
}

TEST_F(HelpWindowTest, UnwrappedLinesScrollSidewaysToTheSelection) {
  openHelp(WideContext);
  const test::AttributeLegend legend = {
      {'n', viewer->mapColour(1)}, {'r', viewer->mapColour(2)}, {'s', viewer->mapColour(3)}};
  EXPECT_EQ(viewer->limit, Point(78, 2));
  EXPECT_EQ(rows(2),
            (std::vector<std::string>{std::string(46, 'a'),
                                      std::string(18, 'c') + "second" + std::string(22, 'd')}));
  // The selected first reference lies beyond column 46: nothing of it shows yet.
  test::expectAttributes(
      host(), {std::string(46, 'n'), std::string(18, 'n') + "rrrrrr" + std::string(22, 'n')},
      legend, Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 2)));

  sendKeys({KbTab, KbTab}); // the second (in view), then the first again
  EXPECT_EQ(viewer->selected, 1);
  EXPECT_EQ(viewer->delta, Point(60 + 6 - 46 + 1, 0));
  EXPECT_EQ(rows(2),
            (std::vector<std::string>{std::string(39, 'a') + "targetb",
                                      "ond" + std::string(30, 'd') + std::string(13, ' ')}));
  // The second reference starts left of the view: only its last three cells are coloured.
  test::expectAttributes(
      host(), {std::string(39, 'n') + "ssssss" + "n", "rrr" + std::string(43, 'n')}, legend,
      Rect(viewerArea().a, Point(viewerArea().b.x, viewerArea().a.y + 2)));

  sendKey(KbShiftTab);
  EXPECT_EQ(viewer->selected, 2);
  EXPECT_EQ(viewer->delta, Point(18, 0));
}

TEST_F(HelpWindowTest, EnterFollowsTheSelectedReference) {
  openHelp(ReferenceContext);
  sendKeys({KbShiftTab, KbEnter});
  EXPECT_EQ(topRows(), (std::vector<std::string>{"Target reached.", ""}));
  EXPECT_EQ(viewer->selected, 1);
  EXPECT_EQ(viewer->delta, Point(0, 0));
  EXPECT_EQ(viewer->limit, Point(78, 1));
  EXPECT_EQ(rows(1), (std::vector<std::string>{pad("Target reached.", 46)}));
  // A topic without references ignores Tab and Enter.
  sendKeys({KbTab, KbEnter});
  EXPECT_EQ(viewer->selected, 1);
  EXPECT_EQ(rows(1), (std::vector<std::string>{pad("Target reached.", 46)}));
}

TEST_F(HelpWindowTest, ClickSelectsAndDoubleClickFollows) {
  openHelp(ReferenceContext);
  const Point second = viewer->toGlobal(Point(16, 0));
  click(second.x, second.y);
  EXPECT_EQ(viewer->selected, 2);
  EXPECT_EQ(topRows()[0], "See first and second.");
  // A click beside the references changes nothing.
  const Point beside = viewer->toGlobal(Point(11, 0));
  click(beside.x, beside.y);
  EXPECT_EQ(viewer->selected, 2);
  click(second.x, second.y, true);
  EXPECT_EQ(rows(3)[0], pad("Help text wraps at the blank nearest to the", 46));
  EXPECT_EQ(viewer->selected, 1);
}

TEST_F(HelpWindowTest, InvalidTopicShowsTheMessageOnTheSecondLine) {
  openHelp(99);
  EXPECT_EQ(rows(3),
            (std::vector<std::string>{pad("", 46), pad(" No help available in this context.", 46),
                                      pad("", 46)}));
  EXPECT_EQ(viewer->limit, Point(78, 2));
}

TEST_F(HelpWindowTest, EscapeEndsTheModalRunAndClosesTheHelpFile) {
  auto* w = app->checkNewView(new HelpWindow(newHelpFile(), PlainContext));
  ASSERT_NE(w, nullptr);
  host().pressKey(KbEsc);
  const uint16_t result = app->execModal(w);
  EXPECT_TRUE(result == CloseCmd || result == CancelCmd) << result;
  EXPECT_EQ(host().keysWaiting(), 0u);
  EXPECT_EQ(streamsDestroyed, 0);
  w->destroy();
  EXPECT_EQ(streamsDestroyed, 1);
}

} // namespace
} // namespace qv::test
