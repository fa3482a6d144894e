// The shortest sequence that takes the terminal's cursor from one cell to
// another: a full position (its parameters left out where they are 1), or,
// from a known place, moves up, down, left or right, a return or a column.
// Line feeds are never used (they may scroll, and the terminal may add a
// return). Rows and columns are 0-based; -1 means unknown.
#pragma once

#include <cstddef>

namespace term {

// Writes the sequence into out (at least 24 bytes) and returns its length; 0
// when the cursor is there already. from_col may be unknown while from_row
// is known. With padded set, a full position takes ANSI mode's zero-padded
// form "\e[RR;CCH" (rows and columns below 100).
std::size_t cursor_move(int from_row, int from_col, int row, int col, char* out,
                        bool padded = false);

} // namespace term
