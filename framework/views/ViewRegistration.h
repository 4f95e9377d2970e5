// Registration of the view system's storable classes with the stream registry.
// Programs that store or load views call it once at start; later calls do nothing.
#pragma once

namespace qv {

void registerViews();

} // namespace qv
