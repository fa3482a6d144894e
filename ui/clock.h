// The clock of the main menu: date and time at column 26 of row top_row + 1,
// redrawn when the minute changes. The last clock text is kept between calls;
// an empty one makes the next call draw.
#pragma once

#include <cstdint>

namespace ui {

// Shows the date and time ("Sun Sep  7 10:05 pm 2025") when the minute has
// changed since the last call (or after clock_reset); 1 when it wrote, else 0.
uint16_t clock_update();

// Empties the last clock text so the next clock_update draws, and lets the
// next waiting key poll return at once so that its caller gets to draw it.
void clock_reset();

} // namespace ui
