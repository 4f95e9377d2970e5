#include <quillview/devices/host/InputDecoder.h>

#include <algorithm>

#include <quillview/devices/host/CodePage437.h>
#include <quillview/devices/host/Host.h>
#include <quillview/devices/host/KeyCodes.h>
#include <quillview/devices/host/ScreenLimits.h>
#include <quillview/devices/host/UsKeyboard.h>

namespace qv {

namespace {

constexpr uint8_t Esc = 0x1B;

// Cursor and editing keys: the code alone, with Ctrl, and with Alt.
enum EditKey : uint8_t { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, NoEditKey };
struct EditCodes {
  uint16_t plain;
  uint16_t ctrl;
  uint16_t alt;
};
constexpr EditCodes editCodes[] = {
    {KbUp, 0x8D00, 0x9800},       {KbDown, 0x9100, 0xA000},     {KbRight, KbCtrlRight, 0x9D00},
    {KbLeft, KbCtrlLeft, 0x9B00}, {KbHome, KbCtrlHome, 0x9700}, {KbEnd, KbCtrlEnd, 0x9F00},
    {KbPgUp, KbCtrlPgUp, 0x9900}, {KbPgDn, KbCtrlPgDn, 0xA100}, {KbIns, KbCtrlIns, 0xA200},
    {KbDel, KbCtrlDel, 0xA300},
};

// Shift flags from an xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8).
uint8_t modifierFlags(uint32_t m) {
  if (m < 2) {
    return 0;
  }
  const uint32_t bits = (m - 1) & 0x0F;
  uint8_t flags = 0;
  flags |= (bits & 1) ? LeftShiftDown : 0;
  flags |= (bits & (2 | 8)) ? AltDown : 0;
  flags |= (bits & 4) ? CtrlDown : 0;
  return flags;
}

uint16_t editKeyCode(EditKey k, uint8_t flags) {
  const EditCodes& c = editCodes[k];
  if (flags & AltDown) {
    return c.alt;
  }
  if (k == Ins || k == Del) {
    return augmentKeyCode(c.plain, flags);
  }
  return (flags & CtrlDown) ? c.ctrl : c.plain;
}

// F1 ... F12 with the BIOS precedence Alt, then Ctrl, then Shift.
uint16_t functionKeyCode(int n, uint8_t flags) {
  int scan = 0;
  if (n <= 10) {
    scan = (flags & AltDown) ? 0x67 : (flags & CtrlDown) ? 0x5D : (flags & ShiftDown) ? 0x53 : 0x3A;
    scan += n;
  } else {
    scan = (flags & AltDown) ? 0x8B : (flags & CtrlDown) ? 0x89 : (flags & ShiftDown) ? 0x87 : 0x85;
    scan += n - 11;
  }
  return static_cast<uint16_t>(scan << 8);
}

// The keys of "CSI n ~" (xterm, VT220, rxvt, Linux console): an edit key, a function
// key (with extra Shift for the rxvt shifted function keys), or nothing.
struct TildeKey {
  EditKey edit = NoEditKey;
  int function = 0;
  bool shifted = false;
};
TildeKey tildeKey(uint32_t n) {
  switch (n) {
  case 1:
  case 7: return {Home, 0, false};
  case 2: return {Ins, 0, false};
  case 3: return {Del, 0, false};
  case 4:
  case 8: return {End, 0, false};
  case 5: return {PgUp, 0, false};
  case 6: return {PgDn, 0, false};
  case 11:
  case 12:
  case 13:
  case 14:
  case 15: return {NoEditKey, static_cast<int>(n - 10), false};
  case 17:
  case 18:
  case 19:
  case 20:
  case 21: return {NoEditKey, static_cast<int>(n - 11), false};
  case 23: return {NoEditKey, 11, false};
  case 24: return {NoEditKey, 12, false};
  case 25: return {NoEditKey, 3, true};
  case 26: return {NoEditKey, 4, true};
  case 28: return {NoEditKey, 5, true};
  case 29: return {NoEditKey, 6, true};
  case 31: return {NoEditKey, 7, true};
  case 32: return {NoEditKey, 8, true};
  case 33: return {NoEditKey, 9, true};
  case 34: return {NoEditKey, 10, true};
  default: return {};
  }
}

EditKey cursorFinal(uint8_t final) {
  switch (final) {
  case 'A': return Up;
  case 'B': return Down;
  case 'C': return Right;
  case 'D': return Left;
  case 'H': return Home;
  case 'F': return End;
  default: return NoEditKey;
  }
}

// rxvt's shifted (CSI) and controlled (SS3) arrows: a b c d.
EditKey rxvtArrow(uint8_t final) {
  switch (final) {
  case 'a': return Up;
  case 'b': return Down;
  case 'c': return Right;
  case 'd': return Left;
  default: return NoEditKey;
  }
}

constexpr uint8_t pasteEnd[] = {Esc, '[', '2', '0', '1', '~'};

// The character Shift makes of an unshifted key's (the keyboard protocol reports the key).
uint8_t shifted(uint8_t c) {
  static constexpr char plain[] = "`1234567890-=[]\\;',./";
  static constexpr char shift[] = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') {
    return static_cast<uint8_t>(c - 'a' + 'A');
  }
  for (size_t i = 0; i + 1 < sizeof plain; ++i) {
    if (static_cast<uint8_t>(plain[i]) == c) {
      return static_cast<uint8_t>(shift[i]);
    }
  }
  return c;
}

// Ctrl with a key that is no letter: the few the PC keyboard gives a code.
uint16_t ctrlPunctuationCode(uint8_t c) {
  switch (c) {
  case '2':
  case '@': return 0x0300;
  case '6':
  case '^': return 0x071E;
  case '-':
  case '_': return 0x0C1F;
  case '[':
  case '{': return 0x1A1B;
  case ']':
  case '}': return 0x1B1D;
  case '\\':
  case '|': return 0x2B1C;
  case ' ': return KbSpace;
  default: return 0;
  }
}

// The keyboard protocol's own numbers for keypad keys (57399 up), and the
// private-use range where it numbers keys the PC keyboard does not have.
constexpr uint32_t KittyKeypadFirst = 57399;
constexpr uint32_t KittyKeypadLast = 57427;
constexpr uint32_t PrivateUseFirst = 0xE000;
constexpr uint32_t PrivateUseLast = 0xF8FF;

} // namespace

