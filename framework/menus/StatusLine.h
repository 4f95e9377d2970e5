// The status line: the bottom line of hot-key entries ("~F1~ Help") chosen by
// the help context of the view the user works in, turning their keys and
// clicks into commands, with an optional hint after them. The status line owns
// every definition, entry and text it holds. It never issues a disabled command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/views/View.h>

namespace qv {

class Stream;

struct StatusEntry {
  StatusEntry* next = nullptr;
  // "~" marks the highlighted part; empty makes the entry invisible (its key still works).
  std::string text;
  uint16_t keyCode = 0;
  uint16_t command = 0;
};

// The entries shown while the help context is in min ... max (inclusive, unsigned).
struct StatusRange {
  StatusRange* next = nullptr;
  uint16_t min = 0;
  uint16_t max = 0;
  StatusEntry* items = nullptr;
};

StatusRange* makeStatusRange(uint16_t min, uint16_t max, StatusEntry* items, StatusRange* next);
// The entry is made also for an empty text.
StatusEntry* makeStatusEntry(std::string_view text, uint16_t keyCode, uint16_t command,
                             StatusEntry* next);
// Frees a chain of definitions with their entries; none does nothing.
void freeStatusRanges(StatusRange* defs);

class StatusLine : public View {
public:
  // Sees keys before the focused view, stays at the bottom spanning the width,
  // and takes the entries for help context 0.
  StatusLine(const Rect& bounds, StatusRange* aDefs);
  // The View's stored fields, then the definitions; the entries for the loaded help
  // context are chosen afterwards.
  explicit StatusLine(Stream& s);

  // Frees every definition, entry and text, then the view.
  void destroy() override;
  void draw() override;
  Palette palette() const override;
  void onEvent(Event& e) override;
  void store(Stream& s) const override;

  // Text shown after the entries for `context`; empty here, programs replace it.
  virtual std::string hint(uint16_t context);
  // Follows the help context of the view running modally; redraws when it changed.
  virtual void update();

  // The entry covering local point p, none beyond the entries or off line 0.
  StatusEntry* entryAt(Point p) const;

  StatusEntry* items = nullptr;
  StatusRange* defs = nullptr;

private:
  void findItems();
  void drawSelected(const StatusEntry* selected);
};

} // namespace qv
