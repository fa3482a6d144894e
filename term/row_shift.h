// Insert and delete character for a row whose tail moved sideways: whether
// shifting the cells the terminal shows saves bytes over writing them again.
// Rows are 80 cells of looks, in any encoding in which two looks are equal
// exactly when the cells show the same.
#pragma once

#include <cstdint>

namespace term {

// The shift that brings most of want[col ...] out of shown[col ...] for the
// fewest bytes: d > 0 inserts d cells at col, d < 0 deletes -d there; 0 when
// no shift pays. Cells from end on go as one erase and are not counted;
// blank is the look of the cells a shift leaves, cost[look >> 8] the bytes
// that write a cell. On a tie an insert wins (the cursor then stays after
// the new cells). With pen_change set, a cell whose rendition (the look's low
// byte) differs from its left neighbour's costs that many bytes more to write.
int row_shift(const uint32_t* want, const uint32_t* shown, int col, int end, uint32_t blank,
              const uint8_t* cost, int pen_change = 0);

} // namespace term
