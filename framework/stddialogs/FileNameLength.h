// The longest file name (a host path) that the file dialog and the editors take
// and hand back. Stored names carry their length in one byte, so a longer name
// is refused, never cut: a cut name is another file.
#pragma once

#include <cstdint>

namespace qv {

constexpr uint16_t MaxFileNameLength = 255;

} // namespace qv
