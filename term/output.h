// Screen output primitives and the display attribute classes. In console mode
// they write cells into screen memory; in ANSI mode they send characters and
// escape sequences to standard output and record each character in the
// shadow screen. Every character the program shows goes through here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

// ANSI mode's pen and position: the attribute byte whose rendition was last
// announced (sgr, 0: not known); where the terminal's cursor stands (col,
// row), known while tracked_total equals the stream's total; and, while owed,
// the cell the cursor is wanted at before the move is sent. Written by
// term/output.cpp, and sgr also by the term/ code that sends renditions
// itself (the shadow repaints, bios_scroll).
struct AnsiPen {
    uint8_t sgr = 0;
    uint16_t col = 0, row = 0;
    std::size_t tracked_total = SIZE_MAX;
    bool owed = false;
    uint16_t owed_col = 0, owed_row = 0;
};
extern AnsiPen ansi_pen;

// The display form of a text character: pad cells and (with special
// characters off) blanks show as spaces, the format marker as 9Fh ("F" with
// plain_chars), the hard space as 1Dh in console mode.
uint8_t glyph_of(uint8_t ch);

uint8_t attr_of(uint16_t cls);
// ANSI mode: the sequence sent after "\e[0m" to announce attribute byte attr.
const char* ansi_rendition(uint8_t attr);
void goto_cell(uint16_t col, uint16_t row);
void move_cursor(uint16_t col, uint16_t row); // row 25 hides the cursor
void put_char(uint8_t ch);
void put_char_at(uint8_t ch, uint16_t col, uint16_t row);
void put_chars(uint16_t n, const uint8_t* p);
void put_plain(const char* s);
void put_str(const char* s);
// put_str with every character in its display form (glyph_of).
void put_str_shown(const char* s);
void put_repeat(uint8_t ch, uint16_t n);
void clear_screen();
void beep();
void set_video_seg(uint16_t seg);
void sync_cursor();
// The output mode's properties that shape what the program does, not only
// how its cells reach the terminal.
// Console mode owns the PC's screen memory and reads back what it shows, so
// the cells under a box can be saved and put back; ANSI mode's terminal
// cannot be read.
bool screen_readable();
// ANSI mode's terminal is slow: rows may be written for later, and the
// terminal is brought up to date from the shadow in idle moments, in repaints
// that stop at the first waiting key. Console mode's writes are all shown at
// the next poll.
bool repaint_interruptible();
// The screen shows the PC's arrow glyphs (console mode); ANSI mode writes
// arrows as plain characters.
bool arrow_glyphs();
// An arrow or marker glyph as the screen shows it: ANSI mode gives ">" for
// 1Ah, "^" for 12h and "!" for 13h.
uint8_t arrow_glyph(uint8_t pc);
// The display glyphs of space, tab, return and end of document (special
// characters shown or not), for this output mode.
void set_special_glyphs(bool shown);

// Cells the terminal may be brought up to date with later: console mode
// writes them into screen memory at once; ANSI mode records them in the
// shadow only, for the next repaint from it.
void stage_at(uint16_t col, uint16_t row);
void stage_char(uint8_t ch);
// Rows top_row to bottom_row reach the terminal now, staged cells included
// (ANSI mode repaints them from the shadow).
void show_staged();
// Scrolls rows top to last one row up or down (through the BIOS with
// bios_scroll, which fills in attr). ANSI mode scrolls the shadow's text
// window and leaves the terminal to the next repaint of the window.
void scroll_window(bool up, uint16_t top, uint16_t last, uint8_t attr);
// The row a scroll of the window has vacated reads as blank: console mode
// writes the blanks; ANSI mode's shadow blanked it as it scrolled.
void blank_scrolled_row(uint16_t row);
// n blank cells from col on row, on the screen and in the shadow too (where
// a blank row is sent as an erase, which the shadow does not record).
void blank_cells(uint16_t col, uint16_t row, uint16_t n);
// Blanks the inside of the frame from column 0 to 79 and row top to bottom
// in cur_attr, leaving its border. ANSI mode erases each inner row to its
// end instead, records blanks from left_col to right_col in the shadow and
// draws the frame's sides (side) at left_col and right_col again.
void blank_frame_inside(uint16_t top, uint16_t bottom, uint8_t side);
// ANSI mode: the terminal shows ch in attr at the cell, as sent before, so
// sending it again is waste. Console mode: false, rewriting costs nothing.
bool sent_already(uint16_t col, uint16_t row, uint8_t ch, uint8_t attr);
// The screen shows text (len characters) from col on row and blanks after it
// up to cells: console mode in attr, ANSI mode (the shadow keeps characters
// only as far as this is concerned) as characters.
bool row_shows(uint16_t col, uint16_t row, const char* text, uint16_t len, uint16_t cells,
               uint8_t attr);
// The screen is blanked for another program: console mode clears the rows
// the program owns; ANSI mode erases the terminal without touching the
// shadow, from which the screen is repainted afterwards.
void clear_for_program();
// The output position goes back to offset; in ANSI mode the terminal's
// cursor follows.
void set_output_pos(uint16_t offset);
// Places the visible cursor and makes the terminal show it there now, before
// bytes that bypass the screen are sent.
void move_cursor_now(uint16_t col, uint16_t row);
// The output mode starts: ANSI mode allocates the shadow (false when no
// memory is free) and shows only the monochrome renditions; console mode
// picks the adapter from the equipment word.
bool start_output();

// ANSI mode starts: nothing is known of what the terminal shows or where its
// cursor stands, and no move is owed.
void ansi_forget();
// ANSI mode: where the terminal's cursor stands or is owed to go; false when
// that is not known.
bool ansi_cursor(uint16_t& col, uint16_t& row);
// ANSI mode, before row is painted cell by cell: when part of what the
// terminal shows there has moved sideways (a character typed or deleted
// mid-line), inserts or deletes characters so it stands where chars and
// attrs (the glyphs and attribute bytes of columns 0 to n - 1) want it, if
// that costs fewer bytes than writing it again. The shadow follows.
// True when it shifted.
bool ansi_shift_row(uint16_t row, const uint8_t* chars, const uint8_t* attrs, uint16_t n);
// ANSI mode: the terminal is known to show ch in attribute attr at the cell,
// and the shadow says so too.
bool ansi_shows(uint16_t col, uint16_t row, uint8_t ch, uint8_t attr);

} // namespace term
