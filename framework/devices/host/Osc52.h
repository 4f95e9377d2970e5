// Copied text handed to the terminal's clipboard: the OSC 52 control string
// (ESC ] 52 ; c ; base64 BEL), which xterm-compatible terminals and tmux (with
// `set-clipboard on`) take as "put this on the system clipboard". Pure: it makes
// bytes, the terminal host writes them between two frames.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Copies whose control string would be longer than this stay in the program: tmux
// drops a longer one whole, and other terminals refuse or choke on it. That is
// about 768 KB of text.
constexpr size_t MaxOsc52Length = size_t{1} << 20;

// The text another program expects on its clipboard: UTF-8 with line feeds. Valid
// UTF-8 stays as it is; any other byte, and every control character but tab and the
// line end, becomes the UTF-8 of the code page 437 glyph the screen shows for it;
// CR LF and a lone CR become LF.
std::string systemClipboardText(std::string_view bytes);

// Appends the control string that puts `text` (bytes as the framework holds them)
// on the clipboard. When that would be longer than MaxOsc52Length it appends the
// one that empties the clipboard, so no older copy is pasted in its place, and
// answers false. An empty text empties the clipboard.
bool appendOsc52(std::string_view text, std::string& out);

} // namespace qv
