#include "platform/paper.h"

#include <clocale>
#include <cstdint>
#include <langinfo.h>
#include <string>

namespace platform {

int locale_paper() {
#ifdef __GLIBC__ // the paper items are a glibc extension
    // The user's LC_PAPER for the question only; the program's own comes
    // back after it. (A locale object of its own, through newlocale, would
    // leak inside glibc when LOCPATH is set.)
    const char* current = std::setlocale(LC_PAPER, nullptr);
    const std::string before = current ? current : "C";
    if (!std::setlocale(LC_PAPER, "")) return paper_a4;
    // glibc answers these two items with a 32-bit number in the low half of
    // the pointer; the high half is not cleared.
    auto width = uint32_t(reinterpret_cast<uintptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    auto height = uint32_t(reinterpret_cast<uintptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    std::setlocale(LC_PAPER, before.c_str());
    return width == 216 && height == 279 ? paper_letter : paper_a4;
#else
    return paper_a4;
#endif
}

} // namespace platform
