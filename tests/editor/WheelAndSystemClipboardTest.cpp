// The editor family and input lines with the mouse wheel and the system clipboard:
// a notch scrolls an editor through its bars (and is left to the owner by an editor
// without them); every copy and cut hands the text to the host's clipboard as well,
// while a cut still needs the editor's own clipboard before it deletes anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "support/ScreenPicture.h"
#include <quillview/dialogs/InputLine.h>
#include <quillview/editor/Memo.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {
namespace {

class WheelAndSystemClipboardTest : public EditorTest {
protected:
  Event notch(uint8_t direction, int x, int y) {
    Event e;
    e.what = MouseWheel;
    e.mouse.wheel = direction;
    e.mouse.where = Point(static_cast<int16_t>(x), static_cast<int16_t>(y));
    root->onEvent(e);
    return e;
  }
  const std::vector<std::string>& copies() { return host().systemClipboard(); }
};

TEST_F(WheelAndSystemClipboardTest, AnEditorScrollsThroughItsBars) {
  Editor* e = addBarredEditor().editor;
  loadText(e->content, numberedLines(40));
  e->content.update(UpdateCursor);
  EXPECT_EQ(notch(WheelDown, 4, 2).what, NoEvent);
  notch(WheelDown, 4, 2);
  EXPECT_EQ(e->content.scrollOffset.y, 6);
  expectScreen(host(), {"line 6                        "}, Rect(0, 0, 30, 1));
  notch(WheelUp, 4, 2);
  notch(WheelRight, 4, 2);
  EXPECT_EQ(e->content.scrollOffset, (TextPoint{3, 3}));
  EXPECT_EQ(textPicture(e->content).substr(0, 8), "|line 0\n") << "the cursor stays";
  for (int i = 0; i < 20; ++i) {
    notch(WheelDown, 4, 2);
  }
  EXPECT_EQ(e->content.scrollOffset.y, 41 - 5) << "no further than the end";
}

TEST_F(WheelAndSystemClipboardTest, AnEditorWithoutBarsLeavesTheNotchToItsOwner) {
  auto* memo = new Memo(Rect(0, 0, 20, 3), nullptr, nullptr, nullptr, 256);
  root->addSubview(memo);
  loadText(memo->content, "a\nb\nc\nd\ne\nf\n");
  EXPECT_EQ(notch(WheelDown, 2, 1).what, MouseWheel) << "not consumed";
  EXPECT_EQ(memo->content.scrollOffset.y, 0);
}

TEST_F(WheelAndSystemClipboardTest, CopyAndCutReachTheSystemClipboard) {
  auto* clip = new Editor(Rect(0, 10, 30, 12), nullptr, nullptr, nullptr, 1024);
  root->addSubview(clip);
  theClipboard = clip;
  auto* e = new Editor(Rect(0, 0, 30, 5), nullptr, nullptr, nullptr, 1024);
  root->addSubview(e);
  loadText(e->content, "one |t\xC3\xA9\r\ntwo three");
  e->content.setSelection(4, 12, false);
  pressKey(host(), *e, {KbCtrlIns});
  EXPECT_EQ(copies(), (std::vector<std::string>{"t\xC3\xA9\r\ntwo"}))
      << "the bytes as the editor holds them; the host makes them the system's text";
  EXPECT_EQ(textPicture(clip->content), "<t\xC3\xA9\r\ntwo|>");
  pressKey(host(), *e, {KbCtrlIns}); // the selection stays: the same text again
  EXPECT_EQ(copies().size(), 2u);
  e->content.setSelection(0, 4, false);
  pressKey(host(), *e, {KbShiftDel});
  EXPECT_EQ(copies().back(), "one ");
  EXPECT_EQ(textPicture(e->content).substr(0, 4), "|t\xC3\xA9");
  pressKey(host(), *e, {KbCtrlIns}); // nothing selected: nothing sent
  EXPECT_EQ(copies().size(), 3u);

  // Without the editor's own clipboard a copy still reaches the system, but a cut
  // keeps its text: the system may not take it.
  clip->destroy();
  ASSERT_EQ(theClipboard, nullptr);
  e->content.setSelection(0, 2, false);
  pressKey(host(), *e, {KbShiftDel});
  EXPECT_EQ(copies().back(), "t\xC3");
  EXPECT_EQ(e->content.textLength, 14) << "nothing deleted";
}

TEST_F(WheelAndSystemClipboardTest, InputLineCopyAndCutReachTheSystemClipboard) {
  auto* line = new InputLine(Rect(0, 20, 20, 21), 40);
  root->addSubview(line);
  line->makeCurrent();
  line->setText("hello w\xC3\xB6rld");
  pressKey(host(), *line, {KbCtrlIns});
  EXPECT_EQ(copies(), (std::vector<std::string>{"hello w\xC3\xB6rld"}));
  line->selectionStart = 6;
  line->selectionEnd = 12;
  pressKey(host(), *line, {KbShiftDel});
  EXPECT_EQ(copies().back(), "w\xC3\xB6rld");
  EXPECT_EQ(line->text, "hello ");
  pressKey(host(), *line, {KbCtrlIns}); // nothing selected
  EXPECT_EQ(copies().size(), 2u);
}

} // namespace
} // namespace qv::test
