/*
 * Holds the one global host pointer, null until installed and never deleted here.
 */
#include <quillview/devices/host/Host.h>

namespace qv {
namespace {
Host* installedHost = nullptr;
}

Host* host() { return installedHost; }

void installHost(Host* h) { installedHost = h; }

} // namespace qv
