#include <quillview/devices/host/TextRule.h>

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <unordered_map>

#include <utf8proc.h>

namespace qv::text {
namespace {

// A cluster longer than this is cut; the rest starts new clusters (a lone mark
// each), so a line of stacked marks cannot make one cell unbounded.
constexpr size_t MaxClusterCodePoints = 32;
// Interned clusters the process keeps at most; later ones show as their first code point.
constexpr size_t MaxInternedClusters = 1u << 18;
constexpr char32_t Replacement = 0xFFFD;

bool isShownCodePoint(char32_t cp) {
  // C0 and C1 controls and DEL are never sent to the terminal: their bytes stand
  // for themselves as cp437 glyphs.
  return cp >= 0x20 && cp != 0x7F && (cp < 0x80 || cp > 0x9F);
}

class ClusterTable {
public:
  Cell intern(std::string_view utf8, bool wide) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(std::string(utf8));
    if (found != index_.end()) {
      return found->second | (wide ? CellWide : 0);
    }
    if (texts_.size() >= MaxInternedClusters) {
      return 0;
    }
    texts_.emplace_back(utf8);
    const Cell glyph = CellClusterFlag | static_cast<Cell>(texts_.size() - 1);
    index_.emplace(texts_.back(), glyph);
    return glyph | (wide ? CellWide : 0);
  }
  std::string_view text(Cell glyph) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t i = glyph & (CellClusterFlag - 1);
    if (i >= texts_.size()) {
      return {};
    }
    return texts_[i];
  }

private:
  std::mutex mutex_;
  std::deque<std::string> texts_; // stable addresses: views into it stay valid
  std::unordered_map<std::string, Cell> index_;
};

ClusterTable& clusterTable() {
  static ClusterTable table;
  return table;
}

// Sorted (glyph, byte) pairs of the 256 cp437 glyphs, for the way back.
struct Cp437Reverse {
  std::array<std::pair<char32_t, uint8_t>, 256> pairs{};
  Cp437Reverse() {
    for (int b = 0; b < 256; ++b) {
      pairs[static_cast<size_t>(b)] = {cp437ToUnicode(static_cast<uint8_t>(b)),
                                       static_cast<uint8_t>(b)};
    }
    // Byte 0 and the space share U+0020; the space is the one meant.
    pairs[0].second = 0x20;
    std::sort(pairs.begin(), pairs.end());
  }
};

