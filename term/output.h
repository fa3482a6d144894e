// Screen output primitives and the display attribute classes. In console mode
// they write cells into screen memory; in ANSI mode they send characters and
// escape sequences to standard output and record each character in the
// shadow screen. Every character the program shows goes through here.
#pragma once

#include <cstdint>

namespace term {

// In ANSI mode, the attribute byte whose rendition was last announced.
extern uint8_t last_sgr;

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
void ansi_shift_row(uint16_t row, const uint8_t* chars, const uint8_t* attrs, uint16_t n);

} // namespace term
