// What the terminal can do, asked of the terminal itself rather than guessed from
// its TERM name alone. One round of queries goes out when the display is taken:
// XTVERSION (its name and version), DECRQM for synchronized output and for the two
// ESC-prefixed Alt modes, the keyboard protocol's flags, and last the primary device
// attributes, which every terminal answers and so closes the round (answers come in
// the order asked). The first frame does not wait: it goes out with safe defaults,
// and the features follow the answers as they arrive. A terminal that answers
// nothing ends up with what TERM alone gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quillview/devices/host/InputDecoder.h>
#include <quillview/devices/host/ScreenEncoder.h>

namespace qv {

struct TerminalFeatures {
  bool repeat = false;                            // REP (CSI n b)
  bool synchronizedOutput = true;                 // DEC mode 2026 around long frames
  ExactColours exactColours = ExactColours::None; // how QV_COLORS=vga is drawn
  KeyboardProtocol keyboard = KeyboardProtocol::Legacy;

  bool operator==(const TerminalFeatures&) const = default;
};

class TerminalCapabilities {
public:
  // The environment the choice starts from (the host reads it; tests set it).
  struct Environment {
    std::string term;              // TERM
    std::string colorTerm;         // COLORTERM
    bool vgaColours = false;       // QV_COLORS=vga
    bool insideTmux = false;       // TMUX is set
    bool keyboardProtocols = true; // QV_LEGACY_KEYS is not set
  };

  // The queries, in the order the answers are read.
  static constexpr std::string_view Queries =
      "\x1b[>0q\x1b[?2026$p\x1b[?1036$p\x1b[?1039$p\x1b[?u\x1b[c";

  explicit TerminalCapabilities(Environment environment);

  // What the first frame is drawn with.
  const TerminalFeatures& features() const { return features_; }
  // Takes one answer (`versionText` is the decoder's text for a Version answer).
  // True when the features changed.
  bool take(const InputEvent& reply, std::string_view versionText);
  // No answer came in time: the features TERM gives, as on a terminal that is never
  // asked. True when they changed. A later answer still counts.
  bool giveUp();
  bool roundClosed() const { return closed_; }
  // The terminal's name and version as it gave them (empty when it did not).
  const std::string& version() const { return version_; }
  // Whether ESC-prefixed Alt (DECSET 1036, 1039) was on before we asked for it, so
  // the way out leaves it as it was found.
  bool metaSendsEscapeWasSet() const { return metaWasSet_; }
  bool altSendsEscapeWasSet() const { return altWasSet_; }

  // The features TERM alone gives (how the host chose before it asked).
  static TerminalFeatures fromTermName(const Environment& environment);

private:
  TerminalFeatures decide() const;

  Environment environment_;
  TerminalFeatures features_;
  std::string version_;
  bool closed_ = false;
  bool haveVersion_ = false;
  int syncState_ = -1; // DECRQM answer for 2026; -1 none
  bool keyboardFlagsAnswered_ = false;
  bool metaWasSet_ = false;
  bool altWasSet_ = false;
};

} // namespace qv
