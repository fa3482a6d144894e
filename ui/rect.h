// Screen rectangles and pop-up boxes: the cells under a box are copied out of
// screen memory into a near-heap buffer before it is drawn and back after.
// A rect's corners both belong to it; the screen is 80 columns, rows 0 to 24.
#pragma once

#include <cstdint>

#include "ui/clock.h"

namespace ui {

struct rect {
    uint16_t left, top, right, bottom; // both corners included
};

// Bytes of the rectangle's save buffer: 2 per cell, plus 1.
uint16_t rect_size(const rect& r);
// dir 0: screen to buffer, 1: buffer to screen, row by row, each cell as its
// character and attribute bytes. buf is a near-heap address. Console mode
// only (screen memory is read directly); cells outside screen memory are skipped.
void rect_save(uint16_t dir, const rect& r, uint16_t buf);
// Blanks the inside (not the border cells) in cur_attr.
void rect_clear(const rect& r);
// Blanks every row but the bottom one, full width, in cur_attr.
void rect_blank(const rect& r);
// rect_clear, then the frame: style 0 single lines, 1 double lines; with
// plain_chars '-' and '|'.
void rect_frame(const rect& r, uint16_t style);
// Writes text with put_str from (left + col_off, top + row_off).
void rect_text(uint16_t col_off, uint16_t row_off, const rect& r, const char* text);
// Lets the user move the box with the arrow keys; the box stops at the screen
// edges. `under` holds the cells the box covers, before and after. On return
// the box stands empty in a double frame at its new place (r updated).
// The move picture needs a box of at least 50 x 11 cells (the help box is 61 x 12).
void rect_move(rect& r, uint16_t under);

} // namespace ui
