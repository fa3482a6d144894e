// The paper the user's locale prints on (LC_PAPER, taken from LC_ALL,
// LC_PAPER or LANG as the C library does), for pages made without a printer.
#pragma once

namespace platform {

constexpr int paper_a4 = 0;     // 210 x 297 mm
constexpr int paper_letter = 1; // 8.5 x 11 inches

// paper_letter when the locale's paper is 216 x 279 mm (Letter), else
// paper_a4, also when the locale is not installed or says nothing.
int locale_paper();

} // namespace platform
