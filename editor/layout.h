// The line layout: one document line becomes an array of cells, one per
// screen or print column, and the soft line ends (0Ah) of the text store are
// kept true: after a layout the line is followed by exactly one LF, LFs
// inside it are gone, and the next_line mark is the start of the next line.
#pragma once

#include <cstdint>

#include "editor/cursor.h"
#include "text/store.h"

namespace editor {

// A laid-out column: the attribute byte as stored (0 for none), then the
// character.
struct Cell {
    uint8_t attr;
    uint8_t ch;
};

constexpr uint16_t cells_max = 136; // counted cells of a line at most
constexpr uint8_t ch_fill = 0x02;   // blank fill before the margin and after a tab
constexpr Cell cell_fill = {0x00, ch_fill};
constexpr Cell cell_hyphen = {0x08, '-'}; // shown at a syllable break, not counted
constexpr Cell cell_end = {0xFF, 0xFF};   // follows the last cell

// The laid-out line: edit_cells for the screen modes, line_cells for print.
// cells_max counted cells and the end cell at most (a syllable hyphen stands
// in place of a counted cell). These five are the layout's result, kept as
// plain variables for the hot paths that read them: layout_line alone
// writes them; the painter, the status rows, the search and the print engine
// read them.
extern Cell edit_cells[cells_max + 1];
extern Cell line_cells[cells_max + 1];

// Counted cells of the last line laid out.
extern uint16_t cell_count;
// Screen modes: the cell index of edit_pos when it lies on the line, else
// col_none.
extern uint16_t cursor_col;
constexpr uint16_t col_none = 255;
// Row win_bottom only: the column of the first word separator, 0 when none.
extern uint16_t first_break;

// Modes of layout_line.
constexpr uint16_t lay_print = 0;  // line_pos with print_ruler into line_cells
constexpr uint16_t lay_column = 1; // line_pos with cur_ruler; edit_pos goes to cell `column`
constexpr uint16_t lay_row = 2;    // the tracked line of `row` with its ruler
constexpr uint16_t lay_work = 3;   // the line at the cursor with top_ruler

// Lays out one line (mode, row as in the table of modes; column only in
// lay_column). In lay_row, win_top takes top_line/top_ruler, win_penult
// pen_line/pen_ruler, any other row line_pos/cur_ruler. The line start goes
// into lay_pos, the start of the following line into next_line; the walk's
// cursor cur ends there too. A line that is not the end byte's holds at least one
// character whatever the ruler, so next_line always lies beyond its start.
void layout_line(uint16_t mode, uint16_t row, uint16_t column, text::Cursor& cur = editor::work);

// 1 for a word separator: space, tab, "-" or the blank fill 02h.
uint16_t is_blank(uint8_t ch);
// 1 for a line end: hard return or the end byte 1Ah.
uint16_t is_hard_end(uint8_t ch);

} // namespace editor
