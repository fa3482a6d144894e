// Screen rectangles, pop-up boxes, the box move and the menu clock.
#pragma once

#include <cstdint>

namespace ui {

struct rect {
    uint16_t left, top, right, bottom; // both corners included
};

uint16_t rect_size(const rect& r);
// dir 0: screen to buffer, 1: buffer to screen. buf is a near-heap address.
void rect_save(uint16_t dir, const rect& r, uint16_t buf);
void rect_clear(const rect& r);
void rect_blank(const rect& r);
void rect_frame(const rect& r, uint16_t style);
void rect_text(uint16_t col_off, uint16_t row_off, const rect& r, const char* text);
void rect_move(rect& r, uint16_t under);
uint16_t clock_update();
void clock_reset(); // empties the last clock text so the next call draws

} // namespace ui