void InputDecoder::reset() {
  state_ = State::Ground;
  alt_ = false;
  length_ = 0;
  utf8Left_ = 0;
  pasteMatch_ = 0;
  pasteCr_ = false;
  buttons_ = 0;
}

bool InputDecoder::escPending() const {
  switch (state_) {
  case State::Escape:
  case State::EscEscape: return true;
  case State::Csi:
  case State::Ss3: return length_ == 0;
  case State::DcsIntro:
  case State::DcsText:
  case State::DcsEscape: return true;
  default: return false;
  }
}

uint64_t InputDecoder::escDeadline() const {
  const bool inAnswer = state_ == State::DcsText || state_ == State::DcsEscape;
  return escTime_ + (inAnswer || awaitingReplies_ ? ReplyWaitMs : escTimeoutMs_);
}

void InputDecoder::feed(std::span<const uint8_t> bytes, uint64_t nowMs,
                        std::vector<InputEvent>& out) {
  expire(nowMs, out);
  now_ = nowMs;
  for (const uint8_t b : bytes) {
    byte(b, out);
  }
  // With modifyOtherKeys every Alt key is a sequence, and a terminal writes a sequence
  // in one piece: an ESC that ends what arrived is the Esc key.
  if (protocol_ == KeyboardProtocol::ModifyOtherKeys && !awaitingReplies_ &&
      (state_ == State::Escape || state_ == State::EscEscape)) {
    if (state_ == State::EscEscape) {
      key(KbEsc, 0, out);
    }
    state_ = State::Ground;
    key(KbEsc, 0, out);
  }
}

void InputDecoder::expire(uint64_t nowMs, std::vector<InputEvent>& out) {
  if (!escPending() || nowMs < escDeadline()) {
    return;
  }
  const State s = state_;
  const bool alt = alt_;
  state_ = State::Ground;
  alt_ = false;
  switch (s) {
  case State::Escape: key(KbEsc, 0, out); break;
  case State::EscEscape:
    key(KbEsc, 0, out);
    key(KbEsc, 0, out);
    break;
  case State::Csi: // ESC [ and nothing after it: the user typed Alt-[
    if (alt) {
      key(KbEsc, 0, out);
    }
    key(0x1A00, AltDown, out);
    break;
  case State::Ss3:
    if (alt) {
      key(KbEsc, 0, out);
    }
    key(0x1800, AltDown | LeftShiftDown, out);
    break;
  case State::DcsIntro: // ESC P and nothing that makes an answer: Alt-Shift-P
    character('P', true, out);
    if (length_ == 1) {
      character('>', false, out);
    }
    break;
  default: break; // an answer cut short: dropped
  }
}