bool isMark(char32_t cp) {
  const auto c = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Whether the cluster takes two columns: its base is wide (East Asian Wide or
// Fullwidth, or emoji presentation by default), or it is a flag (a pair of
// regional indicators). A variation selector does not widen a narrow base:
// terminals that count by the base (tmux among them) would drift by a column.
bool clusterIsWide(const char32_t* cps, size_t n) {
  if (codePointWidth(cps[0]) == 2) {
    return true;
  }
  return n >= 2 && isRegionalIndicator(cps[0]) && isRegionalIndicator(cps[1]);
}

} // namespace

size_t decodeUtf8(std::string_view s, size_t offset, char32_t& cp) {
  if (offset >= s.size()) {
    cp = 0;
    return 0;
  }
  const auto lead = static_cast<uint8_t>(s[offset]);
  cp = lead;
  if (lead < 0x80) {
    return 1;
  }
  size_t length;
  char32_t value;
  char32_t minimum;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0; // a stray continuation, an over-long lead or no lead at all
  }
  if (offset + length > s.size()) {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(s[offset + k]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  cp = value;
  return length;
}

int codePointWidth(char32_t cp) {
  const int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
  return std::clamp(w, 0, 2);
}

Cell glyphOfCodePoint(char32_t cp) {
  return static_cast<Cell>(cp) | (codePointWidth(cp) == 2 ? CellWide : 0);
}

Cluster clusterAt(std::string_view s, size_t offset) {
  if (offset >= s.size()) {
    return {};
  }
  const auto first = static_cast<uint8_t>(s[offset]);
  // Printable ASCII followed by ASCII (or nothing) is a cluster of its own.
  if (first >= 0x20 && first < 0x7F &&
      (offset + 1 == s.size() || static_cast<uint8_t>(s[offset + 1]) < 0x80)) {
    return {1, 1, first, true};
  }
  char32_t cps[MaxClusterCodePoints];
  size_t n = 0;
  size_t length = decodeUtf8(s, offset, cps[0]);
  if (length == 0 || !isShownCodePoint(cps[0])) {
    return {1, 1, cp437ToUnicode(first), false};
  }
  n = 1;
  utf8proc_int32_t state = 0;
  size_t end = offset + length;
  while (n < MaxClusterCodePoints && end < s.size()) {
    char32_t cp;
    const size_t l = decodeUtf8(s, end, cp);
    if (l == 0 || !isShownCodePoint(cp) ||
        utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(cps[n - 1]),
                                         static_cast<utf8proc_int32_t>(cp), &state)) {
      break;
    }
    cps[n++] = cp;
    end += l;
  }
  const size_t bytes = end - offset;
  if (codePointWidth(cps[0]) == 0) {
    if (!isMark(cps[0])) {
      return {bytes, 1, Replacement, true};
    }
    // A mark with no base is drawn over a space, as a terminal would not.
    std::string withBase = " ";
    withBase.append(s.substr(offset, bytes));
    const Cell g = internCluster(withBase, false);
    return {bytes, 1, g != 0 ? g : Cell{' '}, true};
  }
  const bool wide = clusterIsWide(cps, n);
  Cell glyph;
  if (n == 1) {
    glyph = static_cast<Cell>(cps[0]) | (wide ? CellWide : 0);
  } else {
    glyph = internCluster(s.substr(offset, bytes), wide);
    if (glyph == 0) {
      glyph = static_cast<Cell>(cps[0]) | (wide ? CellWide : 0);
    }
  }
  return {bytes, wide ? 2 : 1, glyph, true};
}

size_t nextBoundary(std::string_view s, size_t offset) {
  if (offset >= s.size()) {
    return s.size();
  }
  // From inside a cluster, the end of that cluster.
  const size_t start = (static_cast<uint8_t>(s[offset]) & 0xC0) == 0x80 && offset > 0
                           ? previousBoundary(s, offset + 1)
                           : offset;
  return start + clusterAt(s, start).bytes;
}

size_t previousBoundary(std::string_view s, size_t offset) {
  offset = std::min(offset, s.size());
  if (offset == 0) {
    return 0;
  }
  // Clusters can only be found going forwards. Every byte below 0x80 starts a
  // cluster (controls stand alone, printable ASCII is never a mark), so walk
  // from the nearest one before; a long run without one starts from a UTF-8
  // lead byte a bounded distance back.
  constexpr size_t MaxLookBack = 1024;
  size_t start = offset - 1;
  while (start > 0 && static_cast<uint8_t>(s[start]) >= 0x80 && offset - start < MaxLookBack) {
    --start;
  }
  while (start > 0 && start < offset - 1 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80) {
    ++start;
  }
  size_t p = start;
  size_t last = start;
  while (p < offset) {
    last = p;
    p += std::max<size_t>(clusterAt(s, p).bytes, 1);
  }
  return last;
}

int displayWidth(std::string_view s) {
  int width = 0;
  for (size_t p = 0; p < s.size();) {
    const Cluster c = clusterAt(s, p);
    width += c.width;
    p += c.bytes;
  }
  return width;
}

int columnOfOffset(std::string_view s, size_t offset) {
  int column = 0;
  for (size_t p = 0; p < s.size();) {
    const Cluster c = clusterAt(s, p);
    if (p + c.bytes > offset) {
      return column;
    }
    column += c.width;
    p += c.bytes;
  }
  return column;
}

size_t offsetOfColumn(std::string_view s, int column) {
  if (column <= 0) {
    return 0;
  }
  int at = 0;
  for (size_t p = 0; p < s.size();) {
    const Cluster c = clusterAt(s, p);
    if (at + c.width > column) {
      return p;
    }
    at += c.width;
    p += c.bytes;
  }
  return s.size();
}

bool isWordCodePoint(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
           cp == '_';
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
  case UTF8PROC_CATEGORY_LU:
  case UTF8PROC_CATEGORY_LL:
  case UTF8PROC_CATEGORY_LT:
  case UTF8PROC_CATEGORY_LM:
  case UTF8PROC_CATEGORY_LO:
  case UTF8PROC_CATEGORY_MN:
  case UTF8PROC_CATEGORY_MC:
  case UTF8PROC_CATEGORY_ME:
  case UTF8PROC_CATEGORY_ND:
  case UTF8PROC_CATEGORY_NL:
  case UTF8PROC_CATEGORY_NO:
  case UTF8PROC_CATEGORY_PC: return true;
  default: return false;
  }
}

