#include <quillview/menus/HotLetter.h>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/TextRule.h>

namespace qv {

namespace {

// The hot cluster of `text`, empty for none.
std::string_view hotCluster(std::string_view text) {
  const size_t tilde = text.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= text.size()) {
    return {};
  }
  const std::string_view rest = text.substr(tilde + 1);
  return rest.substr(0, text::nextBoundary(rest, 0));
}

// The code point the cluster starts with: its first scalar, or the cp437 glyph
// of a byte that is not UTF-8.
char32_t firstCodePoint(std::string_view cluster) {
  char32_t cp = 0;
  if (text::decodeUtf8(cluster, 0, cp) == 0) {
    return cp437ToUnicode(static_cast<uint8_t>(cluster[0]));
  }
  return cp;
}

} // namespace

uint8_t hotLetterByte(std::string_view text) {
  const std::string_view hot = hotCluster(text);
  if (hot.empty()) {
    return 0;
  }
  const auto first = static_cast<uint8_t>(hot[0]);
  char32_t cp = 0;
  const size_t n = text::decodeUtf8(hot, 0, cp);
  if (n == 0 || cp < 0x80) {
    // ASCII, or a cp437 byte standing for itself.
    return first >= 'a' && first <= 'z' ? static_cast<uint8_t>(first - 32) : first;
  }
  // Never the lead byte of a UTF-8 character: "~😀~" must not answer Alt-Space.
  const int b = n == hot.size() ? text::cp437ByteOf(cp) : -1;
  return b < 0 ? 0 : static_cast<uint8_t>(b);
}

bool typesHotLetter(const Event& e, std::string_view text) {
  if (e.what != KeyPress) {
    return false;
  }
  char32_t typed = e.codePoint;
  const auto c = static_cast<uint8_t>(e.keyCode & 0xFF);
  if (typed == 0 && c >= ' ') {
    typed = cp437ToUnicode(c);
  }
  const std::string_view hot = hotCluster(text);
  if (typed < ' ' || hot.empty()) {
    return false;
  }
  return text::compareFolded(text::encodeUtf8(typed), text::encodeUtf8(firstCodePoint(hot))) == 0;
}

} // namespace qv