void InputDecoder::startSequence(State s) {
  state_ = s;
  paramCount_ = 0;
  paramStarted_ = false;
  params_.fill(0);
  eventType_ = 0;
  subParam_ = 0;
  prefix_ = 0;
  intermediate_ = 0;
  length_ = 0;
}

void InputDecoder::key(uint16_t code, uint8_t shift, std::vector<InputEvent>& out,
                       char32_t codePoint) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.keyCode = code;
  e.codePoint = codePoint;
  e.shift = shift;
  shift_ = shift;
  out.push_back(e);
}

// A printable ASCII character typed, possibly with Alt (an ESC before it).
void InputDecoder::character(uint8_t c, bool alt, std::vector<InputEvent>& out) {
  const CharKey k = usKeyOf(c);
  uint8_t flags = k.shifted ? LeftShiftDown : 0;
  if (!alt) {
    key(static_cast<uint16_t>(k.scan << 8 | c), flags, out, c);
    return;
  }
  flags |= AltDown;
  if (k.scan == 0x39) {
    key(KbAltSpace, flags, out);
  } else if (k.scan >= 0x02 && k.scan <= 0x0D) {
    key(static_cast<uint16_t>((k.scan + 0x76) << 8), flags, out); // Alt-1 0x7800 ... Alt-= 0x8300
  } else if (k.scan != 0) {
    key(static_cast<uint16_t>(k.scan << 8), flags, out);
  }
}

// A byte in the ground state: a character, a control key, or the start of a sequence.
void InputDecoder::ground(uint8_t b, bool alt, std::vector<InputEvent>& out) {
  const uint8_t altFlag = alt ? AltDown : 0;
  if (b >= 0x20 && b < 0x7F) {
    character(b, alt, out);
    return;
  }
  if (b >= 0x80) {
    startUtf8(b, false);
    utf8Alt_ = alt;
    return;
  }
  switch (b) {
  case 0x7F:
  case 0x08: key(alt ? 0x0E00 : KbBack, altFlag, out); return;
  case 0x09: key(alt ? 0xA500 : KbTab, altFlag, out); return;
  case 0x0D: key(alt ? 0x1C00 : KbEnter, altFlag, out); return;
  case 0x0A: key(alt ? 0x1C00 : KbCtrlEnter, CtrlDown | altFlag, out); return;
  case 0x00: key(0x0300, CtrlDown | altFlag, out); return;
  case 0x1C: key(0x2B1C, CtrlDown | altFlag, out); return;
  case 0x1D: key(0x1B1D, CtrlDown | altFlag, out); return;
  case 0x1E: key(0x071E, CtrlDown | altFlag, out); return;
  case 0x1F: key(0x0C1F, CtrlDown | altFlag, out); return;
  default: break;
  }
  // Ctrl-A ... Ctrl-Z: the letter's scan code and the control character.
  const uint8_t scan = usKeyOf(static_cast<uint8_t>('a' + b - 1)).scan;
  key(alt ? static_cast<uint16_t>(scan << 8) : static_cast<uint16_t>(scan << 8 | b),
      CtrlDown | altFlag, out);
}

// A byte that cannot belong to the sequence being read: the sequence is dropped
// and the byte starts afresh.
void InputDecoder::abandon(uint8_t b, std::vector<InputEvent>& out) {
  state_ = State::Ground;
  alt_ = false;
  byte(b, out);
}

