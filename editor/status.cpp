// The status rows around the text window. marker_col is always the screen
// column of the marker on row win_bottom + 1 (255: none drawn), so the next
// show_column can wipe it; text_col keeps the same column before the
// continuation's reduction.
#include "editor/status.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "docs/docfile.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/window.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/video.h"
#include "text/store.h"

namespace editor {

using core::settings;

Status status;

namespace {

constexpr uint16_t marker_limit = 126; // beyond it the cursor is shown nowhere

uint8_t plain_or(uint8_t shown, char plain) {
    return settings.plain_chars ? static_cast<uint8_t>(plain) : shown;
}

void set_class(uint16_t cls) {
    settings.cur_attr = term::attr_of(cls);
}

// One legend row of the character under the cursor: eight columns each.
struct Legend {
    uint8_t ch;
    const char* text;
};

constexpr Legend legends[] = {
    {0x09, " <Tab>  "}, {0x0B, "<Format>"}, {0x0D, "<Return>"},
    {0x1A, " <End>  "}, {0x20, "<Space> "}, {0x1D, "<Space> "},
};

// A run of status cells in ANSI mode, each with its attribute byte.
struct Field {
    uint8_t ch[16];
    uint8_t attr[16];
    uint16_t n = 0;
    void add(const char* text, uint8_t attr_byte) {
        for (; *text && n < sizeof ch; ++n, ++text) {
            ch[n] = static_cast<uint8_t>(*text);
            attr[n] = attr_byte;
        }
    }
};

// Writes the field at (col, row) sending only the cells the terminal does
// not show yet (the shadow records what it shows unless it is frozen, as
// under a help screen), so a counter that moves on sends just its digits
// that changed. The output position ends after the field, as when every cell
// is written.
void put_field(uint16_t col, uint16_t row, const Field& f) {
    bool in_place = false; // the output position stands at cell i
    for (uint16_t i = 0; i < f.n; ++i) {
        const uint16_t c = static_cast<uint16_t>(col + i);
        if (!term::shadow_state.frozen && term::sent_already(c, row, f.ch[i], f.attr[i])) {
            in_place = false;
            continue;
        }
        if (!in_place) term::goto_cell(c, row);
        in_place = true;
        settings.cur_attr = f.attr[i];
        term::put_char(f.ch[i]);
    }
    if (!in_place) term::goto_cell(static_cast<uint16_t>(col + f.n), row);
}

char* decimal(char (&out)[8], uint16_t n) {
    std::snprintf(out, sizeof out, "%u", static_cast<unsigned>(n));
    return out;
}

} // namespace

void draw_status() {
    status.fill_pct = 0;
    const uint16_t row = settings.top_row;
    term::goto_cell(0, row);
    set_class(8);
    term::put_str("Doc: ");
    set_class(0);
    term::put_repeat(' ', 29);
    term::goto_cell(5, row);
    // A path longer than its field shows its end, which tells documents apart.
    char shown[30];
    docs::fitted_name(settings.doc_name[0] ? settings.doc_name : "[Untitled]", 29, shown);
    term::put_plain(shown);
    term::goto_cell(39, row);
    set_class(8);
    term::put_str("Col: ");
    set_class(0);
    term::goto_cell(0, static_cast<uint16_t>(settings.text_top - 1));
    term::put_repeat(plain_or(0xCD, '_'), 80);
}

uint16_t fill_percent() {
    const unsigned usable = text::store.blocks_max + 1u;
    const unsigned pct = text::store.blocks_used * 100u / (usable ? usable : 1u);
    return static_cast<uint16_t>(pct ? pct : 1);
}

void show_fill() {
    const uint16_t row = settings.top_row;
    term::goto_cell(35, row);
    set_class(0);
    term::put_repeat(' ', 4);
    set_class(status.fill_pct >= 90 ? 7 : status.fill_pct >= 80 ? 6 : 0);
    show_number(35, row, status.fill_pct);
    term::put_str("%");
    set_class(0);
}

void show_number(int16_t col, uint16_t row, uint16_t n, char* digits_out) {
    char digits[number_chars];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(n));
    if (col == -1) {
        if (digits_out) std::memcpy(digits_out, digits, sizeof digits);
        return;
    }
    term::goto_cell(static_cast<uint16_t>(col), row);
    term::put_str(digits);
}

void draw_ruler() {
    const uint16_t rule = static_cast<uint16_t>(settings.win_bottom + 1);
    const uint16_t scale = static_cast<uint16_t>(settings.win_bottom + 2);
    const uint16_t width = static_cast<uint16_t>(settings.right_col + 1);
    set_class(0);
    term::goto_cell(0, rule);
    term::put_repeat(plain_or(0xC4, '-'), width);

    term::goto_cell(0, scale);
    term::wait_retrace();
    for (uint16_t c = 0; c < width; ++c) {
        set_class(c >= rulers.cur_ruler.left && c <= rulers.cur_ruler.right ? 0 : 6);
        const uint8_t ch =
            c % 10 == 0 ? static_cast<uint8_t>('0' + c / 10 % 10) : plain_or(0xFA, '.');
        term::put_char(ch);
    }
    set_class(0);
    for (uint16_t i = 0; i < ruler_max_tabs && rulers.cur_ruler.tabs[i] != ruler_tab_end; ++i)
        if (rulers.cur_ruler.tabs[i] < width)
            term::put_char_at(plain_or(0x04, 't'), rulers.cur_ruler.tabs[i], scale);
    set_class(6);
    term::put_char_at(plain_or(0x9F, 'F'), 0, scale);
    set_class(0);
}

