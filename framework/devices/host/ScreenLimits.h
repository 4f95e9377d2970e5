// The largest screen this host draws. Every row buffer and every view size is
// bounded by these, so no code keeps a limit of its own (80 columns, 132-cell
// views, 255-cell groups were limits of the original display).
#pragma once

#include <cstddef>

namespace qv {

constexpr size_t MaxScreenWidth = 1024;
constexpr size_t MaxScreenHeight = 512;

} // namespace qv
