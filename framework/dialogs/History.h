// The history list of an input line: a small arrow button beside the line
// that opens a drop-down window of the texts entered earlier under the same
// history id, newest first, and copies the one picked into the line. Every
// button press in the dialog, and the line losing the focus, records the
// line's current text in the shared history store.
#pragma once

#include <cstdint>
#include <string>

#include <quillview/views/ListPane.h>
#include <quillview/views/Window.h>

namespace qv {

class InputLine;
class HistoryPopup;

class HistoryButton : public View {
public:
  // Post-process only (never selected); receives broadcasts.
  HistoryButton(const Rect& bounds, InputLine* link, uint16_t historyId);
  // The View's stored form, the link as a peer reference and the id.
  explicit HistoryButton(Stream& s);

  void draw() override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // The window to run over `r`, with the link's help context; none when it cannot be made.
  virtual HistoryPopup* makeHistoryWindow(const Rect& r);

  InputLine* link = nullptr;
  uint16_t historyId = 0;

private:
  void openList();
  void record();
};

// The list inside the history window: the entries of one history id.
class HistoryPane : public ListPane {
public:
  // Focuses the second entry (the first is the line's current text).
  HistoryPane(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, uint16_t historyId);

  Palette palette() const override;
  std::string itemText(int i, int maxLength) override;
  // Enter or a double click ends the run with OkCmd; Esc or CancelCmd with CancelCmd.
  void onEvent(Event& e) override;

  uint16_t historyId = 0;
};

// The drop-down window of a history button; exists only while it runs.
class HistoryPopup : public Window {
public:
  HistoryPopup(const Rect& bounds, uint16_t historyId);

  Palette palette() const override;

  // The text of the focused entry.
  virtual std::string selectedText();
  // Builds the viewer with its two scroll bars and inserts it.
  virtual void makeViewer(uint16_t historyId);

  HistoryPane* viewer = nullptr;
};

} // namespace qv
