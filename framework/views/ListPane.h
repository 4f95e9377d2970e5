// A list pane: an abstract view that shows numbered items (0 .. range - 1) in
// one or more columns, filled top to bottom, keeps one focused item and
// scrolls through the items with a vertical bar (a horizontal bar shifts the
// text). Derived classes supply itemText. The pane and its bars are siblings
// that talk through broadcasts to their owner (ScrollBarMovedCmd,
// ScrollBarClickedCmd; ItemChosenCmd when an item is chosen).
//
// focusItemClamped keeps the focused item inside [0, range - 1]; focusItem
// itself does not clamp. Counts and positions are 32-bit and no step, page or
// column computation on them overflows; the stored form keeps its 16-bit
// fields, each value stored clamped to them.
#pragma once

#include <cstdint>
#include <string>

#include <quillview/views/View.h>

namespace qv {

class ScrollBar;

class ListPane : public View {
public:
  // Selectable, FirstClick, receives broadcasts; sets the bars' steps for
  // `columnCount` columns. Either bar may be none.
  ListPane(const Rect& bounds, int columnCount, ScrollBar* hBar, ScrollBar* vBar);
  // The View's stored form, the two bars as peer references, columnCount,
  // firstShown, focused and range.
  explicit ListPane(Stream& s);

  void applyBounds(const Rect& r) override;
  void draw() override;
  // 1 normal (active), 2 normal (inactive), 3 focused, 4 selected, 5 column
  // divider: entries 26 27 28 29 of a dialog's palette (26 twice).
  Palette palette() const override;
  void onEvent(Event& e) override;
  // Shows the bars while the pane is Active, hides them otherwise, and redraws.
  void changeState(uint16_t flag, bool on) override;
  void store(Stream& s) const override;

  // Focuses item i (no clamping), moves the vertical bar and scrolls so
  // that i is shown.
  virtual void focusItem(int i);
  // The text of item i; a pane made in code that does not replace it ends
  // the program with the abstract-call error. A bare pane read from a stream (a
  // damaged or foreign file) answers empty texts: outside data must not end it.
  virtual std::string itemText(int i, int maxLength);
  // Whether item i is marked as selected; the base answers i == focused.
  virtual bool isItemSelected(int i);
  // Broadcasts ItemChosenCmd (info = this pane) to the owner.
  virtual void chooseItem(int i);
  // FocusItem with i held inside [0, range - 1]; nothing on an empty list.
  virtual void focusItemClamped(int i);

  // The list holds n items; the vertical bar ranges over them.
  void setRange(int n);

  // Width of one column including its divider.
  int columnWidth() const;
  // The item shown at local point m (it may be beyond the range).
  int itemAt(Point m) const;

  ScrollBar* hBar = nullptr;
  ScrollBar* vBar = nullptr;
  int32_t columnCount = 1;
  int32_t firstShown = 0;
  int32_t focused = 0;
  int32_t range = 0;

private:
  int dragTarget(Point m, int current) const;
  void trackPress(Event& e);
  bool keyTarget(uint16_t key, int64_t& newItem) const;
  void onKey(Event& e);
  void onWheel(Event& e);
  void onScrollBarNotice(const Event& e);

  bool loadedFromStream_ = false;
};

} // namespace qv
