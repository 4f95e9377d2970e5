// Hot letters may be any character: Alt matches the ASCII ones (and the cp437
// "≡" byte) as before, typing matches any of them without regard to case, and
// the first byte of a UTF-8 hot letter never stands for a key of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <quillview/devices/EventSource.h>
#include <quillview/dialogs/DialogCommands.h>

namespace qv::test {
namespace {

Event keyPress(uint16_t code, char32_t codePoint = 0) {
  Event e;
  e.what = KeyPress;
  e.keyCode = code;
  e.codePoint = codePoint;
  return e;
}

TEST(HotLetterTest, KeysMatchHotLettersOfAnyCharacter) {
  struct Case {
    const char* name;
    std::string text;
    Event key;
    bool plainLetterCounts;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"Alt with an ASCII letter", "~F~ile", keyPress(altKeyOf('F')), false, true},
      {"a plain letter in either case", "~F~ile", keyPress(0x2166, 'f'), true, true},
      {"a plain letter only where plain letters count", "~F~ile", keyPress(0x2166, 'f'), false,
       false},
      {"Alt-Space for the cp437 menu glyph", "~\xF0~", keyPress(KbAltSpace), false, true},
      {"Alt-Space never for an emoji's first byte", "~\xF0\x9F\x98\x80~", keyPress(KbAltSpace),
       false, false},
      {"an emoji typed", "~\xF0\x9F\x98\x80~", keyPress(KbCodePoint, 0x1F600), true, true},
      {"a CJK character typed", "~\xE4\xB8\xAD~", keyPress(KbCodePoint, 0x4E2D), true, true},
      {"é typed as its cp437 key", "~\xC3\xA9~t\xC3\xA9", keyPress(0x0082, 0xE9), true, true},
      {"É typed matches é", "~\xC3\xA9~", keyPress(0x0090, 0xC9), true, true},
      {"é from an old script without a code point", "~\xC3\xA9~", keyPress(0x0082), true, true},
      {"├ (cp437 0xC3) is not é's first byte", "~\xC3\xA9~", keyPress(0x00C3, 0x251C), true, false},
      {"a cp437 hot byte and its typed glyph", "~\x82~", keyPress(0x0082, 0xE9), true, true},
      {"a Ctrl key types nothing", "~\x01~", keyPress(0x1E01), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchesHotLetter(c.key, c.text, c.plainLetterCounts), c.matches);
  }
  EXPECT_EQ(hotLetter("~\xE4\xB8\xAD~"), 0);
  EXPECT_EQ(hotLetter("~\xC3\xA9~"), 0x82);
  EXPECT_EQ(hotLetter("~x~"), 'X');
}

} // namespace
} // namespace qv::test
