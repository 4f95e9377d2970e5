/*
 * Shows one help topic in a scrolling view inside a modal window and lets the user step through
 * its cross references and follow them. The viewer asks the help file for a topic, sets the wrap
 * width and only then takes the line count as its scroll limit; construction, resizing and topic
 * changes all keep that order. Drawing, clicking and scrolling share one convention: columns count
 * from 0, topic lines from 1, so the rows in view are lines delta.y + 1 to delta.y + size.y.
 * Escape takes a detour: it posts a close command, and that command ends the modal run when it
 * comes back.
 */
#include "HelpWindow.h"

#include <algorithm>

#include "HelpFile.h"
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/views/Group.h>

namespace qv {

namespace {

// Each number is a position in the window's palette, so the viewer's colour 1 is window entry 6,
// which is 69 below; colours 2 and 3 reach 70 and 71 the same way.
constexpr uint8_t HelpViewerPalette[] = {6, 7, 8};
constexpr uint8_t HelpWindowPalette[] = {64, 65, 66, 67, 68, 69, 70, 71};
// The horizontal limit: help text is written for 78 columns.
constexpr int HelpTextColumns = 78;

} // namespace

HelpViewer::HelpViewer(const Rect& bounds, ScrollBar* hBar_, ScrollBar* vBar_, HelpFile* file,
                       uint16_t context)
    : ScrollingView(bounds, hBar_, vBar_), helpFile(file) {
  options |= Selectable;
  growMode = TrackRight | TrackBottom;
  topic = topicFor(context);
  // The line count depends on the wrap width, so the width must be set before numLines is asked
  // for the limit.
  topic->setWidth(size.x);
  setLimit(HelpTextColumns, topic->numLines());
  selected = 1;
}

// Yields a topic even without a file, so the other methods use `topic` with no null check. The
// caller owns the result.
HelpTopic* HelpViewer::topicFor(uint16_t context) {
  return helpFile != nullptr ? helpFile->topic(context) : HelpTopic::makeInvalidTopic();
}

// Both pointers are copied first, so no member is read once the base class has torn the view down.
// The help file goes last; its own destroy may still write the index and header.
void HelpViewer::destroy() {
  HelpFile* file = helpFile;
  HelpTopic* shown = topic;
  ScrollingView::destroy();
  qv::destroy(shown);
  qv::destroy(file);
}

void HelpViewer::applyBounds(const Rect& r) {
  ScrollingView::applyBounds(r);
  topic->setWidth(size.x);
  // A new width changes only the number of lines; the horizontal limit stays at the value the
  // constructor gave it.
  setLimit(limit.x, topic->numLines());
}

Palette HelpViewer::palette() const { return Palette(HelpViewerPalette); }

void HelpViewer::draw() {
  const uint8_t normal = mapColour(1);
  const uint8_t reference = mapColour(2);
  const uint8_t selectedColour = mapColour(3);
  const int w = size.x;
  const int h = size.y;
  topic->setWidth(w);

  // The first reference on or below the top line shown.
  const int count = topic->crossRefCount();
  int k = 0;
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  if (count > 0) {
    k = 1;
    topic->crossRefLocation(k, at, length, target);
    // References on lines up to delta.y lie above the view and are skipped. This walk and the one
    // in the row loop move forward only, so they rely on the references standing in text order.
    while (k < count && at.y <= delta.y) {
      ++k;
      topic->crossRefLocation(k, at, length, target);
    }
  }

  DrawBuffer line;
  for (int y = 1; y <= h; ++y) {
    line.putRepeated(0, ' ', normal, static_cast<uint16_t>(w));
    const std::string text = topic->line(y + delta.y);
    // From column delta.x: a wide character cut by the left edge shows as a blank.
    size_t from = text::offsetOfColumn(text, std::max<int>(delta.x, 0));
    int first = 0;
    if (from < text.size() && text::columnOfOffset(text, from) < delta.x) {
      from = text::nextBoundary(text, from);
      // The cut character's remaining half keeps the blank already in cell 0, and the text resumes
      // in cell 1.
      first = 1;
    }
    if (from < text.size() && first < w) {
      putString(std::span<Cell>(line.data() + first, static_cast<size_t>(w - first)),
                std::string_view(text).substr(from), normal);
    }
    // A loop, since one line may hold several references.
    while (k > 0 && at.y == y + delta.y) {
      int x = at.x;
      int cells = length;
      // Cuts off the part left of the view: a reference at column 5 of length 10 with delta.x 8
      // keeps 7 cells from column 8, painted at cells 0 to 6. One wholly to the left gets a
      // negative count and paints nothing.
      if (x < delta.x) {
        cells -= delta.x - x;
        x = delta.x;
      }
      const uint8_t colour = k == selected ? selectedColour : reference;
      for (int c = std::max(x - delta.x, 0); c < std::min(x - delta.x + cells, w); ++c) {
        line.putAttribute(c, colour);
      }
      if (k < count) {
        ++k;
        topic->crossRefLocation(k, at, length, target);
      } else {
        at.y = 0; // matches no line
      }
    }
    writeCells(0, y - 1, w, 1, line);
  }
}

void HelpViewer::makeSelectVisible() {
  Point at;
  uint8_t length = 0;
  uint16_t target = 0;
  if (!topic->crossRefLocation(selected, at, length, target)) {
    return;
  }
  ScrollPoint d = delta;
  if (at.x < d.x) {
    d.x = at.x;
  } else if (at.x + length > d.x + size.x) {
    // With 46 columns, a reference at column 50 of length 10 gives 15, so columns 15 to 60 show
    // and one spare column follows its end.
    d.x = static_cast<int16_t>(at.x + length - size.x + 1);
  }
  if (at.y <= d.y) {
    d.y = static_cast<int16_t>(at.y - 1);
  }
  if (d.y + size.y < at.y) {
    d.y = static_cast<int16_t>(at.y - size.y);
  }
  if (d != delta) {
    scrollTo(d.x, d.y);
  }
}

// The old topic is destroyed before the new one is fetched, so nothing may hold on to it across
// this call. `limit.x` is kept, as the text's column limit is the same for every topic.
void HelpViewer::switchToTopic(uint16_t context) {
  qv::destroy(topic);
  topic = topicFor(context);
  topic->setWidth(size.x);
  scrollTo(0, 0);
  setLimit(limit.x, topic->numLines());
  selected = 1;
  refresh();
}

void HelpViewer::onEvent(Event& e) {
  ScrollingView::onEvent(e);
  const int count = topic->crossRefCount();
  switch (e.what) {
  case KeyPress:
    switch (e.keyCode) {
    case KbTab:
      if (count > 0) {
        // Wraps round: with 3 references, Tab goes from 3 to 1 and Shift-Tab from 1 to 3.
        selected = static_cast<uint16_t>(selected >= count ? 1 : selected + 1);
        makeSelectVisible();
      }
      break;
    case KbShiftTab:
      if (count > 0) {
        selected = static_cast<uint16_t>(selected <= 1 ? count : selected - 1);
        makeSelectVisible();
      }
      break;
    case KbEnter:
      // In a topic without references `selected` is still 1 and `count` is 0, so Enter follows
      // nothing.
      if (selected <= count) {
        Point at;
        uint8_t length = 0;
        uint16_t target = 0;
        topic->crossRefLocation(selected, at, length, target);
        switchToTopic(target);
      }
      break;
    case KbEsc: {
      postEvent(Event::command(CloseCmd));
      break;
    }
    // Other keys return here unconsumed, for other views to use.
    default: return;
    }
    refresh();
    consumeEvent(e);
    break;
  case MousePress: {
    Point mouse = toLocal(e.mouse.where);
    mouse.x = static_cast<int16_t>(mouse.x + delta.x);
    mouse.y = static_cast<int16_t>(mouse.y + delta.y);
    for (int i = 1; i <= count; ++i) {
      Point at;
      uint8_t length = 0;
      uint16_t target = 0;
      topic->crossRefLocation(i, at, length, target);
      // `mouse.y` counts from 0 and `at.y` from 1, hence the added 1.
      if (at.y == mouse.y + 1 && at.x <= mouse.x && mouse.x < at.x + length) {
        selected = static_cast<uint16_t>(i);
        refresh();
        if (e.mouse.isDouble != 0) {
          switchToTopic(target);
        }
        consumeEvent(e);
        // Leaves the loop at the first hit. It must not go on after a double click, because
        // `count` belongs to the topic just replaced.
        break;
      }
    }
    break;
  }
  case CommandEvent:
    if (e.message.command == CloseCmd && owner != nullptr && (owner->state & Modal) != 0) {
      owner->finishModal(CloseCmd);
      consumeEvent(e);
    }
    break;
  default: break;
  }
}

HelpWindow::HelpWindow(HelpFile* file, uint16_t context) : Window(Rect(0, 0, 50, 18), "Help", 0) {
  options |= Centered;
  // The bars are made first because the viewer takes them in its constructor.
  ScrollBar* h = addStandardScrollBar(BarHandlesKeys);
  ScrollBar* v = addStandardScrollBar(VerticalBar | BarHandlesKeys);
  addSubview(new HelpViewer(Rect(2, 1, 48, 17), h, v, file, context));
}

Palette HelpWindow::palette() const { return Palette(HelpWindowPalette); }

} // namespace qv
