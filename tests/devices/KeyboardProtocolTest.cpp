// Keys as the keyboard protocol (CSI code ; mods u) and xterm's modifyOtherKeys
// (CSI 27 ; mods ; code ~) report them, decoded to the PC key codes: every key of the
// key table with each modifier, each case fed whole, byte by byte and in chunks.
#include <quillview/devices/host/InputDecoder.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/Event.h>

namespace qv::test {
namespace {

struct Key {
  uint16_t code;
  uint8_t shift;
  bool operator==(const Key&) const = default;
};

std::vector<Key> keysOf(const std::vector<InputEvent>& events) {
  std::vector<Key> keys;
  for (const InputEvent& e : events) {
    EXPECT_EQ(e.kind, InputEvent::Kind::Key);
    keys.push_back({e.keyCode, e.shift});
  }
  return keys;
}

std::string describe(const std::vector<Key>& keys) {
  std::string s;
  char buffer[32];
  for (const Key& k : keys) {
    std::snprintf(buffer, sizeof buffer, "%04X/%02X ", k.code, k.shift);
    s += buffer;
  }
  return s.empty() ? "nothing" : s;
}

std::vector<InputEvent> decode(std::string_view bytes, size_t chunk,
                               KeyboardProtocol protocol = KeyboardProtocol::Kitty) {
  InputDecoder decoder;
  decoder.setProtocol(protocol);
  std::vector<InputEvent> out;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    decoder.feed(std::span(data + at, std::min(chunk, bytes.size() - at)), 0, out);
  }
  return out;
}

// Fed whole, byte by byte and in chunks of 2, 3 and 5: the same keys each time.
void expectKeys(std::string_view bytes, const std::vector<Key>& expected, const std::string& name) {
  for (const size_t chunk : {bytes.size(), size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
    EXPECT_EQ(describe(keysOf(decode(bytes, chunk))), describe(expected))
        << name << ", chunks of " << chunk;
  }
}

// The modifiers of both forms: 1 + Shift 1 + Alt 2 + Ctrl 4.
struct Modifier {
  const char* name;
  int parameter;
  uint8_t flags;
};
constexpr Modifier modifiers[] = {
    {"", 1, 0},
    {"Shift-", 2, LeftShiftDown},
    {"Alt-", 3, AltDown},
    {"Alt-Shift-", 4, AltDown | LeftShiftDown},
    {"Ctrl-", 5, CtrlDown},
    {"Ctrl-Shift-", 6, CtrlDown | LeftShiftDown},
    {"Ctrl-Alt-", 7, CtrlDown | AltDown},
};

std::string kittyForm(uint32_t code, int modifier) {
  return "\x1b[" + std::to_string(code) + (modifier > 1 ? ";" + std::to_string(modifier) : "") +
         "u";
}

std::string otherKeysForm(uint32_t code, int modifier) {
  return "\x1b[27;" + std::to_string(modifier) + ";" + std::to_string(code) + "~";
}

// The US keyboard's scan codes, from the key table.
uint8_t letterScan(char c) {
  static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    if (const size_t i = rows[r].find(c); i != std::string_view::npos) {
      return static_cast<uint8_t>(first[r] + i);
    }
  }
  return 0;
}

TEST(KeyboardProtocolTest, LettersWithEveryModifier) {
  for (char c = 'a'; c <= 'z'; ++c) {
    const uint16_t scan = static_cast<uint16_t>(letterScan(c) << 8);
    const char upper = static_cast<char>(c - 'a' + 'A');
    for (const Modifier& m : modifiers) {
      Key expected{};
      if (m.flags & AltDown) {
        expected = {scan, m.flags}; // Alt-letter: the scan code alone, Ctrl or not
      } else if (m.flags & CtrlDown) {
        expected = {static_cast<uint16_t>(scan | (c - 'a' + 1)), m.flags};
      } else if (m.flags & ShiftDown) {
        expected = {static_cast<uint16_t>(scan | upper), LeftShiftDown};
      } else {
        expected = {static_cast<uint16_t>(scan | c), 0};
      }
      const std::string name = std::string(m.name) + c;
      // The keyboard protocol names the unshifted key; modifyOtherKeys the character.
      expectKeys(kittyForm(static_cast<uint32_t>(c), m.parameter), {expected}, "kitty " + name);
      const char sent = (m.flags & ShiftDown) ? upper : c;
      expectKeys(otherKeysForm(static_cast<uint32_t>(sent), m.parameter), {expected},
                 "modifyOtherKeys " + name);
    }
  }
}

TEST(KeyboardProtocolTest, CtrlIHMAreNotTabBackspaceEnter) {
  const std::vector<std::pair<std::string, Key>> cases = {
      {kittyForm('i', 5), {0x1709, CtrlDown}},
      {otherKeysForm('i', 5), {0x1709, CtrlDown}},
      {kittyForm('h', 5), {0x2308, CtrlDown}},
      {otherKeysForm('h', 5), {0x2308, CtrlDown}},
      {kittyForm('m', 5), {0x320D, CtrlDown}},
      {otherKeysForm('m', 5), {0x320D, CtrlDown}},
      {kittyForm('j', 5), {0x240A, CtrlDown}},
      {"\t", {KbTab, 0}},
      {"\x7f", {KbBack, 0}},
      {"\r", {KbEnter, 0}},
      {kittyForm('[', 5), {0x1A1B, CtrlDown}},
      {kittyForm(27, 1), {KbEsc, 0}},
  };
  for (const auto& [bytes, key] : cases) {
    expectKeys(bytes, {key}, testing::PrintToString(bytes));
  }
}

TEST(KeyboardProtocolTest, DigitsAndPunctuationWithEveryModifier) {
  // Character, its scan code, the shifted character, the Alt code, the Ctrl code (0: none).
  struct Row {
    char c;
    uint8_t scan;
    char shifted;
    uint16_t alt;
    uint16_t ctrl;
  };
  const Row rows[] = {
      {'1', 0x02, '!', 0x7800, 0},       {'2', 0x03, '@', 0x7900, 0x0300},
      {'5', 0x06, '%', 0x7C00, 0},       {'6', 0x07, '^', 0x7D00, 0x071E},
      {'0', 0x0B, ')', 0x8100, 0},       {'-', 0x0C, '_', 0x8200, 0x0C1F},
      {'=', 0x0D, '+', 0x8300, 0},       {'[', 0x1A, '{', 0x1A00, 0x1A1B},
      {']', 0x1B, '}', 0x1B00, 0x1B1D},  {';', 0x27, ':', 0x2700, 0},
      {'\'', 0x28, '"', 0x2800, 0},      {'`', 0x29, '~', 0x2900, 0},
      {'\\', 0x2B, '|', 0x2B00, 0x2B1C}, {',', 0x33, '<', 0x3300, 0},
      {'.', 0x34, '>', 0x3400, 0},       {'/', 0x35, '?', 0x3500, 0},
  };
  for (const Row& r : rows) {
    for (const Modifier& m : modifiers) {
      std::vector<Key> expected;
      if (m.flags & AltDown) {
        expected = {{r.alt, m.flags}};
      } else if (m.flags & CtrlDown) {
        if (r.ctrl != 0) {
          expected = {{r.ctrl, m.flags}};
        } // Ctrl with a key the PC gives no code: nothing typed
      } else if (m.flags & ShiftDown) {
        expected = {
            {static_cast<uint16_t>(r.scan << 8 | static_cast<uint8_t>(r.shifted)), LeftShiftDown}};
      } else {
        expected = {{static_cast<uint16_t>(r.scan << 8 | static_cast<uint8_t>(r.c)), 0}};
      }
      const std::string name = std::string(m.name) + r.c;
      expectKeys(kittyForm(static_cast<uint8_t>(r.c), m.parameter), expected, "kitty " + name);
      const char sent = (m.flags & ShiftDown) ? r.shifted : r.c;
      expectKeys(otherKeysForm(static_cast<uint8_t>(sent), m.parameter), expected,
                 "modifyOtherKeys " + name);
    }
  }
}

TEST(KeyboardProtocolTest, EnterTabBackspaceEscSpaceWithEveryModifier) {
  // Code; then the key code plain, with Shift, Alt, Ctrl (Alt wins over Ctrl, Ctrl over Shift).
  struct Row {
    const char* name;
    uint32_t code;
    uint16_t plain, shifted, alt, ctrl;
  };
  const Row rows[] = {
      {"Enter", 13, KbEnter, KbEnter, 0x1C00, KbCtrlEnter},
      {"Tab", 9, KbTab, KbShiftTab, 0xA500, 0x9400},
      {"Backspace", 127, KbBack, KbBack, 0x0E00, KbCtrlBack},
      {"Esc", 27, KbEsc, KbEsc, 0x0100, KbEsc},
      {"Space", 32, KbSpace, KbSpace, KbAltSpace, KbSpace},
  };
  for (const Row& r : rows) {
    for (const Modifier& m : modifiers) {
      const uint16_t code = (m.flags & AltDown)     ? r.alt
                            : (m.flags & CtrlDown)  ? r.ctrl
                            : (m.flags & ShiftDown) ? r.shifted
                                                    : r.plain;
      const std::string name = std::string(m.name) + r.name;
      expectKeys(kittyForm(r.code, m.parameter), {{code, m.flags}}, "kitty " + name);
      expectKeys(otherKeysForm(r.code, m.parameter), {{code, m.flags}}, "modifyOtherKeys " + name);
    }
  }
}

TEST(KeyboardProtocolTest, FunctionAndCursorKeysInTheFormsTheProtocolKeeps) {
  // F1 ... F12 as the keyboard protocol sends them, with the BIOS codes' scan bases.
  const char* fkeys[] = {"1;%dP",  "1;%dQ",  "13;%d~", "1;%dS",  "15;%d~", "17;%d~",
                         "18;%d~", "19;%d~", "20;%d~", "21;%d~", "23;%d~", "24;%d~"};
  for (int n = 1; n <= 12; ++n) {
    for (const Modifier& m : modifiers) {
      char bytes[32];
      std::snprintf(bytes, sizeof bytes, (std::string("\x1b[") + fkeys[n - 1]).c_str(),
                    m.parameter);
      int scan = n <= 10 ? 0x3A + n : 0x85 + n - 11;
      if (m.flags & AltDown) {
        scan = n <= 10 ? 0x67 + n : 0x8B + n - 11;
      } else if (m.flags & CtrlDown) {
        scan = n <= 10 ? 0x5D + n : 0x89 + n - 11;
      } else if (m.flags & ShiftDown) {
        scan = n <= 10 ? 0x53 + n : 0x87 + n - 11;
      }
      expectKeys(bytes, {{static_cast<uint16_t>(scan << 8), m.flags}},
                 std::string(m.name) + "F" + std::to_string(n));
    }
  }
  // Cursor and editing keys: the code plain (and with Shift), with Ctrl, with Alt.
  struct Edit {
    const char* form;
    uint16_t plain, shifted, ctrl, alt;
  };
  const Edit edits[] = {
      {"1;%dA", KbUp, KbUp, 0x8D00, 0x9800},
      {"1;%dB", KbDown, KbDown, 0x9100, 0xA000},
      {"1;%dC", KbRight, KbRight, 0x7400, 0x9D00},
      {"1;%dD", KbLeft, KbLeft, 0x7300, 0x9B00},
      {"1;%dH", KbHome, KbHome, 0x7700, 0x9700},
      {"1;%dF", KbEnd, KbEnd, 0x7500, 0x9F00},
      {"5;%d~", KbPgUp, KbPgUp, 0x8400, 0x9900},
      {"6;%d~", KbPgDn, KbPgDn, 0x7600, 0xA100},
      {"2;%d~", KbIns, KbShiftIns, KbCtrlIns, 0xA200},
      {"3;%d~", KbDel, KbShiftDel, KbCtrlDel, 0xA300},
  };
  for (const Edit& e : edits) {
    for (const Modifier& m : modifiers) {
      char bytes[32];
      std::snprintf(bytes, sizeof bytes, (std::string("\x1b[") + e.form).c_str(), m.parameter);
      const uint16_t code = (m.flags & AltDown)     ? e.alt
                            : (m.flags & CtrlDown)  ? e.ctrl
                            : (m.flags & ShiftDown) ? e.shifted
                                                    : e.plain;
      expectKeys(bytes, {{code, m.flags}}, testing::PrintToString(std::string(bytes)));
    }
  }
}

TEST(KeyboardProtocolTest, KeypadLocksReleasesAndKeysWithoutACode) {
  const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
      {kittyForm(57404, 1), {{0x0635, 0}}},                // keypad 5
      {kittyForm(57414, 5), {{KbCtrlEnter, CtrlDown}}},    // Ctrl and keypad Enter
      {kittyForm(57419, 1), {{KbUp, 0}}},                  // keypad Up
      {kittyForm(57426, 5), {{KbCtrlDel, CtrlDown}}},      // Ctrl and keypad Del
      {kittyForm(57411, 1), {{0x092A, LeftShiftDown}}},    // keypad *
      {kittyForm(57427, 1), {}},                           // keypad Begin: no PC key
      {kittyForm(57376, 1), {}},                           // F13
      {kittyForm(57441, 1), {}},                           // Shift alone
      {kittyForm('a', 1 + 64), {{0x1E61, 0}}},             // Caps Lock on: still 'a' as sent
      {kittyForm('a', 1 + 128 + 4), {{0x1E01, CtrlDown}}}, // Num Lock on
      {kittyForm('x', 1 + 8), {}},                         // Super-x types nothing
      {"\x1b[120;3:3u", {}},                               // a release
      {"\x1b[120;3:2u", {{0x2D00, AltDown}}},              // a repeat is a press
      {"\x1b[97:65;2u", {{0x1E41, LeftShiftDown}}},        // alternate keys are ignored
      {"\x1b[97;1;97u", {{0x1E61, 0}}},                    // so is the text
      {"\x1b[233;3u", {{0x0082, AltDown}}},                // Alt-e acute keeps its character
      {"\x1b[133;5u\x1b[55296u", {}}, // a C1 control, a surrogate: no character
      {"\x1b\x1b[105;5u", {{0x1700, CtrlDown | AltDown}}}, // an ESC before it: Alt
  };
  for (const auto& [bytes, keys] : cases) {
    expectKeys(bytes, keys, testing::PrintToString(bytes));
  }
}

