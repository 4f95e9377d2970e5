/*
 * Connects an input line to its list of earlier texts. The button records the line's text when
 * told to and, on a click or the Down key, runs a popup window modally over the line. The popup's
 * pane reads the shared store by history id and ends the run with OkCmd or CancelCmd; after OkCmd
 * the button copies the focused entry into the line. The window must stay alive until that text
 * has been read.
 */
#include <quillview/dialogs/History.h>

#include <algorithm>

#include <quillview/app/Application.h>
#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/host/TextRule.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/dialogs/HistoryStore.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/objects/Stream.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

// Button, sides.
constexpr uint8_t historyButtonPalette[] = {22, 23};
// Into the history window's palette.
constexpr uint8_t historyPanePalette[] = {6, 6, 7, 6, 6};
// Frame passive and active, frame icons, bar page, bar icons, list normal, list focused.
constexpr uint8_t historyPopupPalette[] = {19, 19, 21, 24, 25, 19, 20};

// A down arrow between two half blocks; the arrow in the highlight colour.
constexpr char historyIcon[] = "\xDE~\x19~\xDD";

// The store keys its lists by one byte, so ids that differ by 256 share a list: 257 means list 1.
uint8_t storeId(uint16_t historyId) { return static_cast<uint8_t>(historyId); }

} // namespace

HistoryButton::HistoryButton(const Rect& bounds, InputLine* link_, uint16_t historyId_)
    : View(bounds), link(link_), historyId(historyId_) {
  // Post-processing lets the button see a Down key the focused line did not use, and the broadcast
  // mask brings it the commands that trigger recording.
  options |= PostProcess;
  eventMask |= BroadcastEvent;
}

HistoryButton::HistoryButton(Stream& s) : View(s) {
  readPeerRef(s, link);
  historyId = s.readU16();
}

void HistoryButton::store(Stream& s) const {
  View::store(s);
  writePeerRef(s, link);
  s.writeU16(historyId);
}

Palette HistoryButton::palette() const { return Palette(historyButtonPalette); }

void HistoryButton::draw() {
  DrawBuffer b;
  b.putTildeBytes(0, historyIcon, colourPair(0x0102));
  writeRepeated(0, 0, std::min<int>(size.x, static_cast<int>(DrawBuffer::size())), size.y,
                b.data());
}

void HistoryButton::record() {
  if (link != nullptr) {
    historyAdd(storeId(historyId), link->text);
  }
}

HistoryPopup* HistoryButton::makeHistoryWindow(const Rect& r) {
  auto* window = new HistoryPopup(r, historyId);
  // The link is used untested here and in openList; onEvent calls them only with a link and an
  // owner.
  window->helpNumber = link->helpContext();
  if (theApplication != nullptr) {
    return static_cast<HistoryPopup*>(theApplication->checkNewView(window));
  }
  return window;
}

void HistoryButton::openList() {
  link->makeCurrent();
  // Recording before the window is built puts a non-empty current text at the head of the list.
  record();
  Rect r = link->bounds();
  // The window frames the line and drops below it. A line at rows 5 to 6 gives rows 4 to 13, then
  // 12 after the last step: 8 rows, 6 of them for entries.
  r.a.x -= 1;
  r.a.y -= 1;
  r.b.x += 1;
  r.b.y += 7;
  r.intersect(owner->extent());
  // Done after the clipping, so the owner's bottom row also stays uncovered when the window is cut
  // there.
  r.b.y -= 1;
  if (r.empty()) {
    return;
  }
  HistoryPopup* window = makeHistoryWindow(r);
  if (window == nullptr) {
    return;
  }
  if (owner->execModal(window) == OkCmd) {
    link->setText(window->selectedText());
    link->refresh();
  }
  // Also reached after a cancel, since the window belongs to this call.
  window->destroy();
}

void HistoryButton::onEvent(Event& e) {
  View::onEvent(e);
  if (link == nullptr || owner == nullptr) {
    return;
  }
  // Down opens the list only while the linked line has the focus, so it stays free for other
  // controls.
  const bool downKey =
      e.what == KeyPress && controlToMotionKey(e.keyCode) == KbDown && (link->state & Focused) != 0;
  if (e.what == MousePress || downKey) {
    openList();
    consumeEvent(e);
  } else if (e.what == BroadcastEvent) {
    // The broadcast names the view that lost the focus; losses of other views are not recorded.
    if ((e.message.command == FocusLostCmd && e.message.infoPtr == link) ||
        e.message.command == RecordHistoryCmd) {
      record();
    }
  }
}

HistoryPane::HistoryPane(const Rect& bounds, ScrollBar* aHBar, ScrollBar* aVBar,
                         uint16_t historyId_)
    : ListPane(bounds, 1, aHBar, aVBar), historyId(historyId_) {
  setRange(historyCount(storeId(historyId)));
  if (range > 1) {
    focusItem(1);
  }
  if (hBar != nullptr) {
    int longest = 0;
    for (int i = 0; i < range; ++i) {
      longest = std::max(longest, text::displayWidth(itemText(i, 255)));
    }
    // Lets the bar scroll far enough to show the longest entry: with 30 columns of text in a pane
    // 18 wide the maximum is 15.
    hBar->setRange(1, longest - size.x + 3);
  }
}

Palette HistoryPane::palette() const { return Palette(historyPanePalette); }

std::string HistoryPane::itemText(int i, int) { return historyText(storeId(historyId), i); }

void HistoryPane::onEvent(Event& e) {
  // The ending keys are taken before the base list sees them; the remaining events get its normal
  // handling.
  if ((e.what == MousePress && e.mouse.isDouble != 0) ||
      (e.what == KeyPress && e.keyCode == KbEnter)) {
    finishModal(OkCmd);
    consumeEvent(e);
  } else if ((e.what == KeyPress && e.keyCode == KbEsc) ||
             (e.what == CommandEvent && e.message.command == CancelCmd)) {
    finishModal(CancelCmd);
    consumeEvent(e);
  } else {
    ListPane::onEvent(e);
  }
}

HistoryPopup::HistoryPopup(const Rect& bounds, uint16_t historyId) : Window(bounds, "", 0) {
  flags = CanClose;
  // Called from the constructor, this runs the version of this class, even if a derived class
  // overrides makeViewer.
  makeViewer(historyId);
}

Palette HistoryPopup::palette() const { return Palette(historyPopupPalette); }

std::string HistoryPopup::selectedText() {
  return viewer != nullptr ? viewer->itemText(viewer->focused, 255) : std::string();
}

void HistoryPopup::makeViewer(uint16_t historyId) {
  Rect r = extent();
  r.grow(-1, -1);
  // The bars come first because the pane takes them in its constructor and sets the horizontal
  // range there.
  ScrollBar* hBar = addStandardScrollBar(BarHandlesKeys);
  ScrollBar* vBar = addStandardScrollBar(VerticalBar | BarHandlesKeys);
  viewer = new HistoryPane(r, hBar, vBar, historyId);
  addSubview(viewer);
}

} // namespace qv
