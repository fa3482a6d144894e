// shadow_state.block is a near-heap block of the 25-row screen's (bottom_row
// + 1) * 80 bytes while shadow_made is set, 0 otherwise; the rows a taller
// screen has beyond them are in shadow_state.tall, and shadow_state.cells
// counts both. shadow_state.attrs keeps beside them, in ordinary memory, the
// rendition each cell was sent in, so a resized terminal can be repainted as
// it was.
#include "term/shadow.h"

#include "core/settings.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/presenter.h"
#include "term/screen_view.h"
#include "term/tty.h"
#include "term/video.h"

#include <cstring>

namespace term {

ShadowState shadow_state;
ShadowRepaint shadow_repaint;

namespace {

using core::settings;

// The terminal's size as ansi_follow_size follows it: read once (known),
// and too small, showing the size notice. Written by ansi_follow_size only.
struct SizeFollow {
    bool known = false;
    bool too_small = false;
};
SizeFollow size_follow;

void set_attrs(uint16_t first, uint16_t n, uint8_t attr) {
    if (first >= sizeof shadow_state.attrs) return;
    if (first + n > int(sizeof shadow_state.attrs)) n = uint16_t(sizeof shadow_state.attrs - first);
    std::memset(shadow_state.attrs + first, attr, n);
}

// Cell i of the shadow (i below shadow_state.cells): in the near-heap block,
// or for a taller screen's rows beyond it, in tall.
uint8_t* cell_ptr(uint32_t i) {
    if (i < shadow_state.block_cells) return platform::seg_ptr(uint16_t(shadow_state.block + i));
    return shadow_state.tall + (i - shadow_state.block_cells);
}

uint8_t* row_ptr(uint16_t row) {
    return cell_ptr(uint32_t(row) * 80);
}

// The cells recorded for a screen whose last row is bottom_row.
uint16_t cells_for_rows() {
    const uint32_t n = (uint32_t(settings.bottom_row) + 1) * 80;
    const uint32_t most = uint32_t(shadow_state.block_cells) + sizeof shadow_state.tall;
    return uint16_t(n < most ? n : most);
}

// Paints shadow row r whole: erased, then its non-blank cells; 1 when a key
// arrived (the row is then unfinished and the key waits in pending_key).
int paint_whole_row(uint16_t r) {
    view_begin();
    ansi_printf("\033[%02d;1H", r + 1);
    ansi_puts("\033[0K");
    view_erase(r, 0);
    set_attrs(uint16_t(r * 80), 80, 0x07);
    ansi_printf("\033[%02d;1H", r + 1);
    view_end();
    bool skipped = false;
    for (uint16_t c = 0; c < 80; ++c) {
        uint8_t ch = shadow_at(r, c);
        if (ch == ' ') {
            skipped = true;
        } else {
            view_begin();
            if (skipped) ansi_printf("\033[%02d;%02dH", r + 1, c + 1);
            skipped = false;
            cell_out(ch);
            view_put(r, c, ch, 0x07);
            view_end();
        }
        if (key_ready()) return 1;
    }
    return 0;
}

// Whether the terminal shows cell (r, c) as a repaint from the shadow would:
// the shadow's character, in no rendition.
bool shown_right(uint16_t r, uint16_t c) {
    return view_ch(r, c) == shadow_at(r, c) && view_attr(r, c) == 0x07;
}

// Paints shadow row r: a row the terminal is known to show gets only the
// cells it does not show yet (and one erase for a blank tail), any other row
// is painted whole. 1 when a key arrived.
int paint_row(uint16_t r) {
    view_begin();
    view_end();
    if (!view_known(r)) return paint_whole_row(r);
    uint16_t tail = 80; // from here the shadow row is blank
    while (tail > 0 && shadow_at(r, uint16_t(tail - 1)) == ' ')
        --tail;
    bool erase = false;
    for (uint16_t c = tail; c < 80 && !erase; ++c)
        erase = !shown_right(r, c);
    set_attrs(uint16_t(r * 80), 80, 0x07);
    int at = -1; // column the cursor stands at after our last write
    for (uint16_t c = 0; c < 80; ++c) {
        if (c == tail && !erase) break;
        if (c < tail && shown_right(r, c)) continue;
        view_begin();
        if (!view_known(r)) {
            view_end();
            return paint_whole_row(r); // someone else wrote meanwhile
        }
        if (at != c) ansi_printf("\033[%02d;%02dH", r + 1, c + 1);
        if (c == tail) {
            ansi_puts("\033[0K");
            view_erase(r, c);
            view_end();
            break;
        }
        cell_out(shadow_at(r, c));
        view_put(r, c, shadow_at(r, c), 0x07);
        view_end();
        at = c + 1;
        if (key_ready()) return 1;
    }
    return 0;
}

// Moves the text window's rows on the terminal when the shadow shows them
// scrolled (the editor scrolled the shadow), so that a repaint needs to send
// only the rows that are new.
void scroll_window() {
    int top = settings.text_top, bottom = settings.text_bottom;
    if (top < 0 || uint32_t(bottom + 1) * 80 > shadow_state.cells || top >= bottom) return;
    view_begin();
    view_end();
    auto matches = [&](int r, int src) {
        if (src < top || src > bottom || !view_known(src)) return false;
        for (uint16_t c = 0; c < 80; ++c)
            if (view_ch(src, c) != shadow_at(uint16_t(r), c)) return false;
        return true;
    };
    int best_k = 0, best = 0;
    for (int k = -(bottom - top); k <= bottom - top; ++k) {
        int n = 0;
        for (int r = top; r <= bottom; ++r)
            n += matches(r, r + k);
        if (k == 0 || n > best) {
            if (k == 0)
                best = n;
            else
                best_k = k, best = n;
        }
    }
    if (best_k == 0) return;
    int zero = 0;
    for (int r = top; r <= bottom; ++r)
        zero += matches(r, r);
    if (best < zero + 2) return;
    int k = best_k < 0 ? -best_k : best_k;
    view_begin();
    // The rendition is plain (redraw_text has just said so): the rows that
    // come in are erased plain.
    ansi_printf("\033[%d;%dr\033[%d;1H\033[", top + 1, bottom + 1, top + 1);
    if (k != 1) ansi_printf("%d", k);
    ansi_printf("%c\033[r", best_k > 0 ? 'M' : 'L');
    view_scroll(top, bottom, best_k);
    view_end();
}

} // namespace

uint16_t alloc_shadow() {
    shadow_state.frozen = 0;
    ansi_forget();
    // The near heap gives the rows of the 25-row screen, whatever the height.
    const int taller = screen_size.rows > 25 ? screen_size.rows - 25 : 0;
    uint16_t block_cells = uint16_t((settings.bottom_row + 1 - taller) * 80);
    uint16_t p = platform::near_alloc(block_cells);
    if (!p) return 0;
    shadow_state.block = p;
    shadow_state.block_cells = block_cells;
    shadow_state.cells = cells_for_rows();
    clear_shadow();
    return 1;
}

void shadow_fit_rows() {
    if (!shadow_state.block) return;
    const uint16_t cells = cells_for_rows();
    for (uint32_t i = shadow_state.cells; i < cells; ++i)
        *cell_ptr(i) = ' ';
    if (cells > shadow_state.cells)
        set_attrs(shadow_state.cells, uint16_t(cells - shadow_state.cells), 0x07);
    shadow_state.cells = cells;
}

void free_shadow() {
    if (shadow_state.block) platform::near_free(shadow_state.block);
    shadow_state.block = 0;
    shadow_state.block_cells = 0;
    shadow_state.cells = 0;
}

void clear_shadow() {
    if (shadow_state.block) {
        std::memset(platform::seg_ptr(shadow_state.block), ' ', shadow_state.block_cells);
        std::memset(shadow_state.tall, ' ', sizeof shadow_state.tall);
    }
    std::memset(shadow_state.attrs, 0x07, sizeof shadow_state.attrs);
}

void shadow_put(uint8_t ch) {
    if (shadow_state.frozen || !shadow_state.block) return;
    if (shadow_state.index < shadow_state.cells) {
        *cell_ptr(shadow_state.index) = ch;
        set_attrs(shadow_state.index, 1, ansi_pen.sgr);
    }
    ++shadow_state.index;
}

uint8_t shadow_at(uint16_t row, uint16_t col) {
    uint32_t i = uint32_t(row) * 80 + col;
    if (!shadow_state.block || col >= 80 || i >= shadow_state.cells) return ' ';
    return *cell_ptr(i);
}

const uint8_t* shadow_row(uint16_t row) {
    if (!shadow_state.block || uint32_t(row + 1) * 80 > shadow_state.cells) return nullptr;
    return row_ptr(row);
}

uint8_t shadow_attr_at(uint16_t row, uint16_t col) {
    uint32_t i = uint32_t(row) * 80 + col;
    if (!shadow_state.block || col >= 80 || i >= shadow_state.cells ||
        i >= sizeof shadow_state.attrs)
        return 0x07;
    return shadow_state.attrs[i];
}

void shadow_shift(uint16_t row, uint16_t col, int n) {
    if (!shadow_state.block || col >= 80 || uint32_t(row + 1) * 80 > shadow_state.cells || n == 0)
        return;
    int k = n < 0 ? -n : n;
    if (k > 80 - col) k = 80 - col;
    std::size_t kept = std::size_t(80 - col - k);
    uint8_t* chars = row_ptr(row);
    uint8_t* attrs = shadow_state.attrs + row * 80;
    if (n > 0) {
        std::memmove(chars + col + k, chars + col, kept);
        std::memmove(attrs + col + k, attrs + col, kept);
        std::memset(chars + col, ' ', std::size_t(k));
        std::memset(attrs + col, 0x07, std::size_t(k));
    } else {
        std::memmove(chars + col, chars + col + k, kept);
        std::memmove(attrs + col, attrs + col + k, kept);
        std::memset(chars + 80 - k, ' ', std::size_t(k));
        std::memset(attrs + 80 - k, 0x07, std::size_t(k));
    }
}

void shadow_scroll_up() {
    uint16_t top = settings.text_top, bottom = settings.text_bottom;
    if (!shadow_state.block || top > bottom || uint32_t(bottom + 1) * 80 > shadow_state.cells)
        return;
    for (uint16_t r = top; r < bottom; ++r)
        std::memcpy(row_ptr(r), row_ptr(uint16_t(r + 1)), 80);
    std::memset(row_ptr(bottom), ' ', 80);
    std::memmove(shadow_state.attrs + top * 80, shadow_state.attrs + (top + 1) * 80,
                 (bottom - top) * 80u);
    set_attrs(uint16_t(bottom * 80), 80, 0x07);
}

void shadow_scroll_down() {
    uint16_t top = settings.text_top, bottom = settings.text_bottom;
    if (!shadow_state.block || top > bottom || uint32_t(bottom + 1) * 80 > shadow_state.cells)
        return;
    for (uint16_t r = bottom; r > top; --r)
        std::memcpy(row_ptr(r), row_ptr(uint16_t(r - 1)), 80);
    std::memset(row_ptr(top), ' ', 80);
    std::memmove(shadow_state.attrs + (top + 1) * 80, shadow_state.attrs + top * 80,
                 (bottom - top) * 80u);
    set_attrs(uint16_t(top * 80), 80, 0x07);
}

void redraw_text() {
    if (!shadow_state.block) return;
    view_begin();
    ansi_puts("\033[0m");
    ansi_pen.sgr = 0x07;
    view_end();
    scroll_window();
    int16_t first = shadow_repaint.resume_row;
    shadow_repaint.resume_row = -1;
    shadow_repaint.pending = 0;
    int top = settings.text_top, bottom = settings.text_bottom;
    if (!settings.bottom_up) {
        for (int r = first >= 0 ? first : top; r <= bottom; ++r)
            if (paint_row(uint16_t(r))) {
                shadow_repaint.pending = 1;
                shadow_repaint.resume_row = int16_t(r);
                return;
            }
    } else {
        for (int r = first >= 0 ? first : bottom; r >= top; --r)
            if (paint_row(uint16_t(r))) {
                shadow_repaint.pending = 1;
                shadow_repaint.resume_row = int16_t(r);
                return;
            }
    }
}

void redraw_screen() {
    if (!shadow_state.block) return;
    view_begin();
    ansi_puts("\033[0m");
    ansi_pen.sgr = 0x07;
    view_end();
    shadow_repaint.pending = 0;
    for (int r = settings.top_row; r <= settings.bottom_row; ++r)
        if (paint_row(uint16_t(r))) {
            shadow_repaint.pending = 1;
            return;
        }
}

namespace {

// Every row of the shadow in its renditions, without waiting for keys.
void repaint_all() {
    view_begin();
    ansi_puts("\033[0m\033[H\033[2J");
    view_clear();
    int attr = 0x07;
    // Rows the terminal lacks (it was made shorter) wait for the new layout.
    for (uint16_t r = 0; r <= settings.bottom_row && r < tty_info.rows; ++r) {
        ansi_printf("\033[%d;1H", r + 1);
        for (uint16_t c = 0; c < 80; ++c) {
            uint8_t ch = shadow_at(r, c);
            uint8_t a = shadow_state.attrs[r * 80 + c];
            if (a != attr) {
                ansi_puts("\033[0m");
                ansi_puts(ansi_rendition(a));
                attr = a;
            }
            cell_out(ch);
            view_put(r, c, ch, a);
        }
    }
    ansi_puts("\0338"); // the cursor as it was
    view_end();
    ansi_pen.sgr = 0; // its rendition: announce the next one afresh
}

} // namespace

void ansi_follow_size() {
    if (!tty_state.active || (size_follow.known && !tty_state.winch)) return;
    bool first = !size_follow.known;
    size_follow.known = true;
    tty_state.winch = 0;
    tty_size(tty_info.cols, tty_info.rows);
    if (tty_info.cols < 80 || tty_info.rows < 25) {
        ansi_flush();
        if (!size_follow.too_small) tty_write("\0337", 2);
        char notice[256];
        std::size_t n = small_notice(tty_info.cols, tty_info.rows, notice, sizeof notice);
        tty_write(notice, n);
        size_follow.too_small = true;
        ansi_stream.hold = 1;
        return;
    }
    if (first) return;
    ansi_flush();
    ansi_stream.hold = 0;
    if (!size_follow.too_small) ansi_puts("\0337");
    size_follow.too_small = false;
    repaint_all();
    ansi_flush();
}

} // namespace term