bool isValidUtf8(std::string_view s) {
  for (size_t p = 0; p < s.size();) {
    char32_t cp;
    const size_t l = decodeUtf8(s, p, cp);
    if (l == 0) {
      return false;
    }
    p += l;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = Replacement;
  }
  qv::appendUtf8(out, cp);
}

std::string encodeUtf8(char32_t cp) {
  std::string out;
  appendUtf8(out, cp);
  return out;
}

int cp437ByteOf(char32_t cp) {
  static const Cp437Reverse reverse;
  const auto it = std::lower_bound(reverse.pairs.begin(), reverse.pairs.end(),
                                   std::pair<char32_t, uint8_t>{cp, 0});
  if (it == reverse.pairs.end() || it->first != cp) {
    return -1;
  }
  return it->second;
}

Cell internCluster(std::string_view utf8, bool wide) { return clusterTable().intern(utf8, wide); }

void appendCellText(std::string& out, Cell cell) {
  if (cellIsContinuation(cell)) {
    return;
  }
  if ((cell & CellClusterFlag) != 0) {
    const std::string_view t = clusterTable().text(cell);
    if (t.empty()) {
      out += ' ';
    } else {
      out.append(t);
    }
    return;
  }
  const char32_t cp = cell & (CellClusterFlag - 1);
  appendUtf8(out, isShownCodePoint(cp) ? cp : cp437ToUnicode(static_cast<uint8_t>(cp & 0xFF)));
}

size_t cellCodePoints(Cell cell) {
  if ((cell & CellClusterFlag) == 0) {
    return 1;
  }
  const std::string_view t = clusterTable().text(cell);
  size_t n = 0;
  for (size_t p = 0; p < t.size();) {
    char32_t cp;
    p += std::max<size_t>(decodeUtf8(t, p, cp), 1);
    ++n;
  }
  return n;
}

std::string foldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t p = 0; p < s.size();) {
    char32_t cp;
    const size_t l = decodeUtf8(s, p, cp);
    if (l == 0 || cp < 0x80) {
      const auto b = static_cast<uint8_t>(s[p]);
      out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b);
      ++p;
      continue;
    }
    utf8proc_int32_t folded[8];
    int last = 0;
    const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), folded, 8,
                                           UTF8PROC_CASEFOLD, &last);
    if (n <= 0 || n > 8) {
      out.append(s.substr(p, l));
    } else {
      for (utf8proc_ssize_t i = 0; i < n; ++i) {
        appendUtf8(out, static_cast<char32_t>(folded[i]));
      }
    }
    p += l;
  }
  return out;
}

int compareFolded(std::string_view a, std::string_view b) {
  const std::string fa = foldCase(a);
  const std::string fb = foldCase(b);
  const int c = fa.compare(fb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

size_t matchFoldedAt(std::string_view haystack, size_t offset, std::string_view needle) {
  const std::string want = foldCase(needle);
  if (want.empty() || offset >= haystack.size()) {
    return 0;
  }
  std::string got;
  size_t p = offset;
  while (got.size() < want.size() && p < haystack.size()) {
    char32_t cp;
    const size_t l = std::max<size_t>(decodeUtf8(haystack, p, cp), 1);
    got += foldCase(haystack.substr(p, l));
    p += l;
    if (want.compare(0, std::min(got.size(), want.size()), got, 0,
                     std::min(got.size(), want.size())) != 0) {
      return 0;
    }
  }
  return got == want ? p - offset : 0;
}

} // namespace qv::text
