/*
 * Wraps a libvterm terminal as a screen that tests can query. feed pushes bytes through the
 * parser, and libvterm calls back for cursor visibility, the alternate screen and the bell, which
 * end up in public fields; cells and the cursor position are read from libvterm on demand. The
 * callbacks hold a pointer to the object, so it must stay at one address while the terminal lives.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

namespace test {

namespace {

int on_prop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        s->cursor_visible = val->boolean;
    else if (prop == VTERM_PROP_ALTSCREEN)
        s->alt_screen = val->boolean;
    return 1;
}

int on_bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells;
    return 1;
}

// The slots are positional: settermprop is the fourth and bell the fifth.
const VTermScreenCallbacks callbacks = {
    nullptr, nullptr, nullptr, on_prop, on_bell, nullptr, nullptr, nullptr,
};

int color_index(const VTermColor& c, bool is_fg) {
    // Tested first, because a default colour also carries an ordinary index or RGB value.
    if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2; // a 24-bit colour
}

unsigned rgb_of(const VTermColor& c) {
    if (!VTERM_COLOR_IS_RGB(&c)) return 0;
    return unsigned(c.rgb.red) << 16 | unsigned(c.rgb.green) << 8 | c.rgb.blue;
}

} // namespace

std::string utf8_of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: E9 >> 6 is 3, and its low six bits are 29.
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

VtermScreen::VtermScreen(int rows_, int cols_) : rows(rows_), cols(cols_) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    // Sets up the terminal state before the first input. The callbacks are already in place, so
    // properties set by the reset reach this object.
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
    vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

VtCell VtermScreen::cell(int row, int col) const {
    VTermScreenCell c{};
    VtCell out;
    // A position outside the screen gives the default cell, a blank.
    if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return out;
    out.ch = c.chars[0] ? char32_t(c.chars[0]) : U' ';
    out.fg = color_index(c.fg, true);
    out.bg = color_index(c.bg, false);
    out.fg_rgb = rgb_of(c.fg);
    out.bg_rgb = rgb_of(c.bg);
    out.bold = c.attrs.bold;
    out.underline = c.attrs.underline != 0;
    out.blink = c.attrs.blink;
    out.reverse = c.attrs.reverse;
    return out;
}

std::string VtermScreen::row_text(int row) const {
    std::u32string line;
    for (int col = 0; col < cols; ++col)
        line += cell(row, col).ch;
    // Only the glyph counts, so trailing blanks with a coloured background are cut as well.
    while (!line.empty() && line.back() == U' ')
        line.pop_back();
    std::string s;
    for (char32_t c : line)
        s += utf8_of(c);
    return s;
}

std::string VtermScreen::dump() const {
    std::string s;
    for (int r = 0; r < rows; ++r) {
        s += row_text(r);
        s += '\n';
    }
    return s;
}

int VtermScreen::cursor_row() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.row;
}

int VtermScreen::cursor_col() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.col;
}

} // namespace test