namespace {

// ANSI mode: the marker moved along the rule by the terminal shifting the
// rule's cells, when that is cheaper than writing the two cells (their
// renditions differ); the cells the shift left wrong are written again.
// False when nothing was shifted.
bool shift_rule(uint16_t col, uint16_t width) {
    if (!settings.ansi_mode || col > marker_limit || status.marker_col > marker_limit || width > 80)
        return false;
    const uint16_t row = static_cast<uint16_t>(settings.win_bottom + 1);
    const uint16_t shown = col >= width ? static_cast<uint16_t>(col - width) : col;
    // Moved left, a deletion would leave the rule's end to write again.
    if (shown <= status.marker_col % width) return false;
    uint8_t chars[80], attrs[80];
    for (uint16_t c = 0; c < width; ++c) {
        chars[c] = term::shadow_at(row, c);
        attrs[c] = term::shadow_attr_at(row, c);
    }
    chars[status.marker_col % width] = plain_or(0xC4, '-');
    attrs[status.marker_col % width] = term::attr_of(0);
    chars[shown] = term::arrow_glyph(settings.insert_mode ? 0x12 : 0x13);
    attrs[shown] = term::attr_of(col >= width ? 6 : 8);
    if (!term::ansi_shift_row(row, chars, attrs, width)) return false;
    for (uint16_t c = 0; c < width; ++c) {
        if (term::ansi_shows(c, row, chars[c], attrs[c])) continue;
        settings.cur_attr = attrs[c];
        term::put_char_at(chars[c], c, row);
    }
    set_class(0);
    status.marker_col = shown;
    term::move_cursor(shown, settings.win_bottom);
    return true;
}

} // namespace

void show_column(uint16_t col) {
    settle_window(); // the window's kept rows are painted before anything after them
    const uint16_t width = static_cast<uint16_t>(settings.right_col + 1);
    // A marker the terminal already shows at that column in its rendition,
    // as sent, is not sent again; the cursor still goes there. A repaint
    // from the shadow shows it plain, so it is sent then.
    if (!render.ext_mode && col == status.text_col && col <= marker_limit &&
        status.marker_col == (col >= width ? col - width : col)) {
        const uint8_t mark = term::arrow_glyph(settings.insert_mode ? 0x12 : 0x13);
        const uint16_t row = static_cast<uint16_t>(settings.win_bottom + 1);
        if (term::sent_already(status.marker_col, row, mark, term::attr_of(col >= width ? 6 : 8))) {
            term::move_cursor(status.marker_col, settings.win_bottom);
            return;
        }
    }
    status.text_col = col;
    if (!render.ext_mode && shift_rule(col, width)) return;
    if (!render.ext_mode) {
        term::wait_retrace();
        set_class(0);
        // Only a drawn marker is wiped; one above 126 (255: none) was never drawn.
        if (status.marker_col <= marker_limit)
            term::put_char_at(plain_or(0xC4, '-'), status.marker_col % width,
                              static_cast<uint16_t>(settings.win_bottom + 1));
    }
    if (col > marker_limit) {
        status.marker_col = col;
        return;
    }
    uint16_t shown = col;
    uint16_t cls = 8;
    if (shown >= width) {
        shown = static_cast<uint16_t>(shown - width);
        cls = 6;
    }
    if (!render.ext_mode) {
        set_class(cls);
        const uint8_t mark = term::arrow_glyph(settings.insert_mode ? 0x12 : 0x13);
        term::put_char_at(mark, shown, static_cast<uint16_t>(settings.win_bottom + 1));
        set_class(0);
    }
    status.marker_col = shown;
    term::move_cursor(shown, settings.win_bottom);
}

void show_col_and_char() {
    settle_window();
    const uint16_t row = settings.top_row;
    set_class(0);
    char digits[8];
    Field f;
    f.add(decimal(digits, status.marker_col), settings.cur_attr);
    f.add("   ", term::attr_of(0)); // as put_plain writes them
    put_field(44, row, f);
    settings.cur_attr = term::attr_of(0);
    // The legend of the character under the cursor is a console-mode view.
    if (settings.ansi_mode) return;
    term::goto_cell(48, row);
    for (const Legend& l : legends)
        if (l.ch == editor::work.ch) {
            term::put_plain(l.text);
            return;
        }
    char shown[9] = "        ";
    shown[0] = static_cast<char>(term::glyph_of(editor::work.ch));
    term::put_plain(shown);
}

void show_page_line() {
    settle_window();
    if (!win.page_mode) return;
    const uint16_t row = static_cast<uint16_t>(settings.top_row + 1);
    char page[8], line[8];
    if (std::strlen(decimal(page, win.cur_page)) <= 4 &&
        std::strlen(decimal(line, win.cur_line)) <= 3) {
        const uint8_t plain = term::attr_of(0), bright = term::attr_of(8);
        Field title;
        title.add("Page Line", term::attr_of(6));
        put_field(71, row, title);
        // " PPPP LLL", blanks padded out to the nine columns.
        Field counts;
        counts.add(" ", plain);
        counts.add(page, bright);
        while (counts.n < 6)
            counts.add(" ", plain);
        counts.add(line, bright);
        while (counts.n < 9)
            counts.add(" ", plain);
        put_field(71, static_cast<uint16_t>(row + 1), counts);
        set_class(0);
        return;
    }
    term::goto_cell(71, row);
    set_class(6);
    term::put_str("Page Line");
    set_class(0);
    term::goto_cell(71, static_cast<uint16_t>(row + 1));
    term::put_repeat(' ', 9);
    set_class(8);
    show_number(72, static_cast<uint16_t>(row + 1), win.cur_page);
    show_number(77, static_cast<uint16_t>(row + 1), win.cur_line);
    set_class(0);
}

void toggle_insert() {
    settings.insert_mode = settings.insert_mode ? 0 : 1;
    show_column(status.text_col);
}

} // namespace editor
