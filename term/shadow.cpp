// shadow is a near-heap block of (bottom_row + 1) * 80 bytes while
// shadow_made is set, 0 otherwise; shadow_cells is its size.
#include "term/shadow.h"

#include "core/settings.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/keyboard.h"
#include "term/output.h"

#include <cstring>

namespace term {

uint16_t shadow_index = 0;
uint16_t shadow_frozen = 0;
uint16_t redraw_pending = 0;
int16_t resume_row = -1;

namespace {

using core::settings;

uint16_t shadow = 0;
uint16_t shadow_cells = 0;

uint8_t* row_ptr(uint16_t row) {
    return platform::seg_ptr(uint16_t(shadow + row * 80));
}

// Paints shadow row r; 1 when a key arrived (the row is then unfinished and
// the key waits in pending_key).
int paint_row(uint16_t r) {
    ansi_printf("\033[%02d;1H", r + 1);
    ansi_puts("\033[0K");
    ansi_printf("\033[%02d;1H", r + 1);
    bool skipped = false;
    for (uint16_t c = 0; c < 80; ++c) {
        uint8_t ch = shadow_at(r, c);
        if (ch == ' ') {
            skipped = true;
        } else {
            if (skipped) ansi_printf("\033[%02d;%02dH", r + 1, c + 1);
            skipped = false;
            direct_out(ch);
        }
        if (key_ready()) return 1;
    }
    return 0;
}

} // namespace

uint16_t alloc_shadow() {
    shadow_frozen = 0;
    uint16_t cells = uint16_t((settings.bottom_row + 1) * 80);
    uint16_t p = platform::near_alloc(cells);
    if (!p) return 0;
    shadow = p;
    shadow_cells = cells;
    clear_shadow();
    return 1;
}

void free_shadow() {
    if (shadow) platform::near_free(shadow);
    shadow = 0;
    shadow_cells = 0;
}

void clear_shadow() {
    if (shadow) std::memset(platform::seg_ptr(shadow), ' ', shadow_cells);
}

void shadow_put(uint8_t ch) {
    if (shadow_frozen || !shadow) return;
    if (shadow_index < shadow_cells) platform::seg_ptr(shadow)[shadow_index] = ch;
    ++shadow_index;
}

uint8_t shadow_at(uint16_t row, uint16_t col) {
    uint32_t i = uint32_t(row) * 80 + col;
    if (!shadow || col >= 80 || i >= shadow_cells) return ' ';
    return platform::seg_ptr(shadow)[i];
}

void shadow_scroll_up() {
    uint16_t top = settings.text_top, bottom = settings.text_bottom;
    if (!shadow || top > bottom || uint32_t(bottom + 1) * 80 > shadow_cells) return;
    for (uint16_t r = top; r < bottom; ++r)
        std::memcpy(row_ptr(r), row_ptr(uint16_t(r + 1)), 80);
    std::memset(row_ptr(bottom), ' ', 80);
}

void shadow_scroll_down() {
    uint16_t top = settings.text_top, bottom = settings.text_bottom;
    if (!shadow || top > bottom || uint32_t(bottom + 1) * 80 > shadow_cells) return;
    for (uint16_t r = bottom; r > top; --r)
        std::memcpy(row_ptr(r), row_ptr(uint16_t(r - 1)), 80);
    std::memset(row_ptr(top), ' ', 80);
}

void redraw_text() {
    if (!shadow) return;
    ansi_puts("\033[0m");
    last_sgr = 0x07;
    int16_t first = resume_row;
    resume_row = -1;
    redraw_pending = 0;
    int top = settings.text_top, bottom = settings.text_bottom;
    if (!settings.bottom_up) {
        for (int r = first >= 0 ? first : top; r <= bottom; ++r)
            if (paint_row(uint16_t(r))) {
                redraw_pending = 1;
                resume_row = int16_t(r);
                return;
            }
    } else {
        for (int r = first >= 0 ? first : bottom; r >= top; --r)
            if (paint_row(uint16_t(r))) {
                redraw_pending = 1;
                resume_row = int16_t(r);
                return;
            }
    }
}

void redraw_screen() {
    if (!shadow) return;
    ansi_puts("\033[0m");
    last_sgr = 0x07;
    redraw_pending = 0;
    for (int r = settings.top_row; r <= settings.bottom_row; ++r)
        if (paint_row(uint16_t(r))) {
            redraw_pending = 1;
            return;
        }
}

} // namespace term
