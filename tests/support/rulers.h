// Rulers for tests: margins, paragraph column and tab stops, the tabs ended
// by the end mark as a ruler line or the parameters would give them.
#pragma once

#include "editor/ruler.h"

#include <cstdint>
#include <vector>

namespace test {

inline editor::Ruler ruler(uint8_t left, uint8_t para, uint8_t right,
                           const std::vector<uint8_t>& tabs = {}) {
    editor::Ruler r{left, para, right, {}};
    unsigned n = 0;
    for (uint8_t t : tabs)
        r.tabs[n++] = t;
    r.tabs[n] = editor::ruler_tab_end;
    return r;
}

} // namespace test
