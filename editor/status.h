// The status rows of the editor: the status row with name, fill gauge,
// column and character legend; the page and line counter; the ruler rows
// below the editing line with the column marker; and small panel helpers.
#pragma once

#include <cstdint>

namespace editor {

// The status rows' state. fill_pct: the fill percentage last shown (101 at
// editor start forces a draw); fill_warn: the countdown of gauge checks
// between full-store warnings; marker_col: the screen column of the column
// marker, 255 when none is drawn; text_col: the column last given to
// show_column, before a cursor in the continuation of the editing line is
// reduced to its screen column: the cursor's cell index in the editing line
// (what Up and Down should aim for). Written by editor/status.cpp, and by
// commands/edit_loop.cpp (a fresh gauge and warning countdown at the start
// of an edit) and editor/editor.cpp (text_col after a deletion).
struct Status {
    uint16_t fill_pct = 101;
    uint16_t fill_warn = 1000;
    uint16_t marker_col = 255;
    uint16_t text_col = 255;
};
extern Status status;

// The fixed parts of the status row and the rule above the text window.
void draw_status();
// Blocks in use x 100 / usable blocks; at least 1.
uint16_t fill_percent();
// The fill gauge at column 35: reverse from 80 %, reverse blinking from 90 %.
void show_fill();
// n in decimal at (col, row) in the current class; col -1 puts the digits,
// NUL-ended, into digits_out instead (number_chars bytes), for the print engine.
constexpr uint16_t number_chars = 6; // "65535" and its NUL
void show_number(int16_t col, uint16_t row, uint16_t n, char* digits_out = nullptr);
// The rule with the column marker row and the ruler scale (win_bottom + 1, + 2).
void draw_ruler();
// Moves the column marker to col and places the visible cursor. A column
// beyond right_col lies in the continuation row; above 126 nothing is drawn.
void show_column(uint16_t col);
// The column number and (console mode) the legend of the character under
// the cursor (work.ch, work.attr as last read).
void show_col_and_char();
// The page and line counter (only in page mode).
void show_page_line();
// Flips insert_mode and redraws the column marker at the cursor column.
void toggle_insert();

} // namespace editor