void InputDecoder::byte(uint8_t b, std::vector<InputEvent>& out) {
  switch (state_) {
  case State::Ground:
    if (b == Esc) {
      startSequence(State::Escape);
      escTime_ = now_;
      alt_ = false;
    } else {
      ground(b, false, out);
    }
    return;
  case State::Escape:
    if (b == '[') {
      startSequence(State::Csi);
    } else if (b == 'O') {
      startSequence(State::Ss3);
    } else if (b == Esc) {
      state_ = State::EscEscape;
      escTime_ = now_;
    } else if (b == 'P' && repliesAsked_) {
      state_ = State::DcsIntro;
      length_ = 0;
    } else {
      state_ = State::Ground;
      ground(b, true, out);
    }
    return;
  case State::EscEscape:
    if (b == '[' || b == 'O') {
      startSequence(b == '[' ? State::Csi : State::Ss3);
      alt_ = true;
    } else if (b == Esc) {
      key(KbEsc, 0, out); // a third ESC: the first was the Esc key
      escTime_ = now_;
    } else {
      key(KbEsc, 0, out);
      state_ = State::Escape;
      byte(b, out);
    }
    return;
  case State::Csi: csiByte(b, out); return;
  case State::Ss3: ss3Byte(b, out); return;
  case State::LinuxFKey:
    state_ = State::Ground;
    if (b >= 'A' && b <= 'E') {
      const uint8_t flags = alt_ ? AltDown : 0;
      key(functionKeyCode(b - 'A' + 1, flags), flags, out);
    } else if (b < 0x20 || b >= 0x7F) {
      abandon(b, out);
      return;
    }
    alt_ = false;
    return;
  case State::X10Mouse:
    x10_[x10Count_++] = b;
    if (x10Count_ == x10_.size()) {
      state_ = State::Ground;
      alt_ = false;
      if (x10_[0] >= 32 && x10_[1] > 32 && x10_[2] > 32) {
        const int code = x10_[0] - 32;
        const bool release = (code & 3) == 3 && (code & 32) == 0;
        mouseReport(code, release, x10_[1] - 32, x10_[2] - 32, out);
      }
    }
    return;
  case State::Discard:
    if (b >= 0x40 && b <= 0x7E) {
      state_ = State::Ground;
      alt_ = false;
    } else if (b < 0x20 || b >= 0x7F) {
      abandon(b, out);
    }
    return;
  case State::Utf8: utf8Byte(b, out); return;
  case State::Paste: pasteByte(b, out); return;
  case State::DcsIntro:
  case State::DcsText:
  case State::DcsEscape: dcsByte(b, out); return;
  }
}

// XTVERSION's answer, DCS > | text ST. Only the terminal sends ESC P > | in one go; a
// user's Alt-Shift-P comes alone and is typed as that.
void InputDecoder::dcsByte(uint8_t b, std::vector<InputEvent>& out) {
  switch (state_) {
  case State::DcsIntro:
    if (length_ == 0 && b == '>') {
      length_ = 1;
    } else if (length_ == 1 && b == '|') {
      state_ = State::DcsText;
      versionLength_ = 0;
      length_ = 0;
    } else {
      const bool gt = length_ == 1;
      state_ = State::Ground;
      character('P', true, out);
      if (gt) {
        character('>', false, out);
      }
      byte(b, out);
    }
    return;
  case State::DcsText:
    if (b == Esc) {
      state_ = State::DcsEscape;
    } else if (b == 0x07) {
      state_ = State::Ground;
      reply(TerminalReply::Version, 0, 0, out);
    } else if (b < 0x20) {
      state_ = State::Ground; // a garbled answer: dropped, and the control with it
    } else if (versionLength_ < version_.size()) { // a longer text is cut
      version_[versionLength_++] = static_cast<char>(b);
    }
    return;
  default: // DcsEscape
    state_ = State::Ground;
    if (b == '\\') {
      reply(TerminalReply::Version, 0, 0, out);
      return;
    }
    startSequence(State::Escape); // the text was cut short by a new sequence
    escTime_ = now_;
    alt_ = false;
    byte(b, out);
    return;
  }
}

void InputDecoder::reply(TerminalReply r, uint32_t value, uint32_t state,
                         std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputEvent::Kind::Reply;
  e.reply = r;
  e.replyValue = value;
  e.replyState = state;
  out.push_back(e);
}

void InputDecoder::csiByte(uint8_t b, std::vector<InputEvent>& out) {
  if (length_ == 0 && b == '[') {
    state_ = State::LinuxFKey;
    return;
  }
  if (length_ == 0 && b == 'M' && !alt_) {
    state_ = State::X10Mouse;
    x10Count_ = 0;
    return;
  }
  if (b < 0x20 || b >= 0x7F) {
    abandon(b, out);
    return;
  }
  if (++length_ > MaxSequence) {
    state_ = State::Discard;
    return;
  }
  // rxvt ends its shifted keys with '$', elsewhere an intermediate byte.
  if (b >= 0x40 || (b == '$' && prefix_ == 0 && intermediate_ == 0 && paramCount_ > 0)) {
    state_ = State::Ground;
    finishCsi(b, out);
    alt_ = false;
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    intermediate_ = b;
    return;
  }
  if (length_ == 1 && (b == '<' || b == '=' || b == '>' || b == '?')) {
    prefix_ = b;
    return;
  }
  if (intermediate_ != 0) { // parameters after an intermediate byte: malformed
    state_ = State::Discard;
    return;
  }
  if (paramCount_ == 0) {
    paramCount_ = 1;
  }
  if (b == ';') {
    subParam_ = 0;
    if (paramCount_ < params_.size()) {
      ++paramCount_;
    } else {
      paramStarted_ = true; // further fields are ignored
    }
    return;
  }
  if (b == ':') {
    subParam_ = std::min<size_t>(subParam_ + 1, 15);
    return;
  }
  if (b >= '0' && b <= '9') {
    if (paramStarted_ && paramCount_ == params_.size()) {
      return;
    }
    // Sub-parameters: only the modifiers' event type is used (press, repeat, release).
    uint32_t* p = subParam_ == 0                         ? &params_[paramCount_ - 1]
                  : (paramCount_ == 2 && subParam_ == 1) ? &eventType_
                                                         : nullptr;
    if (p != nullptr) {
      *p = std::min<uint32_t>(*p * 10 + (b - '0'), 99999);
    }
    return;
  }
  state_ = State::Discard; // a private marker in the middle
}

