/*
 * Turns the terminal's answers and a few environment settings into one set of features. The
 * constructor starts with a cautious set, take stores the answers one by one, and decide weighs
 * them together once the device attributes answer has closed the round. If that answer stays away,
 * giveUp falls back on the names in the environment. Both take and giveUp return true only when
 * the set changed, so the caller need apply it only then.
 */
#include <quillview/devices/host/TerminalCapabilities.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace qv {

namespace {

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes) {
    if (text.starts_with(p)) {
      return true;
    }
  }
  return false;
}

// Terminal families known to repeat a character with REP, by TERM ...
bool termKnowsRepeat(std::string_view term) {
  return startsWithAny(term, {"xterm", "tmux", "alacritty", "foot", "kitty", "wezterm"});
}

// ... and by the name they give in their version answer.
bool versionKnowsRepeat(std::string_view version) {
  return startsWithAny(version,
                       {"XTerm(", "tmux ", "kitty(", "foot(", "WezTerm ", "alacritty", "ghostty"});
}

bool versionKnowsRgb(std::string_view version) {
  return startsWithAny(version, {"XTerm(", "kitty(", "foot(", "WezTerm ", "ghostty", "iTerm2 "});
}

// COLORTERM outranks TERM: xterm-256color with COLORTERM=truecolor gives Rgb, and without
// COLORTERM gives Palette256.
ExactColours exactColoursByName(const TerminalCapabilities::Environment& e) {
  if (!e.vgaColours) {
    return ExactColours::None;
  }
  if (e.colorTerm == "truecolor" || e.colorTerm == "24bit") {
    return ExactColours::Rgb;
  }
  if (e.term.find("256color") != std::string::npos) {
    return ExactColours::Palette256;
  }
  return ExactColours::None;
}

} // namespace

TerminalCapabilities::TerminalCapabilities(Environment environment)
    : environment_(std::move(environment)) {
  // Until the terminal has answered: no REP (a terminal that lacks it would show the
  // wrong text), and the colours the environment vouches for.
  features_.repeat = false;
  features_.synchronizedOutput = true;
  features_.exactColours = exactColoursByName(environment_);
  features_.keyboard = KeyboardProtocol::Legacy;
}

TerminalFeatures TerminalCapabilities::fromTermName(const Environment& environment) {
  TerminalFeatures f;
  f.repeat = termKnowsRepeat(environment.term);
  f.synchronizedOutput = true;
  f.exactColours = exactColoursByName(environment);
  f.keyboard = KeyboardProtocol::Legacy;
  return f;
}

TerminalFeatures TerminalCapabilities::decide() const {
  const std::string_view v = version_;
  const bool xterm = v.starts_with("XTerm(");
  // TMUX in the environment counts only while no version answer is in; after that the answered
  // name decides.
  const bool tmux = v.starts_with("tmux ") || (!haveVersion_ && environment_.insideTmux);
  TerminalFeatures f;
  // An answered name replaces TERM altogether: with TERM=xterm and a name not on the list, repeat
  // stays off.
  f.repeat = haveVersion_ ? versionKnowsRepeat(v) : termKnowsRepeat(environment_.term);
  // 1 set, 2 reset, 3 permanently set: known. 0 unknown, 4 permanently reset: not there.
  // A terminal that does not answer DECRQM keeps the harmless default.
  f.synchronizedOutput = syncState_ < 0 || (syncState_ >= 1 && syncState_ <= 3);
  f.exactColours = exactColoursByName(environment_);
  // With vgaColours on, TERM=screen, no COLORTERM, no keyboard flags and a "tmux " version, the
  // name check gives None, this test fails, and the next branch settles on Palette256.
  if (environment_.vgaColours && f.exactColours != ExactColours::Rgb &&
      (keyboardFlagsAnswered_ || versionKnowsRgb(v))) {
    f.exactColours = ExactColours::Rgb; // every terminal with the keyboard protocol has 24 bits
  } else if (environment_.vgaColours && f.exactColours == ExactColours::None && tmux) {
    f.exactColours = ExactColours::Palette256;
  }
  f.keyboard = KeyboardProtocol::Legacy;
  if (environment_.keyboardProtocols && keyboardFlagsAnswered_) {
    f.keyboard = KeyboardProtocol::Kitty;
  } else if (environment_.keyboardProtocols && (xterm || tmux)) {
    f.keyboard = KeyboardProtocol::ModifyOtherKeys;
  }
  return f;
}

bool TerminalCapabilities::take(const InputEvent& reply, std::string_view versionText) {
  if (reply.kind != InputEvent::Kind::Reply) {
    return false;
  }
  switch (reply.reply) {
  case TerminalReply::Version:
    version_.clear();
    for (const char c : versionText) {
      if (c >= 0x20 && c < 0x7F) { // shown in reports: printable text only
        version_ += c;
      }
    }
    haveVersion_ = true;
    break;
  case TerminalReply::Mode: {
    const bool set = reply.replyState == 1 || reply.replyState == 3;
    if (reply.replyValue == 2026) {
      // Capped at 4 so that a huge unsigned state cannot turn negative in the cast and pass for no
      // answer.
      syncState_ = static_cast<int>(std::min<uint32_t>(reply.replyState, 4));
    } else if (reply.replyValue == 1036) {
      metaWasSet_ = set;
    } else if (reply.replyValue == 1039) {
      altWasSet_ = set;
    }
    break;
  }
  case TerminalReply::KeyboardFlags: keyboardFlagsAnswered_ = true; break;
  case TerminalReply::DeviceAttributes: closed_ = true; break;
  case TerminalReply::None: return false;
  }
  // Until the round closes, answers are only stored, so the features do not change on half the
  // evidence. closed_ then stays true, and a later answer is weighed at once.
  if (!closed_) {
    return false;
  }
  const TerminalFeatures f = decide();
  if (f == features_) {
    return false;
  }
  features_ = f;
  return true;
}

// closed_ is left false, so a device attributes answer that arrives late still leads to decide and
// can replace this choice.
bool TerminalCapabilities::giveUp() {
  if (closed_) {
    return false;
  }
  const TerminalFeatures f = fromTermName(environment_);
  if (f == features_) {
    return false;
  }
  features_ = f;
  return true;
}

} // namespace qv
