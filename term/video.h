// The PC's text screen memory and BIOS video services, shown on the terminal
// by the console presenter. Screen memory is the same 16 KiB at B800h and
// B000h; cell (row, col) is at (row * 80 + col) * 2: character, attribute.
// Rows 0-24 are visible; the rest is memory that nobody sees.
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