void InputDecoder::finishCsi(uint8_t final, std::vector<InputEvent>& out) {
  if (prefix_ == '<' && intermediate_ == 0 && (final == 'M' || final == 'm')) {
    sgrMouse(final == 'm', out);
    return;
  }
  if (prefix_ == '?') {
    if (final == 'u' && intermediate_ == 0) {
      reply(TerminalReply::KeyboardFlags, params_[0], 0, out);
    } else if (final == 'c' && intermediate_ == 0) {
      awaitingReplies_ = false; // every terminal answers this last query of a round
      reply(TerminalReply::DeviceAttributes, params_[0], 0, out);
    } else if (final == 'y' && intermediate_ == '$' && paramCount_ >= 2) {
      reply(TerminalReply::Mode, params_[0], params_[1], out);
    }
    return;
  }
  if (prefix_ != 0 || intermediate_ != 0) {
    return; // other replies and private sequences: nothing a user typed
  }
  const uint8_t altFlag = alt_ ? AltDown : 0;
  const uint32_t modifier = paramCount_ >= 2 ? params_[1] : 1;
  const uint8_t flags = static_cast<uint8_t>(modifierFlags(modifier) | altFlag);
  if (final == 'u') {
    kittyKey(out);
    return;
  }
  if (final == '~' && paramCount_ >= 3 && params_[0] == 27) {
    modifiedKey(params_[2], flags, out); // modifyOtherKeys: CSI 27 ; mods ; code ~
    return;
  }
  if (EditKey k = cursorFinal(final); k != NoEditKey) {
    key(editKeyCode(k, flags), flags, out);
    return;
  }
  if (final >= 'P' && final <= 'S') {
    key(functionKeyCode(final - 'P' + 1, flags), flags, out);
    return;
  }
  if (final == 'Z') {
    key(KbShiftTab, static_cast<uint8_t>(flags | LeftShiftDown), out);
    return;
  }
  if (EditKey k = rxvtArrow(final); k != NoEditKey) {
    const uint8_t shifted = static_cast<uint8_t>(flags | LeftShiftDown);
    key(editKeyCode(k, shifted), shifted, out);
    return;
  }
  if (final != '~' && final != '$' && final != '^' && final != '@') {
    return;
  }
  const uint32_t n = paramCount_ >= 1 ? params_[0] : 0;
  if (final == '~' && n == 200) {
    state_ = State::Paste;
    pasteMatch_ = 0;
    pasteCr_ = false;
    return;
  }
  uint8_t keyFlags = flags;
  if (final == '$') {
    keyFlags |= LeftShiftDown;
  } else if (final == '^') {
    keyFlags |= CtrlDown;
  } else if (final == '@') {
    keyFlags |= CtrlDown | LeftShiftDown;
  }
  const TildeKey t = tildeKey(n);
  if (t.shifted) {
    keyFlags |= LeftShiftDown;
  }
  if (t.edit != NoEditKey) {
    key(editKeyCode(t.edit, keyFlags), keyFlags, out);
  } else if (t.function != 0) {
    key(functionKeyCode(t.function, keyFlags), keyFlags, out);
  }
}

