#include "platform/paper.h"

#include <clocale>
#include <cstdint>
#include <langinfo.h>
#include <locale.h>

namespace platform {

int locale_paper() {
#ifdef __GLIBC__ // the paper items are a glibc extension
    // A locale object of its own, so the program's locale stays as it is.
    locale_t loc = newlocale(LC_PAPER_MASK, "", locale_t(0));
    if (loc == locale_t(0)) return paper_a4;
    // glibc answers these two items with a 32-bit number in the low half of
    // the pointer; the high half is not cleared.
    auto width = uint32_t(reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
    auto height = uint32_t(reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
    freelocale(loc);
    return width == 216 && height == 279 ? paper_letter : paper_a4;
#else
    return paper_a4;
#endif
}

} // namespace platform
