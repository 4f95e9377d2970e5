// The desktop and its background: window cycling, tile and cascade, stored forms.
#include <quillview/app/Desktop.h>

#include <algorithm>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/objects/Stream.h>

namespace qv {

namespace {

constexpr uint8_t BackgroundPaletteEntries[] = {1};

// Hidden windows take no place. Counting and placing both use this test, so the number k handed
// out in tile and cascade runs from n - 1 down to 0.
bool isTileable(const View* p) { return (p->options & Tileable) != 0 && (p->state & Visible) != 0; }

// lo + (hi - lo) * pos / num, truncating.
int divider(int lo, int hi, int num, int pos) {
  // Neighbouring tiles work out their shared edge from the same pos, so truncation leaves no gap
  // or overlap: 80 columns in 3 parts give the edges 0, 26, 53 and 80.
  return lo + static_cast<int>((static_cast<int32_t>(hi - lo) * pos) / num);
}

} // namespace

// --- Background -------------------------------------------------------------------

Background::Background(const Rect& bounds, uint8_t aPattern) : View(bounds) {
  growMode = TrackRight | TrackBottom;
  pattern = aPattern;
}

Background::Background(Stream& s) : View(s) { pattern = s.readU8(); }

// Must write in the order the stream constructor reads: the View's fields, then the pattern.
void Background::store(Stream& s) const {
  View::store(s);
  s.writeU8(pattern);
}

Palette Background::palette() const { return Palette(BackgroundPaletteEntries); }

void Background::draw() {
  // One buffer of cells repeated on every row; a loaded view wider than the buffer
  // gets it one buffer's width at a time, so no cell beyond the buffer is read.
  const int chunk = static_cast<int>(DrawBuffer::size());
  DrawBuffer b;
  b.putRepeated(0, pattern, mapColour(1), static_cast<uint16_t>(chunk));
  for (int x = 0; x < size.x; x += chunk) {
    writeRepeated(x, 0, std::min(chunk, size.x - x), size.y, b.data());
  }
}

// --- Desktop ----------------------------------------------------------------------

Desktop::Desktop(const Rect& bounds) : Desktop(bounds, NoBackground{}) { insertBackground(); }

Desktop::Desktop(const Rect& bounds, NoBackground) : Group(bounds) {
  growMode = TrackRight | TrackBottom;
}

void Desktop::insertBackground() {
  createBackground();
  // An override of createBackground may leave background null, and then nothing is inserted.
  if (background != nullptr) {
    addSubview(background);
  }
}

Desktop::Desktop(Stream& s) : Group(s) {}

void Desktop::createBackground() {
  background = new Background(extent(), DefaultBackgroundPattern);
}

void Desktop::arrangeFailed() {}

void Desktop::onEvent(Event& e) {
  // The group's routing goes first, so a command that a subview consumes is not acted on here as
  // well.
  Group::onEvent(e);
  if (e.what != CommandEvent) {
    return;
  }
  switch (e.message.command) {
  case NextCmd: selectNextSubview(false); break;
  case PrevCmd:
    if (current != nullptr) {
      current->placeBefore(background);
    }
    break;
  // Other commands go back unconsumed; the application, for one, acts on QuitCmd only after its
  // subviews have seen it.
  default: return;
  }
  consumeEvent(e);
}

// Starts from the whole part of the square root of n. Six windows give i = 2, raised to 6 / 2 = 3
// below: 2 columns of 3 rows. Five give 2 by 2, and tileRect finds room for the fifth.
TileGrid tileGrid(int n) {
  int i = 1;
  while ((i + 1) * (i + 1) <= n) {
    ++i;
  }
  if (n % i != 0 && n % (i + 1) == 0) {
    ++i;
  }
  if (i < n / i) {
    i = n / i;
  }
  return TileGrid{n / i, i};
}

Rect tileRect(const Rect& r, int n, int k) {
  TileGrid g = tileGrid(n);
  int leftOver = n % g.cols;
  // The first columns hold g.rows tiles each; the last leftOver columns hold one more. With n = 5
  // and k = 3 the grid is 2 by 2, leftOver 1 and full 2, so the tile is in column 1, row 1 of 3.
  // In an area of 80 by 23 at the origin that is x 40 to 80, y 7 to 15.
  int full = (g.cols - leftOver) * g.rows;
  int column = 0;
  int row = 0;
  int tiles = g.rows;
  if (k < full) {
    column = k / g.rows;
    row = k % g.rows;
  } else {
    tiles = g.rows + 1;
    column = (g.cols - leftOver) + (k - full) / tiles;
    row = (k - full) % tiles;
  }
  return Rect(divider(r.a.x, r.b.x, g.cols, column), divider(r.a.y, r.b.y, tiles, row),
              divider(r.a.x, r.b.x, g.cols, column + 1), divider(r.a.y, r.b.y, tiles, row + 1));
}

void Desktop::tile(const Rect& r) {
  int n = 0;
  forEachSubview([&](View* p) { n += isTileable(p) ? 1 : 0; });
  // For n = 0 tileGrid answers 0 columns, which the division below could not take.
  if (n < 1) {
    return;
  }
  TileGrid g = tileGrid(n);
  if (r.width() / g.cols == 0 || r.height() / g.rows == 0) {
    arrangeFailed();
    return;
  }
  int k = n - 1;
  lockDrawing();
  forEachSubview([&](View* p) {
    if (isTileable(p)) {
      Rect t = tileRect(r, n, k);
      p->relocate(t);
      --k;
    }
  });
  unlockDrawing();
}

void Desktop::cascade(const Rect& r) {
  int n = 0;
  View* lastTileable = nullptr;
  forEachSubview([&](View* p) {
    if (isTileable(p)) {
      ++n;
      lastTileable = p;
    }
  });
  if (n < 1) {
    return;
  }
  Point min;
  Point max;
  lastTileable->sizeRange(min, max);
  // The front window is inset by n - 1 cells, so asking for n leaves a cell to spare.
  if (r.width() - n < min.x || r.height() - n < min.y) {
    arrangeFailed();
    return;
  }
  int k = n - 1;
  lockDrawing();
  forEachSubview([&](View* p) {
    if (isTileable(p) && k >= 0) {
      Rect c(r.a.x + k, r.a.y + k, r.b.x, r.b.y);
      p->relocate(c);
      --k;
    }
  });
  unlockDrawing();
}

void registerDesktopTypes() {
  // Static, so the records outlive this call.
  static StreamRegistration records[] = {
      registrationFor<Background>(BackgroundTypeId),
      registrationFor<Desktop>(DesktopTypeId),
  };
  registerTypes(records);
}

} // namespace qv