// The keyboard protocol's CSI code ; mods u: the key's code point (of the unshifted
// key) or its own number, and modifiers 1 + Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16,
// Meta 32, Caps Lock 64, Num Lock 128.
void InputDecoder::kittyKey(std::vector<InputEvent>& out) {
  if (eventType_ == 3) {
    return; // a release
  }
  const uint32_t bits = paramCount_ >= 2 && params_[1] >= 1 ? params_[1] - 1 : 0;
  if ((bits & (8 | 16)) != 0) {
    return; // Super and Hyper keys have no PC key code, and typing them would be wrong
  }
  uint8_t flags = alt_ ? AltDown : 0;
  flags |= (bits & 1) ? LeftShiftDown : 0;
  flags |= (bits & (2 | 32)) ? AltDown : 0;
  flags |= (bits & 4) ? CtrlDown : 0;
  modifiedKey(paramCount_ >= 1 ? params_[0] : 0, flags, out);
}

// A key reported with its modifiers spelt out (the keyboard protocol or modifyOtherKeys):
// the PC key code it has, so Ctrl-I is not Tab, Ctrl-H not Backspace, Ctrl-M not Enter.
bool InputDecoder::keypadKey(uint32_t& code, uint8_t flags, std::vector<InputEvent>& out) {
  if (code < KittyKeypadFirst || code > KittyKeypadLast) {
    return false;
  }
  static constexpr char keypadCharacters[] = "0123456789./*-+\r=,";
  static constexpr EditKey keypadEdit[] = {Left, Right, Up,  Down, PgUp,     PgDn,
                                           Home, End,   Ins, Del,  NoEditKey};
  const uint32_t i = code - KittyKeypadFirst;
  if (i + 1 < sizeof keypadCharacters) {
    code = static_cast<uint8_t>(keypadCharacters[i]);
    return false;
  }
  const EditKey k = keypadEdit[i - (sizeof keypadCharacters - 1)];
  if (k != NoEditKey) {
    key(editKeyCode(k, flags), flags, out);
  }
  return true;
}

bool InputDecoder::controlKey(uint32_t code, uint8_t flags, std::vector<InputEvent>& out) {
  const bool alt = (flags & AltDown) != 0;
  const bool ctrl = (flags & CtrlDown) != 0;
  const bool shift = (flags & ShiftDown) != 0;
  switch (code) {
  case 27: key(alt ? 0x0100 : KbEsc, flags, out); return true;
  case 13: key(alt ? 0x1C00 : ctrl ? KbCtrlEnter : KbEnter, flags, out); return true;
  case 9: key(alt ? 0xA500 : ctrl ? 0x9400 : shift ? KbShiftTab : KbTab, flags, out); return true;
  case 8:
  case 127: key(alt ? 0x0E00 : ctrl ? KbCtrlBack : KbBack, flags, out); return true;
  default: return false;
  }
}

void InputDecoder::nonAsciiKey(uint32_t code, uint8_t flags, std::vector<InputEvent>& out) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
      (code >= PrivateUseFirst && code <= PrivateUseLast) || code < 0xA0) {
    return; // F13 and up, media and lone modifier keys, or no character at all
  }
  const int c = unicodeToCp437(static_cast<char32_t>(code));
  key(c >= 0x80 ? static_cast<uint16_t>(c) : KbCodePoint, flags, out, static_cast<char32_t>(code));
}

void InputDecoder::ctrlCharacterKey(uint8_t c, uint8_t flags, std::vector<InputEvent>& out) {
  if (c >= 'A' && c <= 'Z') {
    const uint8_t lower = static_cast<uint8_t>(c - 'A' + 'a');
    key(static_cast<uint16_t>(usKeyOf(lower).scan << 8 | (c - 'A' + 1)), flags, out);
  } else if (c >= 'a' && c <= 'z') {
    key(static_cast<uint16_t>(usKeyOf(c).scan << 8 | (c - 'a' + 1)), flags, out);
  } else if (const uint16_t k = ctrlPunctuationCode(c); k != 0) {
    key(k, flags, out, k == KbSpace ? U' ' : 0);
  }
  // Ctrl with any other key has no code: nothing is typed
}

void InputDecoder::modifiedKey(uint32_t code, uint8_t flags, std::vector<InputEvent>& out) {
  const bool alt = (flags & AltDown) != 0;
  const bool ctrl = (flags & CtrlDown) != 0;
  const bool shift = (flags & ShiftDown) != 0;
  if (keypadKey(code, flags, out) || controlKey(code, flags, out)) {
    return;
  }
  if (code >= 0x80) {
    nonAsciiKey(code, flags, out);
    return;
  }
  if (code < 0x20 || code == 0x7F) {
    ground(static_cast<uint8_t>(code), alt, out);
    return;
  }
  // The keyboard protocol names the unshifted key; modifyOtherKeys the shifted character.
  const uint8_t c = shift ? shifted(static_cast<uint8_t>(code)) : static_cast<uint8_t>(code);
  if (ctrl && !alt) {
    ctrlCharacterKey(c, flags, out);
    return;
  }
  const size_t before = out.size();
  character(c, alt, out);
  if (out.size() > before) {
    out.back().shift |= flags; // the modifiers as the terminal reported them
    shift_ = out.back().shift;
  }
}

