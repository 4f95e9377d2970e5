// The stored form of a window with its frame, a scrolling view and two bars:
// written, read back, and the references between the subviews intact.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTestKit.h"
#include <quillview/objects/MemoryStream.h>
#include <quillview/views/ScrollBar.h>
#include <quillview/views/ScrollingView.h>
#include <quillview/views/ViewRegistration.h>

namespace qv::test {
namespace {

TEST_F(WindowTest, StoredWindowLoadsWithFrameScrollerAndBarLinks) {
  registerViews();
  auto* w = new Window(Rect(5, 2, 45, 14), "Stored", 4);
  ScrollBar* hBar = w->addStandardScrollBar(0);
  ScrollBar* vBar = w->addStandardScrollBar(VerticalBar | BarHandlesKeys);
  auto* area = new ScrollingView(Rect(1, 1, 39, 11), hBar, vBar);
  w->addSubview(area);
  area->setLimit(200, 100);
  area->scrollTo(7, 3);
  w->flags = CanMove | CanClose;
  w->paletteIndex = CyanWindow;
  w->unzoomedBounds = Rect(1, 2, 3, 4);

  MemoryStream s;
  s.writeObject(w);
  ASSERT_TRUE(s.ok());
  // The window's own fields close the record: flags, unzoomedBounds, number,
  // paletteIndex, the frame's index (the backmost of four) and the title.
  const std::vector<uint8_t> tail = {0x05, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,
                                     0x00, 0x04, 0x00, 0x01, 0x00, 0x04, 0x00, 6,
                                     'S',  't',  'o',  'r',  'e',  'd'};
  const std::vector<uint8_t>& bytes = s.bytes();
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(
      std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()),
      tail);
  qv::destroy(w);

  s.seek(0);
  BaseObject* object = s.readObject();
  ASSERT_TRUE(s.ok());
  auto* loaded = dynamic_cast<Window*>(object);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->title, "Stored");
  EXPECT_EQ(loaded->number, 4);
  EXPECT_EQ(loaded->flags, CanMove | CanClose);
  EXPECT_EQ(loaded->paletteIndex, CyanWindow);
  EXPECT_EQ(loaded->unzoomedBounds, Rect(1, 2, 3, 4));
  ASSERT_EQ(loaded->subviewCount(), 4);
  auto* loadedArea = dynamic_cast<ScrollingView*>(loaded->subviewAt(1));
  auto* loadedV = dynamic_cast<ScrollBar*>(loaded->subviewAt(2));
  auto* loadedH = dynamic_cast<ScrollBar*>(loaded->subviewAt(3));
  ASSERT_NE(loadedArea, nullptr);
  ASSERT_NE(loadedV, nullptr);
  ASSERT_NE(loadedH, nullptr);
  EXPECT_EQ(loaded->frame, loaded->subviewAt(4));
  EXPECT_EQ(loadedArea->hBar, loadedH);
  EXPECT_EQ(loadedArea->vBar, loadedV);
  EXPECT_EQ(loaded->current, loadedArea);
  EXPECT_EQ(loadedArea->delta, Point(7, 3));
  EXPECT_EQ(loadedArea->limit, Point(200, 100));
  EXPECT_EQ(loadedH->value, 7);
  EXPECT_EQ(loadedV->maxValue, 90);
  EXPECT_NE(loadedV->options & PostProcess, 0);

  // Inserted, it works as the original did: the bars still drive the view.
  desk->addSubview(loaded);
  expectScreen(host(), {"╔═[■]═══════════ Stored ═════════════4═╗"}, Rect(5, 3, 45, 4));
  loadedV->changeValue(20);
  EXPECT_EQ(loadedArea->delta, Point(7, 20));
}

TEST(WindowStoredForm, ATruncatedRecordLoadsNothing) {
  registerViews();
  auto* w = new Window(Rect(0, 0, 20, 8), "T", 1);
  MemoryStream s;
  s.writeObject(w);
  qv::destroy(w);
  std::vector<uint8_t> bytes = s.bytes();
  bytes.resize(bytes.size() - 3);
  MemoryStream cut(bytes);
  EXPECT_EQ(cut.readObject(), nullptr);
  EXPECT_NE(cut.status, StreamOk);
}

} // namespace
} // namespace qv::test
