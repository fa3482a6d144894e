// Rulers and ruler lines. A ruler's tab list always ends with FFh within its
// 21 bytes. A ruler line's stash runs from its 0Bh cell through the cells
// whose attribute value (bits 0-6) is not 0; the first cell with value 0 ends
// it. Values 1 to 127 are stored as themselves. A value 0 or above 127 cannot
// be: its cell holds 127, and an extension after the ending cell gives, for
// every cell holding 127 in turn, two cells a and b with the value
// (a - 1) * 127 + (b - 1). A stash without such values has no extension.
#include "editor/ruler.h"

#include "core/params.h"
#include "core/settings.h"
#include "core/trace.h"
#include "editor/layout.h"
#include "editor/status.h"
#include "editor/window.h"
#include "ui/store_messages.h"

namespace editor {

Rulers rulers;

namespace {

using text::marks;

constexpr uint16_t stash_max = 3 + ruler_max_tabs; // bytes of a ruler before its FFh
constexpr uint8_t stash_escape = 127;              // a cell whose value the extension gives

uint8_t upper(uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch;
}

// next_char, then over soft line ends; the end of the chain reads as 1Ah.
uint8_t next_skip_lf(text::Cursor& cur) {
    do {
        const text::Pos here = cur.pos;
        text::next_char(cur);
        if (cur.pos == here) return text::ch_end;
    } while (cur.ch == text::ch_lf);
    return cur.ch;
}

// Over soft line ends from cur (the cell there included).
void skip_lf(text::Cursor& cur) {
    if (cur.ch == text::ch_lf) next_skip_lf(cur);
}

// The stash codes of r, the ending cell (0) and the extension, if any;
// returns their number (at most 4 * stash_max + 1).
uint16_t stash_codes(const Ruler& r, uint8_t* codes) {
    uint8_t bytes[stash_max];
    uint16_t n = 0;
    bytes[n++] = r.left;
    bytes[n++] = r.para;
    bytes[n++] = r.right;
    for (uint16_t i = 0; i < ruler_max_tabs && r.tabs[i] != ruler_tab_end; ++i)
        bytes[n++] = r.tabs[i];
    bool extended = false;
    uint16_t k = 0;
    for (uint16_t i = 0; i < n; ++i) {
        const uint8_t v = bytes[i];
        const bool plain = v >= 1 && v <= stash_escape;
        codes[k++] = plain ? v : stash_escape;
        extended = extended || !plain;
    }
    if (!extended) return k;
    codes[k++] = 0;
    for (uint16_t i = 0; i < n; ++i) {
        if (codes[i] != stash_escape) continue;
        codes[k++] = uint8_t(bytes[i] / stash_escape + 1);
        codes[k++] = uint8_t(bytes[i] % stash_escape + 1);
    }
    return k;
}

// The stash code of the cell at cur, reading over soft line ends; 0 at
// the hard end.
uint8_t stash_code(text::Cursor& cur) {
    skip_lf(cur);
    if (is_hard_end(cur.ch)) return 0;
    return cur.attr & 0x7F;
}

// Gives the cell at cur (over soft line ends) the stash value 0; the
// end of the text keeps its byte.
void clear_stash_cell(text::Cursor& cur) {
    skip_lf(cur);
    if (cur.ch == text::ch_end || !(cur.attr & 0x7F)) return;
    cur.attr = text::attr_flag;
    ui::report(text::put_cell(cur));
}

// Sets r from the ruler parameters less shift; tabs left of the shift are
// dropped.
void ruler_from_params(Ruler& r, uint16_t shift) {
    const core::Params& p = core::params;
    const uint8_t para = uint8_t(p.para_begin);
    r.left = uint8_t(uint8_t(p.left_margin) - shift);
    r.para = para == ruler_no_para ? para : para < shift ? 0 : uint8_t(para - shift);
    r.right = uint8_t(uint8_t(p.right_margin) - shift);
    uint16_t n = 0;
    for (uint16_t i = 0; i < ruler_max_tabs && p.tabs[i] != ruler_tab_end; ++i)
        if (p.tabs[i] >= shift) r.tabs[n++] = uint8_t(p.tabs[i] - shift);
    r.tabs[n] = ruler_tab_end;
}

// read_ruler or rpmts for each tracked row that holds text.
void apply_all(void (*op)(Ruler&, text::Cursor&), text::Cursor& kept) {
    const core::Settings& s = core::settings;
    if (win.blank_rows == 0) {
        marks[text::ruler_pos] = marks[text::top_line];
        op(rulers.top_ruler, kept);
    }
    if (win.blank_rows != uint16_t(s.win_bottom - s.win_top)) {
        marks[text::ruler_pos] = marks[text::pen_line];
        op(rulers.pen_ruler, kept);
    }
    rulers.changed = 0;
    marks[text::ruler_pos] = marks[text::line_pos];
    op(rulers.cur_ruler, kept);
    if (rulers.changed) {
        rulers.changed = 0;
        draw_ruler();
    }
}

} // namespace

uint16_t is_ruler_line(text::Pos p) {
    text::Cursor cur{p};
    uint16_t yes = 0;
    if (text::get_char(cur) == text::ch_format) {
        const uint8_t c1 = upper(next_skip_lf(cur));
        if (c1 == '-' || c1 == 'T')
            yes = 1;
        else if (c1 == 'L')
            yes = upper(next_skip_lf(cur)) != 'S';
    }
    return yes;
}

void reset_rulers() {
    const core::Params& p = core::params;
    const int left = uint8_t(p.left_margin);
    const int right = uint8_t(p.right_margin);
    // Only a text with its right margin right of its left margin is shifted:
    // margins entered the other way round would shift by the left margin and
    // wrap the right one round to a column far beyond it.
    const uint16_t shift =
        right > 79 && right >= left && right - left + 1 < 80 ? uint16_t(left - 1) : 0;
    ruler_from_params(rulers.top_ruler, shift);
    rulers.pen_ruler = rulers.top_ruler;
    rulers.cur_ruler = rulers.top_ruler;
    ruler_from_params(rulers.print_ruler, 0);
}

void read_ruler(Ruler& r, text::Cursor& kept) {
    if (!is_ruler_line(marks[text::ruler_pos])) return;
    // The walk has a cursor of its own; the caller's is kept in save_pos
    // while cells are added or changed.
    marks[text::save_pos] = kept.pos;
    text::Cursor cur{marks[text::ruler_pos]};
    text::get_char(cur);

    // The stash: a line too short for it gets "-" cells before its hard end.
    uint8_t codes[4 * stash_max + 1];
    const uint16_t n = stash_codes(r, codes);
    for (uint16_t i = 0; i < n; ++i) {
        skip_lf(cur);
        const uint8_t attr = uint8_t(codes[i] | text::attr_flag);
        if (is_hard_end(cur.ch)) {
            if (!ui::report(text::insert_cell(cur, attr, '-'))) break;
            text::get_char(cur);
        } else {
            cur.attr = attr;
            ui::report(text::put_cell(cur));
            text::next_char(cur);
        }
    }
    // A longer stash written before must not run on past this one: the cell
    // after it reads as 0, and so does the next, where an extension would be.
    clear_stash_cell(cur);
    if (!is_hard_end(cur.ch)) {
        text::next_char(cur);
        clear_stash_cell(cur);
    }

    // The pattern: column 1 is the character after the 0Bh.
    r.para = ruler_no_para;
    r.tabs[0] = ruler_tab_end;
    uint16_t slots = ruler_max_tabs;
    cur.pos = marks[text::ruler_pos];
    text::get_char(cur);
    for (uint16_t column = 1;; ++column) {
        const uint8_t ch = upper(next_skip_lf(cur));
        if (is_hard_end(ch)) break;
        bool bad = column > 254 && ch != '-';
        if (!bad) {
            switch (ch) {
            case 'L': r.left = uint8_t(column); break;
            case 'P': r.para = uint8_t(column < ruler_no_para ? column : ruler_no_para); break;
            case 'R': r.right = uint8_t(column); break;
            case 'T':
                if (slots == 0) {
                    bad = true;
                } else {
                    r.tabs[ruler_max_tabs - slots] = uint8_t(column);
                    r.tabs[ruler_max_tabs - slots + 1] = ruler_tab_end;
                    --slots;
                }
                break;
            case '-': break;
            default: bad = true; break;
            }
        }
        if (bad && cur.ch != '?') {
            cur.ch = '?';
            ui::report(text::put_cell(cur));
        }
    }
    rulers.changed = 1;
    kept.pos = marks[text::save_pos];
    text::get_char(kept);
}

void rpmts(Ruler& r, text::Cursor& kept) {
    core::trace("rpmts()");
    if (!is_ruler_line(marks[text::ruler_pos])) return;
    // The walk has a cursor of its own; the caller's is kept in save_pos
    // while cells are added or changed.
    marks[text::save_pos] = kept.pos;
    text::Cursor cur{marks[text::ruler_pos]};
    text::get_char(cur);
    uint8_t bytes[stash_max];
    uint16_t n = 0;
    uint16_t escaped = 0;
    while (n < stash_max) {
        const uint8_t code = stash_code(cur);
        if (code == 0) break;
        if (code == stash_escape) ++escaped;
        bytes[n++] = code;
        text::next_char(cur);
    }
    // The extension after the ending cell gives the values of cells holding 127.
    if (escaped && stash_code(cur) == 0 && !is_hard_end(cur.ch)) {
        text::next_char(cur);
        if (stash_code(cur) != 0) {
            for (uint16_t i = 0; i < n; ++i) {
                if (bytes[i] != stash_escape) continue;
                const uint8_t a = stash_code(cur);
                if (a == 0) break;
                text::next_char(cur);
                const uint8_t b = stash_code(cur);
                if (b == 0) break;
                text::next_char(cur);
                bytes[i] = uint8_t((a - 1) * stash_escape + (b - 1));
            }
        }
    }
    if (n >= 3) {
        r.left = bytes[0];
        r.para = bytes[1];
        r.right = bytes[2];
        for (uint16_t i = 3; i < n; ++i)
            r.tabs[i - 3] = bytes[i];
        r.tabs[n - 3] = ruler_tab_end;
        rulers.changed = 1;
    }
    kept.pos = marks[text::save_pos];
    text::get_char(kept);
}

void set_all(text::Cursor& kept) {
    core::trace("set_all()");
    apply_all(read_ruler, kept);
}

void res_all(text::Cursor& kept) {
    core::trace("res_all()");
    apply_all(rpmts, kept);
}

} // namespace editor
