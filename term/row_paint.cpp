#include "term/row_paint.h"

#include "core/settings.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/screen_view.h"
#include "term/shadow.h"

namespace term {

RowPainter::RowPainter(uint16_t row, bool force)
    : row_(row), force_(force), quiet_(key_ready() != 0) {}

bool RowPainter::wants_shift() const {
    return !quiet_ && !force_;
}

void RowPainter::shift(const uint8_t* chars, const uint8_t* attrs, uint16_t n) {
    if (wants_shift()) ansi_shift_row(row_, chars, attrs, n);
}

void RowPainter::poll() {
    if (!quiet_ && key_ready()) quiet_ = true;
}

void RowPainter::put(uint16_t col, uint8_t attr, uint8_t glyph) {
    if (quiet_) {
        shadow_state.index = uint16_t(row_ * 80 + col);
        shadow_put(glyph);
        return;
    }
    goto_cell(col, row_);
    core::settings.cur_attr = attr;
    put_char(glyph);
}

void RowPainter::cell(uint16_t col, uint8_t glyph, uint8_t attr, bool sticky) {
    if (quiet_ || glyph != shadow_at(row_, col) || sticky) {
        put(col, attr, glyph);
        return;
    }
    // A forced row skips the cells the terminal is known to show already,
    // recorded so in the shadow too.
    if (!force_) return;
    view_begin(); // forgets what the terminal shows after someone else's bytes
    view_end();
    if (!(shadow_attr_at(row_, col) == attr && view_known(row_) && view_ch(row_, col) == glyph &&
          view_attr(row_, col) == attr))
        put(col, attr, glyph);
}

void RowPainter::continue_on(uint16_t row) {
    row_ = row;
    force_ = true;
}

void RowPainter::blank_tail(uint16_t col, uint16_t width) {
    // A forced row sends its blank tail too where the terminal is not known
    // to show it: after a paint cut short the shadow holds blanks already.
    const uint8_t plain = attr_of(0);
    const bool row_known = view_known(row_);
    for (; col < width; ++col) {
        const bool shown_blank =
            row_known && view_ch(row_, col) == ' ' && view_attr(row_, col) == plain;
        if (quiet_ || shadow_at(row_, col) != ' ' || (force_ && !shown_blank)) put(col, plain, ' ');
    }
}

} // namespace term
