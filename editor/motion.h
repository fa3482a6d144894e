// Cursor movement by characters, words, line ends and lines. Afterwards the
// cursor (edit_pos) is on the editing line, never on a soft line end.
#pragma once

#include <cstdint>

namespace editor {

// kind 0 one character, 1 one word, 2 to the start (lf_move) or end
// (rt_move) of the line. Beep at the document start / the end byte.
void lf_move(uint16_t kind);
void rt_move(uint16_t kind);
// One line up or down aiming for want_col; beep on the first / last line.
void line_up();
void line_down();
// The cursor onto the last character of the editing line (its hard return,
// or the character before its soft line end).
void line_end();

} // namespace editor
