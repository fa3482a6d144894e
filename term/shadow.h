// The shadow screen of ANSI mode: one character byte per cell for rows 0 to
// bottom_row, 80 a row. It always records what the output primitives sent
// unless it is frozen, so a window or screen can be repainted from it.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace term {

// The shadow screen: the near-heap block of the characters of its first rows
// (0: none) and its size (block_cells, at most 25 rows: a taller screen keeps
// the rest in tall, in ordinary memory, so the text store's room is the same
// at every height), the cells recorded now (cells, the rows to bottom_row),
// the attribute byte each cell was sent in (kept in ordinary memory), the
// write index and the freeze. Written by term/ (the shadow's
// own functions; index by goto_cell, stage_at and RowPainter), except that
// editor/window.cpp puts index back after a deferred paint and
// commands/help.cpp freezes the shadow under a help screen.
struct ShadowState {
    uint16_t block = 0;
    uint16_t block_cells = 0;
    uint16_t cells = 0;
    uint16_t index = 0;  // write index, set by goto_cell
    uint16_t frozen = 0; // 1: written characters are not recorded
    uint8_t attrs[core::screen_rows_max * 80];
    uint8_t tall[core::screen_rows_max * 80];
};
extern ShadowState shadow_state;

// The repaint from the shadow that waits for an idle moment: pending, an
// interrupted or scrolled text window; resume_row, the row an interrupted
// redraw_text goes on from (-1: none). Written by term/ (the repaints and
// the window scroll), and by editor/ and commands/edit_loop.cpp, which leave
// the text window to it.
struct ShadowRepaint {
    uint16_t pending = 0;
    int16_t resume_row = -1;
};
extern ShadowRepaint shadow_repaint;

// 1 done, 0 no memory. Every cell a space, not frozen.
uint16_t alloc_shadow();
// The screen's height changed (settings' bottom_row moved): the shadow
// records rows 0 to bottom_row from now on, the rows it gains blank.
void shadow_fit_rows();
void free_shadow();
void clear_shadow();
// Writes past the last row are dropped.
void shadow_put(uint8_t ch);
uint8_t shadow_at(uint16_t row, uint16_t col); // a recorded character; a space outside
// The recorded characters of a row (80 of them), or null outside the shadow.
const uint8_t* shadow_row(uint16_t row);
// The attribute byte a recorded character was sent in; 07h outside.
uint8_t shadow_attr_at(uint16_t row, uint16_t col);
void shadow_scroll_up();
// n blanks inserted at col of row (n < 0: n cells deleted there), as the
// terminal does it.
void shadow_shift(uint16_t row, uint16_t col, int n);
void shadow_scroll_down();
// Repaint the text window (resuming an interrupted one) or rows top_row to
// bottom_row from the shadow; both stop at the first waiting key.
void redraw_text();
void redraw_screen();

// ANSI mode on a terminal: follows the terminal's size (at the first call and
// after each resize). Smaller than 80x25, the terminal shows a notice and
// the program's output is held back; at 80x25 or more after a resize, the
// whole screen is repainted from the shadow, renditions included, and the
// cursor put back where it was.
void ansi_follow_size();

} // namespace term