void InputDecoder::ss3Byte(uint8_t b, std::vector<InputEvent>& out) {
  if (b < 0x20 || b >= 0x7F) {
    abandon(b, out);
    return;
  }
  if (++length_ > MaxSequence) {
    state_ = State::Discard;
    return;
  }
  if ((b >= '0' && b <= '9') || b == ';') {
    if (paramCount_ == 0) {
      paramCount_ = 1;
    }
    if (b == ';') {
      paramCount_ = std::min(paramCount_ + 1, params_.size());
    } else {
      uint32_t& p = params_[paramCount_ - 1];
      p = std::min<uint32_t>(p * 10 + (b - '0'), 99999);
    }
    return;
  }
  state_ = State::Ground;
  const uint32_t modifier = paramCount_ >= 2 ? params_[1] : paramCount_ == 1 ? params_[0] : 1;
  const uint8_t flags = static_cast<uint8_t>(modifierFlags(modifier) | (alt_ ? AltDown : 0));
  alt_ = false;
  if (EditKey k = cursorFinal(b); k != NoEditKey) {
    key(editKeyCode(k, flags), flags, out);
  } else if (b >= 'P' && b <= 'S') {
    key(functionKeyCode(b - 'P' + 1, flags), flags, out);
  } else if (EditKey r = rxvtArrow(b); r != NoEditKey) {
    const uint8_t ctrl = static_cast<uint8_t>(flags | CtrlDown);
    key(editKeyCode(r, ctrl), ctrl, out);
  } else if (b == 'M') {
    key(KbEnter, flags, out);
  } else if (b >= 'j' && b <= 'y' && b != 'l') {
    // The application keypad: * + , - . / and the digits.
    static constexpr char keypad[] = "*+,-./0123456789";
    character(static_cast<uint8_t>(keypad[b - 'j']), (flags & AltDown) != 0, out);
  } else if (b == 'X') {
    character('=', (flags & AltDown) != 0, out);
  }
}

void InputDecoder::sgrMouse(bool release, std::vector<InputEvent>& out) {
  if (paramCount_ != 3) {
    return;
  }
  const uint32_t code = params_[0];
  if ((code & 128) != 0 || ((code & 64) != 0 && release)) {
    return; // extra buttons are not part of the driver's report, nor does a notch end
  }
  mouseReport(static_cast<int>(code), release, static_cast<int>(params_[1]),
              static_cast<int>(params_[2]), out);
}

// One mouse report: `code` holds the button (low two bits: left, middle, right,
// none), the modifiers (4 Shift, 8 Alt, 16 Ctrl), 32 for motion and 64 for a wheel
// notch (low two bits: up, down, left, right). Positions are 1-based cells.
void InputDecoder::mouseReport(int code, bool release, int column, int row,
                               std::vector<InputEvent>& out) {
  if ((code & 128) != 0) {
    return;
  }
  struct ButtonBits {
    uint8_t button;
    uint16_t pressed;
    uint16_t released;
  };
  static constexpr ButtonBits bits[] = {
      {LeftButton, 0x02, 0x04}, {MiddleButton, 0x20, 0x40}, {RightButton, 0x08, 0x10}};
  const int16_t x = static_cast<int16_t>(std::clamp(column - 1, 0, int{MaxScreenWidth} - 1));
  const int16_t y = static_cast<int16_t>(std::clamp(row - 1, 0, int{MaxScreenHeight} - 1));
  uint16_t conditions = (x != mouseX_ || y != mouseY_) ? 0x01 : 0x00;
  const int index = code & 3;
  const bool motion = (code & 32) != 0;
  auto releaseAll = [&] {
    for (const ButtonBits& b : bits) {
      if (buttons_ & b.button) {
        conditions |= b.released;
      }
    }
    buttons_ = 0;
  };
  if ((code & 64) != 0) {
    // A notch changes no button. Shift turns the vertical wheel sideways, so wide
    // text scrolls on a mouse without a sideways wheel.
    static constexpr uint16_t notch[] = {WheelUpCondition, WheelDownCondition, WheelLeftCondition,
                                         WheelRightCondition};
    const int direction = (code & 4) != 0 && index < 2 ? index + 2 : index;
    conditions = static_cast<uint16_t>(conditions | notch[direction]);
  } else if (index == 3) {
    releaseAll(); // no button down (motion without buttons, or a legacy release)
  } else if (release) {
    if (buttons_ & bits[index].button) {
      conditions |= bits[index].released;
      buttons_ = static_cast<uint8_t>(buttons_ & ~bits[index].button);
    }
  } else if ((buttons_ & bits[index].button) == 0) {
    conditions |= bits[index].pressed; // a press, or motion with a button we had not seen go down
    buttons_ |= bits[index].button;
  }
  (void)motion;
  uint8_t flags = 0;
  flags |= (code & 4) ? LeftShiftDown : 0;
  flags |= (code & 8) ? AltDown : 0;
  flags |= (code & 16) ? CtrlDown : 0;
  shift_ = flags;
  if (conditions == 0) {
    return;
  }
  mouseX_ = x;
  mouseY_ = y;
  InputEvent e;
  e.kind = InputEvent::Kind::Mouse;
  e.shift = flags;
  e.conditions = conditions;
  e.buttons = buttons_;
  e.x = x;
  e.y = y;
  out.push_back(e);
}

