// The trace hook: routines pass it a fixed label on entry. It does nothing.
#pragma once

namespace core {

inline void trace(const char*) {}

} // namespace core
