// Screen rectangles, box frames and the interactive box move. A save buffer
// holds rect_size bytes: the cells row by row, top row first, each cell as
// its character byte then its attribute byte, and one spare byte at the end.
#include "ui/rect.h"

#include "core/settings.h"
#include "platform/near_heap.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/video.h"

namespace ui {

namespace {

using core::settings;

constexpr uint16_t screen_cols = 80, last_col = 79, last_row = 24;

constexpr char blanks[] = "                                        "
                          "                                        ";
// put_blanks counts back from the terminator, so the literal must be exactly 80 spaces.
static_assert(sizeof blanks == screen_cols + 1);

// n spaces (at most 80) in cur_attr. put_str, not put_repeat, so that a full
// row is recorded in the ANSI shadow screen like any other text.
void put_blanks(uint16_t n) {
    // A larger n would put the start before the array.
    if (n > screen_cols) n = screen_cols;
    // The tail of blanks is the string: n = 3 starts at index 77, and n = 0 at the terminator,
    // which writes nothing.
    term::put_str(blanks + screen_cols - n);
}

struct frame_set {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
// rect_frame picks a row by index, so the order here is fixed.
constexpr frame_set frame_sets[] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}, // single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, // double
    {'-', '-', '-', '-', '-', '|'},       // plain_chars
};

// One piece of the move picture: offsets from the box's top-left corner, the
// character (or text) and the plain_chars character.
struct picture_item {
    uint8_t col, row;
    uint8_t ch, plain;
    // When set, it is written instead of ch or plain.
    const char* text;
};
// These offsets set the smallest box: the 40-character line at column 9 ends at 48, just inside a
// right border at 49, and the last line is on row 9, above a bottom border at 10.
constexpr picture_item move_picture[] = {
    {29, 2, 0x1E, '^', nullptr},
    {29, 3, 0xB3, '|', nullptr},
    {25, 4, 0x11, '<', nullptr},
    {26, 4, 0, 0, "- MOVE -"},
    {34, 4, 0x10, '>', nullptr},
    {29, 5, 0xB3, '|', nullptr},
    {29, 6, 0x1F, 'v', nullptr},
    {9, 8, 0, 0, "Use the Arrow-Keys to Move the Window..."},
    {14, 9, 0, 0, "Any other Key to End Move."},
};

void draw_move_picture(const rect& r) {
    for (const picture_item& p : move_picture) {
        term::goto_cell(uint16_t(r.left + p.col), uint16_t(r.top + p.row));
        if (p.text)
            term::put_str(p.text);
        else
            term::put_char(settings.plain_chars ? p.plain : p.ch);
    }
}

} // namespace

uint16_t rect_size(const rect& r) {
    // A 61 x 12 box takes 2 * 61 * 12 + 1 = 1465 bytes, the full 80 x 25 screen 4001. The corners
    // must be in order.
    return uint16_t(2 * (r.right - r.left + 1) * (r.bottom - r.top + 1) + 1);
}

void rect_save(uint16_t dir, const rect& r, uint16_t buf) {
    uint16_t at = buf;
    for (uint32_t row = r.top; row <= r.bottom; ++row) {
        // The buffer position advances in the loop header, so a cell skipped below still takes its
        // two bytes and the later cells keep their places in both directions.
        for (uint32_t col = r.left; col <= r.right; ++col, at = uint16_t(at + 2)) {
            uint32_t cell = (row * screen_cols + col) * 2;
            if (cell + 1 >= term::video_bytes) continue;
            uint8_t* screen = term::video_mem + cell;
            uint8_t* saved = platform::data_seg;
            if (dir == 0) {
                saved[at] = screen[0];
                saved[uint16_t(at + 1)] = screen[1];
            } else {
                screen[0] = saved[at];
                screen[1] = saved[uint16_t(at + 1)];
            }
        }
    }
}

void rect_clear(const rect& r) {
    // With fewer than three columns there is no inside. For a single column the width below would
    // wrap to 65535, and put_blanks would write 80 spaces.
    if (r.right < r.left + 2) return;
    for (uint16_t row = uint16_t(r.top + 1); row < r.bottom; ++row) {
        term::goto_cell(uint16_t(r.left + 1), row);
        put_blanks(uint16_t(r.right - r.left - 1));
    }
}

void rect_blank(const rect& r) {
    if (r.right < r.left) return;
    for (uint16_t row = r.top; row < r.bottom; ++row) {
        term::goto_cell(r.left, row);
        put_blanks(uint16_t(r.right - r.left + 1));
    }
}

void rect_frame(const rect& r, uint16_t style) {
    rect_clear(r);
    // A box needs two rows and two columns for its corners; with exactly two columns inner is 0
    // and the corners touch.
    if (r.right <= r.left || r.bottom <= r.top) return;
    // plain_chars overrides the style, and any nonzero style means double lines.
    const frame_set& f = frame_sets[settings.plain_chars ? 2 : style ? 1 : 0];
    uint16_t inner = uint16_t(r.right - r.left - 1);

    term::goto_cell(r.left, r.top);
    term::put_char(f.top_left);
    term::put_repeat(f.horizontal, inner);
    term::put_char(f.top_right);
    for (uint16_t row = uint16_t(r.top + 1); row < r.bottom; ++row) {
        term::put_char_at(f.vertical, r.left, row);
        term::put_char_at(f.vertical, r.right, row);
    }
    term::goto_cell(r.left, r.bottom);
    term::put_char(f.bottom_left);
    term::put_repeat(f.horizontal, inner);
    term::put_char(f.bottom_right);
}

void rect_text(uint16_t col_off, uint16_t row_off, const rect& r, const char* text) {
    term::goto_cell(uint16_t(r.left + col_off), uint16_t(r.top + row_off));
    term::put_str(text);
}

// Each pass puts back the cells at the old place, shifts r, saves the cells at the new place and
// only then draws there. Another order would leave a trail or store the box itself in the buffer.
void rect_move(rect& r, uint16_t under) {
    for (;;) {
        rect_clear(r);
        draw_move_picture(r);
        uint16_t key = term::wait_key();
        // Must run before r changes, as the buffer belongs to the old position; it also wipes the
        // picture and frame.
        rect_save(1, r, under);

        bool ended = false;
        switch (key) {
        case term::keys::up:
            // Both edges shift together, so the size, and with it the buffer layout, stays the
            // same. At the screen edge the box is redrawn where it was.
            if (r.top > 0) {
                --r.top;
                --r.bottom;
            }
            break;
        case term::keys::down:
            if (r.bottom < last_row) {
                ++r.top;
                ++r.bottom;
            }
            break;
        case term::keys::left:
            if (r.left > 0) {
                --r.left;
                --r.right;
            }
            break;
        case term::keys::right:
            if (r.right < last_col) {
                ++r.left;
                ++r.right;
            }
            break;
        // The ending key is used up here and not passed to the caller.
        default: ended = true; break;
        }

        rect_save(0, r, under);
        // The frame is single while the box moves and double once it is placed; rect_frame also
        // blanks the inside, so no picture remains at the end.
        rect_frame(r, ended ? 1 : 0);
        if (ended) return;
    }
}

} // namespace ui