void InputDecoder::startUtf8(uint8_t b, bool inPaste) {
  int more = 0;
  uint32_t min = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1;
    min = 0x80;
    codePoint_ = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2;
    min = 0x800;
    codePoint_ = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3;
    min = 0x10000;
    codePoint_ = b & 0x07;
  } else {
    return; // not a lead byte: dropped
  }
  utf8Left_ = more;
  utf8Min_ = min;
  utf8InPaste_ = inPaste;
  utf8Alt_ = false;
  state_ = State::Utf8;
}

void InputDecoder::utf8Byte(uint8_t b, std::vector<InputEvent>& out) {
  const State back = utf8InPaste_ ? State::Paste : State::Ground;
  if (b < 0x80 || b > 0xBF) {
    state_ = back; // truncated character: dropped, the byte counts on its own
    byte(b, out);
    return;
  }
  codePoint_ = codePoint_ << 6 | (b & 0x3F);
  if (--utf8Left_ > 0) {
    return;
  }
  state_ = back;
  const uint32_t cp = codePoint_;
  if (cp < utf8Min_ || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return;
  }
  const int c = unicodeToCp437(static_cast<char32_t>(cp));
  if (c >= 0x80) {
    key(static_cast<uint16_t>(c), utf8Alt_ ? AltDown : 0, out, cp);
  } else if (c >= 0x20 && c < 0x7F) {
    character(static_cast<uint8_t>(c), utf8Alt_, out);
  } else if (cp >= 0xA0) {
    // Every other character reaches the views by its code point (C1 controls do not).
    key(KbCodePoint, utf8Alt_ ? AltDown : 0, out, cp);
  }
}

void InputDecoder::pasteByte(uint8_t b, std::vector<InputEvent>& out) {
  if (b == pasteEnd[pasteMatch_]) {
    if (++pasteMatch_ == sizeof pasteEnd) {
      state_ = State::Ground;
      pasteMatch_ = 0;
    }
    return;
  }
  if (pasteMatch_ > 0) {
    // Not the end bracket after all: what followed the ESC is text (the ESC is not).
    const size_t matched = pasteMatch_;
    pasteMatch_ = 0;
    for (size_t i = 1; i < matched; ++i) {
      character(pasteEnd[i], false, out);
    }
    pasteCr_ = false;
    if (b == Esc) {
      pasteMatch_ = 1;
      return;
    }
  }
  if (b == 0x0D) {
    key(KbEnter, 0, out);
    pasteCr_ = true;
    return;
  }
  const bool afterCr = pasteCr_;
  pasteCr_ = false;
  if (b == 0x0A) {
    if (!afterCr) {
      key(KbEnter, 0, out);
    }
  } else if (b == 0x09) {
    // Pasted text keeps its tabs, but not as the Tab key: that would move the focus in a
    // dialog halfway through the paste. Character 9 with no scan code is what an editor inserts.
    key(0x0009, 0, out);
  } else if (b >= 0x20 && b < 0x7F) {
    character(b, false, out);
  } else if (b >= 0x80) {
    startUtf8(b, true);
  }
}

} // namespace qv
