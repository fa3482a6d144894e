// The trace hook: routines pass it a fixed label on entry. It does nothing.
#pragma once

namespace app {

inline void trace(const char*) {}

} // namespace app
