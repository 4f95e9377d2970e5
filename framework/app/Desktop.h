// The desktop: the group between the menu bar and the status line that holds
// the program's windows in front of a patterned background. It cycles the
// current window (NextCmd, PrevCmd) and arranges the tileable windows in a
// grid (tile) or a staircase (cascade). With too little room it moves nothing.
#pragma once

#include <cstdint>

#include <quillview/views/Group.h>

namespace qv {

class Stream;

constexpr uint8_t DefaultBackgroundPattern = 0xB0;

class Background : public View {
public:
  // Grows with its owner on both edges.
  Background(const Rect& bounds, uint8_t aPattern);
  // The View's stored fields, then the pattern byte.
  explicit Background(Stream& s);

  // Every cell the pattern character in colour 1.
  void draw() override;
  Palette palette() const override;
  void store(Stream& s) const override;

  uint8_t pattern = 0;
};

class Desktop : public Group {
public:
  // The group, growing with its owner, with the background as its backmost subview.
  explicit Desktop(const Rect& bounds);
  // A loaded desktop has its stored subviews and no background reference.
  explicit Desktop(Stream& s);

  // NextCmd brings the backmost window to the front; PrevCmd sends the front one to
  // the back (just in front of the background).
  void onEvent(Event& e) override;

  // Makes the background (pattern 0xB0 on the whole extent). A constructor does not
  // reach a derived class's override: a desktop that replaces it is built with the
  // NoBackground constructor and calls insertBackground() in its own constructor.
  virtual void createBackground();
  // Called when tile or cascade has too little room; does nothing here.
  virtual void arrangeFailed();

  // Arranges the Visible subviews with the Tileable option inside r (own
  // coordinates): in columns of tiles, the frontmost window last.
  void tile(const Rect& r);
  // Each tileable window one cell further right and down than the one behind it, all
  // ending at r's bottom-right corner; the backmost gets all of r.
  void cascade(const Rect& r);

  Background* background = nullptr;

protected:
  struct NoBackground {};
  // The group alone, growing with its owner; no background yet.
  Desktop(const Rect& bounds, NoBackground);
  // createBackground(), then the background (if any) inserted as the backmost subview.
  void insertBackground();
};

// The grid tile() uses for n windows: rows >= cols.
struct TileGrid {
  int cols = 0;
  int rows = 0;
};
TileGrid tileGrid(int n);
// The rectangle of tile `k` (0 = backmost) of n tiles inside r.
Rect tileRect(const Rect& r, int n, int k);

// Registers Background (30) and Desktop (31) with the streams.
void registerDesktopTypes();

} // namespace qv
