// The typewriter window: the cursor's line is always on row win_bottom and
// moving to another line moves the text under it. top_line, pen_line and
// line_pos (text store marks) are the lines on win_top, win_penult and
// win_bottom; blank_rows rows at the top show nothing when the document
// start lies below win_top. Pages and lines are counted as the window passes.
#pragma once

#include <cstdint>

#include "editor/cursor.h"
#include "text/store.h"

namespace editor {

// The window's tracking state. blank_rows: rows above the first document
// line; win_bottom - win_top at the start of an edit (only the editing line
// shows text), 0 when the window is full. The page and line counter:
// page_mode 1 shows it and makes "AP" lines break pages; cur_page and
// cur_line belong to the editing line (1 and 1 at the start of an edit).
// Written by editor/window.cpp (the window's moves and the page stamps) and
// by commands/edit_loop.cpp, which sets it up at the start of an edit and
// switches page_mode (Shift-F10).
struct Win {
    uint16_t blank_rows = 0;
    uint8_t page_mode = 1;
    uint16_t cur_page = 1;
    uint16_t cur_line = 1;
};
extern Win win;

// The typing state, read by the movements and the painter on every key.
// type_attr: the typing attributes (bits of the attribute byte, without
// 80h), given to the characters passed by rt_move and taken off those passed
// by lf_move. cursor_attr: the attribute byte of the character under the
// cursor (0 or 80h plus bits), copied by the editor's idle work. shown_attr:
// the type_attr the attribute prompt was last drawn for (FFh: never).
// want_col: the column Up and Down aim for. idle_count: the countdown of idle
// polls (1000 after a movement, 1 after a movement changed attributes).
// Written by editor/ (the movements, the window, the attribute bar) and by
// commands/ (the edit loop's keys and idle work, the attribute commands).
struct Typing {
    uint8_t type_attr = 0;
    uint8_t cursor_attr = 0;
    uint8_t shown_attr = 0xFF;
    uint16_t want_col = 0;
    uint16_t idle_count = 10000;
};
extern Typing typing;

// The line below the editing line becomes the editing line. 0 when the
// editing line holds the end byte (nothing moves), else 1.
uint16_t up_window(text::Cursor& cur = editor::work);
// The line above the editing line becomes the editing line. 0 on the first
// line of the document, else 1.
uint16_t dn_window();
// A window that moves (up_window, dn_window) keeps the rows it lays out on
// the way and paints them once, with the page and line counter, when
// something else paints, the output is flushed (the screen is about to be
// shown or a key awaited) or paint_deferred_rows is called; only the rows
// still in the window are painted then. What the screen shows afterwards is
// what painting every row on the way would have left. defer_rows makes a
// long walk (nothing is presented before it ends) keep its rows until its
// own paint_deferred_rows, which leaves the output where the walk's last
// paint would have; settle_window paints what a window move kept on its own
// and leaves the output position, the attribute and the last layout as
// they were.
void defer_rows();
void paint_deferred_rows();
void settle_window();
// Move the window by its own height; the cursor goes to the start of the
// new editing line. Line by line when a ruler or format line is in the way.
uint16_t page_back();
uint16_t page_fwd();
// Scroll the screen rows of the text window by one row (BIOS, shadow or
// screen memory); the row left over is painted or blanked by the caller.
void scroll_up();
void scroll_down();

// The start of the line before the line that starts at p.
text::Pos prev_line_start(text::Pos p);
// Inserts a soft line end before p unless p or the character before it is
// a line end; p's mark keeps designating its character.
void ensure_break(text::Pos p);
// Tests of the line that starts at p: "AP" (only in page mode), "SL", and a
// centred-text line ("C" but not "CD:"); letters in either case. They read
// with a cursor of their own.
uint16_t is_ap_line(text::Pos p);
uint16_t is_sl_line(text::Pos p);
uint16_t is_c_line(text::Pos p);

} // namespace editor
