// The shortest sequence that takes the terminal's cursor from one cell to
// another: a full position (its parameters left out where they are 1), or,
// from a known place, moves up, down, left or right (one row by index or
// reverse index), a return or a column, as far as the terminal can do them.
// Line feeds are never used (they may scroll, and the terminal may add a
// return). Rows and columns are 0-based; -1 means unknown.
#pragma once

#include <cstddef>

namespace term {

// What a terminal can do besides full positions, rendition changes and
// erases, by the name TERM gives it. Written by term_caps_use only.
struct TermCaps {
    bool relative = true; // CSI A/B/C/D, backspace and return
    bool column = true;   // CSI n G
    bool index = true;    // ESC D and ESC M one row down or up
    bool save = true;     // ESC 7 and ESC 8: place and rendition saved, restored
    bool insert = true;   // CSI n @ and CSI n P: characters inserted and deleted
};
extern TermCaps term_caps;

// Looks the terminal up by name (null or unknown: what xterm does).
void term_caps_use(const char* term_name);

// Writes the sequence into out (at least 24 bytes) and returns its length; 0
// when the cursor is there already. from_col may be unknown while from_row
// is known. Moves only inside the screen, with no scrolling region set.
std::size_t cursor_move(int from_row, int from_col, int row, int col, char* out);

} // namespace term
