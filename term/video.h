// The PC's text screen memory and BIOS video services, shown on the terminal
// by the console presenter. Screen memory is the same 16 KiB at B800h and
// B000h; cell (row, col) is at (row * 80 + col) * 2: character, attribute.
// Rows 0-24 are visible, and as many more as a taller terminal has
// (screen_size.rows); the rest is memory that nobody sees.
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

constexpr unsigned video_bytes = 0x4000;
// The screen memory itself, not a record: console mode's cells, written by
// whoever draws (the output primitives, bios_scroll, ui/rect.cpp's restore).
extern uint8_t video_mem[video_bytes];

// Console mode's cursor and presenting: the BIOS cursor (a row of 25 or more
// hides it) and the stream's byte count when the terminal was last brought
// up to date (another count: bytes went out beside the presenter). Written by
// term/video.cpp only (bios_set_cursor, present).
struct Video {
    uint8_t cursor_col = 0, cursor_row = 25;
    std::size_t presented_total = 0;
};
extern Video video;

// The rows of the screen, in either output mode: 25, or the rows of a taller
// terminal up to core::screen_rows_max; fixed 1 keeps 25 whatever the
// terminal has. rows is written by set_screen_rows only, fixed by the options
// reader (app/) before the terminal is taken over.
struct ScreenSize {
    uint8_t rows = 25;
    uint8_t fixed = 0;
};
extern ScreenSize screen_size;

// The rows the screen takes in a terminal of term_rows rows (25 below 25).
int screen_rows_for(int term_rows);
// Makes the screen as tall as the terminal now is (screen_rows_for): the
// rows below the text window (settings' bottom_row, text_bottom, win_bottom,
// win_penult) move by the difference, so the text window takes the rows won
// or gives back the rows lost. Returns 1 when they moved (the caller draws
// its screen again), 0 when the height stays. A reader calls it where it
// waits for a key, never in the middle of drawing. In ANSI mode it first
// follows the terminal's size as ansi_follow_size does.
int follow_rows();
// The geometry move of follow_rows for a screen of rows rows (25 to
// core::screen_rows_max): settings' rows, screen memory and the shadow.
// Returns 1 when the height changed.
int set_screen_rows(int rows);

// Console mode: the rows a taller screen has beyond the 25-row screen's (the
// last screen_size.rows - 25 rows to bottom_row), kept aside in ordinary
// memory while another program has the terminal: dir 0 keeps them, 1 puts
// them back. The near heap holds the save of the 25-row screen's rows only.
void keep_tall_rows(int dir);

// Whether the BIOS cursor shows nowhere: a row below the screen, or row 25,
// the PC's hidden-cursor row, unless a taller screen's editing row is there.
bool video_cursor_hidden();

// BIOS interrupt 10h function 02h; a row of 25 or more hides the cursor.
void bios_set_cursor(uint8_t col, uint8_t row);
// BIOS interrupt 10h functions 06h (up) and 07h (down): scroll a window by
// one line, filling the new line with blanks in attr. In ANSI mode it
// scrolls the terminal's rows. A window outside rows 0-24 or columns 0-79
// is cut to them.
void bios_scroll(bool up, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr);
// BIOS interrupt 11h: bits 4 and 5 both set for a monochrome adapter, which
// is what a terminal with fewer than 8 colours (or NO_COLOR) gets.
uint16_t equipment_word();
// The colour adapter's retrace wait and video signal: nothing to wait for.
void wait_retrace();
void video_off();
void video_on();

// Brings the terminal up to date with screen memory and the cursor (console
// mode). Called when the keyboard is polled and no key waits, before another
// program runs, and at exit.
void present();

} // namespace term