TEST(KeyboardProtocolTest, LoneEscIsImmediateWhereTheTerminalSaysSo) {
  const uint8_t esc[] = {0x1B};
  const uint8_t x[] = {'x'};
  std::vector<InputEvent> out;
  // modifyOtherKeys: Alt keys are sequences, so an ESC that ends a read is the Esc key.
  InputDecoder other;
  other.setProtocol(KeyboardProtocol::ModifyOtherKeys);
  other.feed(esc, 0, out);
  EXPECT_EQ(describe(keysOf(out)), describe({{KbEsc, 0}}));
  EXPECT_FALSE(other.escPending());
  out.clear();
  other.feed(x, 1, out);
  EXPECT_EQ(describe(keysOf(out)), describe({{0x2D78, 0}}));
  // The keyboard protocol sends Esc as CSI 27 u, complete at once; a bare ESC still
  // waits, as it can only be a sequence cut in transit.
  InputDecoder kitty;
  kitty.setProtocol(KeyboardProtocol::Kitty);
  out.clear();
  const std::string_view csiEsc = "\x1b[27u";
  kitty.feed(std::span(reinterpret_cast<const uint8_t*>(csiEsc.data()), csiEsc.size()), 0, out);
  EXPECT_EQ(describe(keysOf(out)), describe({{KbEsc, 0}}));
  EXPECT_FALSE(kitty.escPending());
  out.clear();
  kitty.feed(esc, 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(kitty.escPending());
  // Legacy: the wait, as before.
  InputDecoder legacy;
  legacy.feed(esc, 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(legacy.escPending());
}

} // namespace
} // namespace qv::test
