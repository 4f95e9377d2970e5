#include <quillview/devices/host/ScreenEncoder.h>

#include <algorithm>
#include <cstring>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/TextRule.h>

namespace qv {

namespace {

constexpr Cell BlankCell = makeCell(' ', 0x07);
// What the flush records for a cell the terminal shows but no cell describes
// (the other half of a two-column glyph it overwrote); never equal to a cell.
constexpr Cell UnknownCell = 0xFF3FFFFF; // neither half of a wide glyph; no cluster has that index
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI.
constexpr uint8_t ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The VGA's own RGB values of the 16 colours, in PC order.
constexpr uint32_t vgaRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// How light each PC colour looks, for the monochrome rendition.
constexpr uint8_t lightness[16] = {0, 1, 3, 4, 2, 3, 4, 6, 3, 5, 7, 8, 6, 7, 9, 10};
constexpr int Bold = 1;
constexpr int Underline = 2;
constexpr int Reverse = 4;
// The longest gap of unchanged cells the flush considers sending again instead of
// moving over it.
constexpr int MaxOverwrite = 16;
// A scrolled region costs about this much besides the rows it brings in.
constexpr size_t ScrollOverhead = 16;

size_t digits(unsigned n) {
  size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

void appendNumber(std::string& out, unsigned n) {
  char buffer[12];
  size_t i = sizeof buffer;
  do {
    buffer[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  out.append(buffer + i, sizeof buffer - i);
}

// CSI n X with n omitted when it is 1.
void appendCsiCount(std::string& out, unsigned n, char final) {
  out += "\x1b[";
  if (n != 1) {
    appendNumber(out, n);
  }
  out += final;
}

size_t csiCountCost(unsigned n) { return 3 + (n != 1 ? digits(n) : 0); }

size_t cupCost(int x, int y) {
  if (x == 0 && y == 0) {
    return 3;
  }
  if (x == 0) {
    return 3 + digits(static_cast<unsigned>(y + 1));
  }
  return 4 + digits(static_cast<unsigned>(y + 1)) + digits(static_cast<unsigned>(x + 1));
}

void appendCup(std::string& out, int x, int y) {
  out += "\x1b[";
  if (x != 0 || y != 0) {
    appendNumber(out, static_cast<unsigned>(y + 1));
    if (x != 0) {
      out += ';';
      appendNumber(out, static_cast<unsigned>(x + 1));
    }
  }
  out += 'H';
}

uint64_t hashRow(const Cell* row, size_t width) {
  // Four cells at a time; collisions only cost bytes, a matched row is compared cell by
  // cell before it is used.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ width;
  size_t i = 0;
  for (; i + 4 <= width; i += 4) {
    uint64_t chunk[2];
    std::memcpy(chunk, row + i, sizeof chunk);
    h = (h ^ chunk[0] ^ (chunk[1] * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  for (; i < width; ++i) {
    h = (h ^ row[i]) * 0xC4CEB9FE1A85EC53ull;
  }
  return h ^ (h >> 32);
}

bool blankCharacter(Cell c) { return (c & CellCharacterMask) == ' '; }

// The scalar a one-code-point cell sends: never a control character, never a
// surrogate, whatever bits the cell holds.
char32_t sentScalar(Cell c) {
  const char32_t cp = c & (CellClusterFlag - 1);
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(cp));
    return glyph < 0x20 || glyph == 0x7F ? ' ' : glyph;
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0xFFFD;
  }
  return cp;
}

// Whether the cell goes out as one byte (the only characters REP repeats).
bool oneByte(Cell c) {
  const Cell g = c & CellCharacterMask;
  return g >= 0x20 && g < 0x7F;
}

size_t glyphCost(Cell c) {
  if (cellIsContinuation(c)) {
    return 0;
  }
  if (oneByte(c)) {
    return 1;
  }
  if ((c & CellClusterFlag) != 0) {
    std::string t;
    text::appendCellText(t, c);
    return t.size();
  }
  const char32_t cp = sentScalar(c);
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

void appendGlyph(Cell c, std::string& out) {
  if (cellIsContinuation(c)) {
    return; // the lead's glyph covered it
  }
  if (oneByte(c)) {
    out += static_cast<char>(c & 0x7F);
    return;
  }
  if ((c & CellClusterFlag) != 0) {
    text::appendCellText(out, c);
    return;
  }
  appendUtf8(out, sentScalar(c));
}

// The entry of the 256-colour palette nearest to `rgb` among 16-255 (the 6x6x6 cube
// and the grey ramp): entries 0-15 are the theme's own and would defeat the point.
constexpr unsigned nearest256(uint32_t rgb) {
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  const int c[3] = {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                    static_cast<int>(rgb & 0xFF)};
  unsigned best = 16;
  int bestDistance = 1 << 30;
  auto consider = [&](unsigned index, int r, int g, int b) {
    const int d = (r - c[0]) * (r - c[0]) + (g - c[1]) * (g - c[1]) + (b - c[2]) * (b - c[2]);
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  };
  for (unsigned i = 0; i < 216; ++i) {
    consider(16 + i, levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
  }
  for (unsigned i = 0; i < 24; ++i) {
    const int grey = static_cast<int>(8 + 10 * i);
    consider(232 + i, grey, grey, grey);
  }
  return best;
}

constexpr std::array<uint8_t, 16> vga256 = [] {
  std::array<uint8_t, 16> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<uint8_t>(nearest256(vgaRgb[i]));
  }
  return table;
}();

// One colour's SGR parameters: `base` 30 for the foreground, 40 for the background.
void appendColour(std::string& out, ExactColours exact, int colour, unsigned base) {
  switch (exact) {
  case ExactColours::None:
    appendNumber(out,
                 (colour & 8) ? base + 60 + ansiColour[colour & 7] : base + ansiColour[colour & 7]);
    break;
  case ExactColours::Palette256:
    appendNumber(out, base + 8);
    out += ";5;";
    appendNumber(out, vga256[colour]);
    break;
  case ExactColours::Rgb:
    appendNumber(out, base + 8);
    out += ";2;";
    appendNumber(out, vgaRgb[colour] >> 16);
    out += ';';
    appendNumber(out, (vgaRgb[colour] >> 8) & 0xFF);
    out += ';';
    appendNumber(out, vgaRgb[colour] & 0xFF);
    break;
  }
}

} // namespace

ScreenEncoder::ScreenEncoder(const ScreenEncoderOptions& options) : options_(options) {}

void ScreenEncoder::setOptions(const ScreenEncoderOptions& options) {
  options_ = options;
  invalidate();
}

void ScreenEncoder::invalidate() {
  std::fill(rowKnown_.begin(), rowKnown_.end(), 0);
  std::fill(shownHashKnown_.begin(), shownHashKnown_.end(), 0);
  pen_ = -1;
  cursorX_ = -1;
  cursorY_ = -1;
  cursorVisible_ = -1;
  cursorBlock_ = -1;
}

void ScreenEncoder::resize(uint16_t width, uint16_t height) {
  width_ = width;
  height_ = height;
  const size_t cells = size_t{width} * height;
  shown_.assign(cells, BlankCell);
  next_.assign(cells, BlankCell);
  rowKnown_.assign(height, 0);
  changed_.assign(height, 0);
  nextHash_.assign(height, 0);
  shownHash_.assign(height, 0);
  shownHashKnown_.assign(height, 0);
  invalidate();
}

int ScreenEncoder::penKey(uint8_t attribute) const {
  if (options_.colour) {
    return attribute;
  }
  const int fg = attribute & 0x0F;
  const int bg = attribute >> 4;
  int key = 0;
  const bool reverse = lightness[bg] > lightness[fg];
  key |= reverse ? Reverse : 0;
  key |= (fg & 8) ? Bold : 0;
  key |= (options_.underline && !reverse && (fg & 7) == 1) ? Underline : 0;
  return key;
}

void ScreenEncoder::setPen(uint8_t attribute, std::string& out) {
  const int key = penKey(attribute);
  if (key == pen_) {
    return;
  }
  out += "\x1b[";
  if (options_.colour) {
    const int fg = key & 0x0F;
    const int bg = key >> 4;
    const bool all = pen_ < 0;
    bool first = true;
    auto param = [&](int colour, unsigned base) {
      if (!first) {
        out += ';';
      }
      first = false;
      appendColour(out, options_.exactColours, colour, base);
    };
    if (all) {
      out += '0';
      first = false;
    }
    if (all || fg != (pen_ & 0x0F)) {
      param(fg, 30);
    }
    if (all || bg != (pen_ >> 4)) {
      param(bg, 40);
    }
  } else if (pen_ < 0) {
    out += '0';
    out += (key & Bold) ? ";1" : "";
    out += (key & Underline) ? ";4" : "";
    out += (key & Reverse) ? ";7" : "";
  } else {
    bool first = true;
    auto change = [&](int bit, const char* on, const char* off) {
      if ((key & bit) == (pen_ & bit)) {
        return;
      }
      if (!first) {
        out += ';';
      }
      first = false;
      out += (key & bit) ? on : off;
    };
    change(Bold, "1", "22");
    change(Underline, "4", "24");
    change(Reverse, "7", "27");
  }
  out += 'm';
  pen_ = key;
}

// Whether the unchanged cells [from, to) of row y can be sent again with the pen in
// force, and what that costs.
bool ScreenEncoder::overwriteCost(int y, int from, int to, size_t& cost) const {
  if (to - from > MaxOverwrite || !rowKnown_[y] || pen_ < 0) {
    return false;
  }
  // Never from the right half of a glyph, never stopping inside one.
  if ((from < to && cellIsContinuation(next(from, y))) ||
      (to > from && cellIsWide(next(to - 1, y)))) {
    return false;
  }
  cost = 0;
  for (int x = from; x < to; ++x) {
    const Cell c = next(x, y);
    if (c != shown(x, y) || penKey(cellAttribute(c)) != pen_) {
      return false;
    }
    cost += glyphCost(c);
  }
  return true;
}

void ScreenEncoder::appendOverwrite(int y, int from, int to, std::string& out) {
  for (int x = from; x < to; ++x) {
    appendGlyph(next(x, y), out);
  }
}

// A way to move the cursor: absolute, or relative from its column (or column 0
// after a carriage return), and what it costs.
struct ScreenEncoder::MovePlan {
  enum class Horizontal { None, Forward, Back, Backspaces, Overwrite };
  size_t cost = SIZE_MAX;
  bool absolute = true;
  bool carriageReturn = false;
  int fromX = 0;
  Horizontal horizontal = Horizontal::None;
};

namespace {

// The cost of moving dy rows: line feeds or a count down, a count up.
size_t verticalMoveCost(int dy) {
  if (dy > 0) {
    return std::min<size_t>(static_cast<size_t>(dy), csiCountCost(static_cast<unsigned>(dy)));
  }
  return dy < 0 ? csiCountCost(static_cast<unsigned>(-dy)) : 0;
}

} // namespace

ScreenEncoder::MovePlan ScreenEncoder::relativeMove(int x, int y, bool carriageReturn) const {
  using Horizontal = MovePlan::Horizontal;
  const int fromX = carriageReturn ? 0 : cursorX_;
  MovePlan p;
  p.absolute = false;
  p.carriageReturn = carriageReturn;
  p.fromX = fromX;
  size_t horizontal = 0;
  if (x > fromX) {
    horizontal = csiCountCost(static_cast<unsigned>(x - fromX));
    p.horizontal = Horizontal::Forward;
    size_t over = 0;
    if (overwriteCost(y, fromX, x, over) && over <= horizontal) {
      horizontal = over;
      p.horizontal = Horizontal::Overwrite;
    }
  } else if (x < fromX) {
    const auto n = static_cast<unsigned>(fromX - x);
    horizontal = csiCountCost(n);
    p.horizontal = Horizontal::Back;
    if (n < horizontal) {
      horizontal = n;
      p.horizontal = Horizontal::Backspaces;
    }
  }
  p.cost = (carriageReturn ? 1 : 0) + verticalMoveCost(y - cursorY_) + horizontal;
  return p;
}

ScreenEncoder::MovePlan ScreenEncoder::cheapestMove(int x, int y) const {
  MovePlan best;
  best.cost = cupCost(x, y);
  if (cursorY_ < 0 || cursorX_ == -1) {
    return best;
  }
  // A pending wrap: only a carriage return or an absolute move is safe.
  if (cursorX_ != -2) {
    if (const MovePlan p = relativeMove(x, y, false); p.cost < best.cost) {
      best = p;
    }
  }
  if (const MovePlan p = relativeMove(x, y, true); p.cost < best.cost) {
    best = p;
  }
  return best;
}

void ScreenEncoder::appendRelativeMove(const MovePlan& plan, int x, int y, std::string& out) {
  using Horizontal = MovePlan::Horizontal;
  if (plan.carriageReturn) {
    out += '\r';
  }
  const int dy = y - cursorY_;
  if (dy > 0) {
    if (static_cast<size_t>(dy) <= csiCountCost(static_cast<unsigned>(dy))) {
      out.append(static_cast<size_t>(dy), '\n');
    } else {
      appendCsiCount(out, static_cast<unsigned>(dy), 'B');
    }
  } else if (dy < 0) {
    appendCsiCount(out, static_cast<unsigned>(-dy), 'A');
  }
  switch (plan.horizontal) {
  case Horizontal::None: break;
  case Horizontal::Forward: appendCsiCount(out, static_cast<unsigned>(x - plan.fromX), 'C'); break;
  case Horizontal::Back: appendCsiCount(out, static_cast<unsigned>(plan.fromX - x), 'D'); break;
  case Horizontal::Backspaces: out.append(static_cast<size_t>(plan.fromX - x), '\b'); break;
  case Horizontal::Overwrite: appendOverwrite(y, plan.fromX, x, out); break;
  }
}

void ScreenEncoder::moveTo(int x, int y, std::string& out) {
  if (cursorY_ == y && cursorX_ == x) {
    return;
  }
  const MovePlan best = cheapestMove(x, y);
  if (best.absolute) {
    appendCup(out, x, y);
  } else {
    appendRelativeMove(best, x, y, out);
  }
  cursorX_ = x;
  cursorY_ = y;
}

bool ScreenEncoder::rowChanged(int y) const {
  const size_t at = static_cast<size_t>(y) * width_;
  return !rowKnown_[y] || std::memcmp(&next_[at], &shown_[at], size_t{width_} * sizeof(Cell)) != 0;
}

bool ScreenEncoder::eraseRowFrom(int x, int y, Cell c, int& noEraseBefore, std::string& out) {
  const int width = width_;
  const auto attribute = cellAttribute(c);
  if (x < noEraseBefore || !blankCharacter(c) ||
      (!options_.colour && (penKey(attribute) & (Reverse | Underline)) != 0)) {
    return false;
  }
  int end = x;
  while (end < width && next(end, y) == c) {
    ++end;
  }
  noEraseBefore = end; // the run stops short of the end: no need to look inside it again
  if (end != width || width - x <= 3) {
    return false;
  }
  moveTo(x, y, out);
  setPen(attribute, out);
  out += "\x1b[K";
  Cell* shownRow = &shown_[static_cast<size_t>(y) * width_];
  std::fill(shownRow + x, shownRow + width, c);
  return true;
}

int ScreenEncoder::sendCell(int x, int y, Cell c, std::string& out) {
  Cell* shownRow = &shown_[static_cast<size_t>(y) * width_];
  moveTo(x, y, out);
  setPen(cellAttribute(c), out);
  appendGlyph(c, out);
  if (cellIsWide(c)) {
    shownRow[x] = c;
    shownRow[x + 1] = next(x + 1, y);
    return x + 2;
  }
  if (x + 1 < width_ && cellIsWide(shownRow[x])) {
    shownRow[x + 1] = UnknownCell;
  }
  shownRow[x] = c;
  return x + 1;
}

int ScreenEncoder::repeatRun(int x, int at, int y, Cell c, std::string& out) {
  // A run of the same cell: the character once, then REP for the rest of the run
  // up to its last changed cell.
  const bool known = rowKnown_[y] != 0;
  const int width = width_;
  Cell* shownRow = &shown_[static_cast<size_t>(y) * width_];
  int end = at;
  int lastChanged = x;
  while (end < width && next(end, y) == c) {
    if (!known || shownRow[end] != c) {
      // REP overwrites one column each: a wide glyph it cuts loses its other half.
      if (end + 1 < width && cellIsWide(shownRow[end])) {
        shownRow[end + 1] = UnknownCell;
      }
      lastChanged = end;
    }
    ++end;
  }
  const auto count = static_cast<unsigned>(lastChanged - x);
  if (count <= 3 + digits(count)) { // the repeated cells cost one byte each
    return at;
  }
  out += "\x1b[";
  appendNumber(out, count);
  out += 'b';
  std::fill(shownRow + at, shownRow + lastChanged + 1, c);
  return lastChanged + 1;
}

int ScreenEncoder::wideGlyphStart(int x, int y, int& backFrom) const {
  // A two-column glyph is sent whole from its left half; writing over half of
  // one the terminal shows loses the other half, so that is sent again too.
  if (x == 0 || x == backFrom ||
      !(cellIsContinuation(next(x, y)) || cellIsContinuation(shown(x, y)))) {
    return x;
  }
  backFrom = x;
  --x;
  while (x > 0 && cellIsContinuation(next(x, y))) {
    --x;
  }
  return x;
}

void ScreenEncoder::writeRow(int y, std::string& out) {
  const bool known = rowKnown_[y] != 0;
  const int width = width_;
  int x = 0;
  int noEraseBefore = 0;
  int backFrom = -1; // each column steps back at most once, so the loop always advances
  while (x < width) {
    if (known && next(x, y) == shown(x, y)) {
      ++x;
      continue;
    }
    x = wideGlyphStart(x, y, backFrom);
    const Cell c = next(x, y);
    // The rest of the row one blank: erase it (the terminal fills with the background).
    if (eraseRowFrom(x, y, c, noEraseBefore, out)) {
      break;
    }
    int at = sendCell(x, y, c, out);
    // Only a character sent as one byte is repeated: some terminals repeat nothing else.
    if (options_.repeat && oneByte(c)) {
      at = repeatRun(x, at, y, c, out);
    }
    x = at;
    cursorX_ = x == width ? -2 : x;
  }
  rowKnown_[y] = 1;
}

ScreenEncoder::Scroll ScreenEncoder::findScroll() const {
  const int height = height_;
  const int maxShift = std::min(height - 1, 128);
  Scroll best;
  int bestGain = 1; // a scroll must bring at least two rows for nothing
  for (int k = -maxShift; k <= maxShift; ++k) {
    if (k == 0) {
      continue;
    }
    const int first = std::max(0, -k);
    const int last = std::min(height, height - k); // exclusive
    int runStart = -1;
    int gain = 0;
    for (int y = first; y <= last; ++y) {
      const bool match = y < last && rowKnown_[y + k] && nextHash_[y] == shownHash_[y + k];
      if (match) {
        if (runStart < 0) {
          runStart = y;
          gain = 0;
        }
        gain += changed_[y];
        continue;
      }
      if (runStart >= 0 && gain > bestGain) {
        bestGain = gain;
        best.shift = k;
        best.top = runStart; // rows of the new frame: [runStart, y)
        best.bottom = y - 1;
      }
      runStart = -1;
    }
  }
  return best;
}

bool ScreenEncoder::applyScroll(const Scroll& found, std::string& out) {
  const int k = found.shift;
  const int width = width_;
  // The matched rows, checked cell by cell (the hashes only proposed them).
  int runEnd = found.top;
  const size_t rowBytes = size_t{width_} * sizeof(Cell);
  while (runEnd <= found.bottom &&
         std::memcmp(&next_[static_cast<size_t>(runEnd) * width_],
                     &shown_[static_cast<size_t>(runEnd + k) * width_], rowBytes) == 0) {
    ++runEnd;
  }
  if (runEnd - found.top < 2) {
    return false;
  }
  const int top = k > 0 ? found.top : found.top + k;
  const int bottom = k > 0 ? runEnd - 1 + k : runEnd - 1;
  const int shift = k > 0 ? k : -k;
  // Worth it only when the rows it brings cost less than sending the region as it is.
  size_t without = 0;
  for (int y = top; y <= bottom; ++y) {
    if (!rowKnown_[y]) {
      without += static_cast<size_t>(width);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      without += next(x, y) != shown(x, y) ? 1 : 0;
    }
  }
  const size_t with = ScrollOverhead + static_cast<size_t>(shift) * static_cast<size_t>(width);
  if (with >= without) {
    return false;
  }
  const bool whole = top == 0 && bottom == height_ - 1;
  if (!whole) {
    out += "\x1b[";
    appendNumber(out, static_cast<unsigned>(top + 1));
    out += ';';
    appendNumber(out, static_cast<unsigned>(bottom + 1));
    out += 'r';
    cursorX_ = 0; // setting the margins homes the cursor
    cursorY_ = 0;
  }
  if (options_.scrollCommands) {
    appendCsiCount(out, static_cast<unsigned>(shift), k > 0 ? 'S' : 'T');
  } else if (k > 0) {
    moveTo(0, bottom, out);
    out.append(static_cast<size_t>(shift), '\n');
  } else {
    moveTo(0, top, out);
    for (int i = 0; i < shift; ++i) {
      out += "\x1bM";
    }
  }
  if (!whole) {
    out += "\x1b[r";
    cursorX_ = 0;
    cursorY_ = 0;
  }
  auto row = [&](int y) { return shown_.begin() + static_cast<ptrdiff_t>(y) * width; };
  if (k > 0) {
    for (int y = top; y + shift <= bottom; ++y) {
      std::copy(row(y + shift), row(y + shift) + width, row(y));
      rowKnown_[y] = rowKnown_[y + shift];
    }
    for (int y = bottom - shift + 1; y <= bottom; ++y) {
      rowKnown_[y] = 0;
    }
  } else {
    for (int y = bottom; y - shift >= top; --y) {
      std::copy(row(y - shift), row(y - shift) + width, row(y));
      rowKnown_[y] = rowKnown_[y - shift];
    }
    for (int y = top; y < top + shift; ++y) {
      rowKnown_[y] = 0;
    }
  }
  return true;
}

void ScreenEncoder::placeCursor(const CursorState& cursor, std::string& out) {
  const bool inside = cursor.x >= 0 && cursor.y >= 0 && cursor.x < width_ && cursor.y < height_;
  if (!cursor.visible || !inside) {
    if (cursorVisible_ != 0) {
      out += "\x1b[?25l";
      cursorVisible_ = 0;
    }
    return;
  }
  moveTo(cursor.x, cursor.y, out);
  if (cursorBlock_ != (cursor.block ? 1 : 0)) {
    out += cursor.block ? "\x1b[2 q" : "\x1b[4 q";
    cursorBlock_ = cursor.block ? 1 : 0;
  }
  if (cursorVisible_ != 1) {
    out += "\x1b[?25h";
    cursorVisible_ = 1;
  }
}

int ScreenEncoder::markChangedRows() {
  int changedRows = 0;
  for (int y = 0; y < height_; ++y) {
    changed_[y] = rowChanged(y) ? 1 : 0;
    changedRows += changed_[y];
  }
  return changedRows;
}

void ScreenEncoder::hashRows() {
  // A row that did not change has the hash it had; only changed rows are hashed anew.
  for (int y = 0; y < height_; ++y) {
    const size_t at = static_cast<size_t>(y) * width_;
    if (!shownHashKnown_[y] && rowKnown_[y]) {
      shownHash_[y] = hashRow(&shown_[at], width_);
      shownHashKnown_[y] = 1;
    }
    nextHash_[y] = changed_[y] ? hashRow(&next_[at], width_) : shownHash_[y];
  }
}

void ScreenEncoder::scrollIfWorthIt(std::string& out) {
  if (const Scroll s = findScroll(); s.shift != 0 && applyScroll(s, out)) {
    markChangedRows();
  }
}

void ScreenEncoder::mendHalfGlyphs(int y, bool hashed) {
  const std::span<Cell> row(&next_[static_cast<size_t>(y) * width_], width_);
  Cell flags = 0;
  for (const Cell c : row) {
    flags |= c;
  }
  if ((flags & (CellWide | CellContinuation)) != 0 && mendWideCells(row)) {
    changed_[y] = rowChanged(y) ? 1 : 0;
    if (hashed) {
      nextHash_[y] = hashRow(row.data(), width_);
    }
  }
}

void ScreenEncoder::sendRows(bool hashed, std::string& out) {
  for (int y = 0; y < height_; ++y) {
    // The screen may hold half glyphs (a writer that knew no better): those go
    // out as blanks, so the terminal and the record agree. Only rows still to be
    // sent need it: the others equal rows sent (and mended) before.
    if (changed_[y]) {
      mendHalfGlyphs(y, hashed);
    }
    if (changed_[y]) {
      writeRow(y, out);
    }
    // Every row now shows the new frame, whose hashes are known when they were taken.
    if (hashed) {
      shownHash_[y] = nextHash_[y];
      shownHashKnown_[y] = 1;
    } else if (changed_[y]) {
      shownHashKnown_[y] = 0;
    }
  }
}

void ScreenEncoder::encode(std::span<const Cell> cells, uint16_t width, uint16_t height,
                           const CursorState& cursor, std::string& out) {
  if (width != width_ || height != height_) {
    resize(width, height);
  }
  const size_t count = std::min(cells.size(), next_.size());
  std::copy_n(cells.begin(), count, next_.begin());
  std::fill(next_.begin() + static_cast<ptrdiff_t>(count), next_.end(), BlankCell);

  frame_.clear();
  if (!cursor.visible && cursorVisible_ != 0) {
    frame_ += "\x1b[?25l";
    cursorVisible_ = 0;
  }
  const bool hashed = markChangedRows() >= 3;
  if (hashed) {
    hashRows();
    scrollIfWorthIt(frame_);
  }
  sendRows(hashed, frame_);
  placeCursor(cursor, frame_);
  if (frame_.empty()) {
    return;
  }
  const bool wrap = frame_.size() > options_.synchronizeAbove;
  if (wrap) {
    out += "\x1b[?2026h";
  }
  out += frame_;
  if (wrap) {
    out += "\x1b[?2026l";
  }
}

} // namespace qv
