// The help window: a centred window that shows one help topic at a time, its
// paragraphs wrapped to the viewer's width and its cross references highlighted.
// Tab and Shift-Tab move the selection between references, Enter or a double
// click follows one (the topic is replaced in place, there is no history), and
// Escape closes the window through the close command.
//
// The viewer owns the help file and the topic it shows; a window is run modally
// once and destroyed, and is never stored.
#pragma once

#include <cstdint>

#include <quillview/views/ScrollingView.h>
#include <quillview/views/Window.h>

namespace qv {

class HelpFile;
class HelpTopic;

class HelpViewer : public ScrollingView {
public:
  // Selectable, follows the owner's right and bottom edges; takes `file` and shows
  // the topic for `context`, the first cross reference selected.
  HelpViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, HelpFile* file,
             uint16_t context);

  void destroy() override;
  // Also re-wraps the topic to the new width.
  void applyBounds(const Rect& r) override;
  // 1 text, 2 cross reference, 3 selected cross reference: entries 6 7 8 of the window.
  void draw() override;
  Palette palette() const override;
  void onEvent(Event& e) override;

  // Replaces the topic by the one for `context` and scrolls to its start.
  void switchToTopic(uint16_t context);
  // Scrolls so that the selected cross reference is in view.
  void makeSelectVisible();

  // The help file's topic for `context`; the invalid topic without a help file.
  HelpTopic* topicFor(uint16_t context);

  HelpFile* helpFile = nullptr;
  HelpTopic* topic = nullptr;
  uint16_t selected = 1; // 1-based
};

class HelpWindow : public Window {
public:
  // 50 by 18, "Help", no number, centred; a viewer inside, which takes `file`.
  HelpWindow(HelpFile* file, uint16_t context);
  // The application's help colours, 64 to 71.
  Palette palette() const override;
};

} // namespace qv
