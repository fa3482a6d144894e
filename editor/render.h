// Painting of the text window: one laid-out line (edit_cells) becomes one
// screen row, special characters get their display forms, and the repaint
// sequences after an edit, for the extended-mode rows and for the ruler rows.
// In ANSI mode the shadow screen always matches what the terminal shows.
#pragma once

#include <cstdint>

#include "editor/cursor.h"
#include "text/store.h"

namespace editor {

// The window's paint state. full_redraw: 1 makes the next ANSI paint
// rewrite every cell instead of the changed ones. ruler_hidden: 1 while the
// continuation of the editing line covers the ruler scale row. ext_mode:
// extended display mode, the three rows below the editing line show text
// (Alt-F9 switches it; an attribute switched on ends it); ext_saved, ext_mode
// as put aside by ext_suspend. page_marker_shown: 1 while column 0 of the
// editing row shows the page-start marker in place of its cell, whose
// attribute byte is page_marker_attr (the glyph under the marker is always a
// space; a scroll that moves the row up repaints it). stale_rows, ANSI mode:
// rows below the text window (bit n for row n) whose last paint a waiting key
// cut short; the shadow holds what they should show (an unfinished row of the
// text window sets shadow_repaint.pending instead). editing: 1 while an edit
// runs; loop_waiting: 1 while the editor loop itself waits for a key (its
// idle turns finish the paints in their own order).
// Written by editor/ (the painter, the movements, the window, the attribute
// bar) and commands/edit_loop.cpp (the edit's start and end, its waits, the
// display switches); also commands/search.cpp asks for a full redraw and
// print/engine.cpp puts ext_mode aside for its scroll and back.
struct Render {
    uint16_t full_redraw = 0;
    uint8_t ruler_hidden = 0;
    uint16_t ext_mode = 0;
    uint16_t ext_saved = 0;
    uint8_t page_marker_shown = 0;
    uint8_t page_marker_attr = 0;
    uint32_t stale_rows = 0;
    uint8_t editing = 0;
    uint8_t loop_waiting = 0;
};
extern Render render;

// Writes edit_cells to screen row `row`. later (paint_later) lets the row
// reach the terminal with the next repaint of the window (ANSI mode records
// it in the shadow screen only; the next redraw_text sends it). Where
// repaints are interruptible (ANSI mode) a row painted now sends only its
// changed cells; once a key waits the rest goes into the shadow only and the
// row is left to be finished at the next idle moment (shadow_repaint.pending or
// stale_rows). The editing line continues over the ruler scale
// (win_bottom + 2) past right_col.
constexpr uint16_t paint_later = 1;
void paint_line(uint16_t row, uint16_t later);

// ANSI mode: repaints the editing line and the extended-mode rows in full
// when stale_rows names an unfinished row (a key may cut it short again).
void finish_stale_rows();

// ANSI mode, before a dialogue of the edit or a hot key reads keys (called
// by the edit loop and the hot keys, never while the loop itself waits):
// finishes the window's redraw and the rows a key cut short, and puts the
// cursor and the editor's layout state back as they were.
void finish_paints();

// After a change at work.pos: the cursor goes there, the line above the
// editing line is laid out again when the change lay in the first word, then
// the editing line; the window follows the cursor.
void after_edit();

// In extended display mode, paints the three text rows below the editing
// line (or the ruler rows when the text ends first); otherwise nothing.
void paint_rest(text::Cursor& cur = editor::work);

// Blanks the editing row and the three below it, draws the ruler rows, the
// column marker and the attribute prompt again and repaints the editing line.
// ext_mode is the same afterwards.
void normal_rows();

// Leave extended display mode for the length of a command that uses the
// prompt rows, and come back to it.
void ext_suspend();
void ext_resume();

} // namespace editor
