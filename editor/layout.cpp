// The line layout. After a line has been laid out it is followed by exactly
// one LF and holds none inside; the cells of the last layout of each kind
// stay in edit_cells or line_cells, always ended by the end cell.
#include "editor/layout.h"

#include <cstring>

#include "core/settings.h"
#include "editor/ruler.h"
#include "text/store.h"
#include "ui/store_messages.h"

namespace editor {

Cell edit_cells[cells_max + 1];
Cell line_cells[cells_max + 1];
uint16_t cell_count = 0;
uint16_t cursor_col = col_none;
uint16_t first_break = 0;

namespace {
constexpr bool blank_char(uint8_t ch) {
    return ch == ' ' || ch == text::ch_tab || ch == '-' || ch == ch_fill;
}
} // namespace

uint16_t is_blank(uint8_t ch) {
    return blank_char(ch);
}

uint16_t is_hard_end(uint8_t ch) {
    return ch == text::ch_cr || ch == text::ch_end;
}

namespace {

using text::marks;
using text::Pos;

// A mark that stood on free bytes in front of a cell reads the LF that was
// just stored there; it goes back to the cell. Those marks lie on the LF or
// on the free run directly before it, however many blocks that run spans.
void settle_marks(Pos lf, Pos cell) {
    // Most often no mark stands on the LF or on any free byte: nothing to do,
    // however long the free run before the LF.
    bool any = false;
    for (Pos m : marks)
        if (m && (m == lf || text::byte_at(m) == text::ch_free)) any = true;
    if (!any) return;
    for (Pos p = lf;;) {
        for (Pos& m : marks)
            if (m == p) m = cell;
        Pos q = p;
        text::prev_byte(q);
        if (q == p || text::byte_at(q) != text::ch_free) break;
        p = q;
    }
}

// Inserts an LF before the cell at cur; cur stays on that cell and
// no mark is left on the new LF.
void insert_lf(text::Cursor& cur) {
    if (!ui::report(text::insert_byte(cur, text::ch_lf))) return;
    Pos lf = cur.pos;
    do
        text::prev_byte(lf);
    while (text::byte_at(lf) == text::ch_free && lf != text::store.text_base);
    settle_marks(lf, cur.pos);
    text::get_char(cur);
}

// 1 when a soft line end stands directly before the cell at cur, and
// then its cell goes to *at; cur is back on that cell afterwards.
uint16_t lf_before(text::Cursor& cur, Pos* at = nullptr) {
    const Pos here = cur.pos;
    uint16_t lf = 0;
    if (here != text::store.text_base) {
        text::prev_char(cur);
        lf = cur.pos != here && cur.ch == text::ch_lf;
        if (lf && at) *at = cur.pos;
        cur.pos = here;
    }
    text::get_char(cur);
    return lf;
}

// 1 when the line that starts at cur begins a paragraph: a hard return
// ends the line before it, or it is the first line of the document. lf_cell:
// the cell of the LF before the line when known, else 0.
uint16_t starts_paragraph(text::Cursor& cur, Pos lf_cell) {
    const Pos here = cur.pos;
    if (lf_cell) {
        cur.pos = lf_cell;
        text::get_char(cur);
    } else {
        text::prev_char(cur); // the LF before the line
    }
    uint16_t para = 1;
    if (cur.pos != text::store.text_base) {
        const Pos lf = cur.pos;
        text::prev_char(cur);
        para = cur.pos == lf || cur.ch == text::ch_cr;
    }
    cur.pos = here;
    text::get_char(cur);
    return para;
}

// next_char, then over soft line ends; the end of the chain reads as 1Ah.
uint8_t next_skip_lf(text::Cursor& cur) {
    do {
        const Pos here = cur.pos;
        text::next_char(cur);
        if (cur.pos == here) return text::ch_end;
    } while (cur.ch == text::ch_lf);
    return cur.ch;
}

// The kind of a byte for the layout's run of plain cells: a plain cell is its
// character byte alone and takes one column (no attribute, line end, tab or
// free byte); a plain blank separates words.
enum : uint8_t { not_plain, plain_char, plain_blank };
constexpr auto plain_kinds = [] {
    struct Table {
        uint8_t kind[256];
    } t{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto ch = uint8_t(b);
        if (ch == text::ch_free || (ch & text::attr_flag) || ch == text::ch_lf ||
            ch == text::ch_cr || ch == text::ch_end || ch == text::ch_tab)
            t.kind[b] = not_plain;
        else
            t.kind[b] = blank_char(ch) ? plain_blank : plain_char;
    }
    return t;
}();

uint8_t upper(uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch;
}

// The left margin of a "C" line that can be centred between left and right,
// or -1 when it holds a tab or does not fit. cur is on the "C".
int centre_left(text::Cursor& cur, int left, int right) {
    const int width = right - left + 1;
    int n = 0;
    for (;;) {
        const uint8_t ch = next_skip_lf(cur);
        if (is_hard_end(ch)) break;
        if (ch == text::ch_tab || width - ++n <= 0) return -1;
    }
    return width - n > 0 ? left + (width - n) / 2 : -1;
}

// The column the fill after a tab at column col runs up to (col when none).
uint16_t tab_target(const Ruler& r, uint16_t col, uint16_t right) {
    for (uint16_t i = 0; i < ruler_max_tabs && r.tabs[i] != ruler_tab_end; ++i)
        if (r.tabs[i] > col && r.tabs[i] < right) return r.tabs[i];
    return col <= r.left ? r.left : col;
}

} // namespace

void layout_line(uint16_t mode, uint16_t row, uint16_t column, text::Cursor& cur) {
    const core::Settings& s = core::settings;
    const bool screen = mode != lay_print;
    const bool editing = mode == lay_column || (screen && row == s.win_bottom);
    Cell* const cells = screen ? edit_cells : line_cells;
    const Ruler* r = &rulers.cur_ruler;
    Pos start = marks[text::line_pos];
    if (mode == lay_print) {
        r = &rulers.print_ruler;
    } else if (mode == lay_work) {
        r = &rulers.top_ruler;
        start = cur.pos;
    } else if (mode == lay_row && !editing && row == s.win_penult) {
        r = &rulers.pen_ruler;
        start = marks[text::pen_line];
    } else if (mode == lay_row && !editing && row == s.win_top) {
        r = &rulers.top_ruler;
        start = marks[text::top_line];
    }

    cell_count = 0;
    cells[0] = cell_end;
    if (!text::store_ready()) return;
    // The count stays local while the cells are built: a global one would be
    // reloaded after every byte store (the cursor, the cells) it may alias.
    uint16_t count = 0;
    uint16_t ccol = col_none;
    Pos at[cells_max + 1]; // where the character of each counted cell lies; 0 for fill
    // The cells are built in a copy and copied back at the end: stores into
    // a global array of bytes could alias every other global the loop reads.
    Cell out[cells_max + 1];
    std::memcpy(out, cells, sizeof out);
    if (editing) first_break = 0;

    // The LF before the line: an LF at the start is that LF itself.
    Pos lf_cell = 0; // that LF's cell, when found before the start
    marks[text::lay_pos] = start;
    cur.pos = start;
    if (text::get_char(cur) == text::ch_lf) {
        text::next_char(cur);
    } else if (!lf_before(cur, &lf_cell)) {
        insert_lf(cur);
    }
    const Pos line = cur.pos;
    marks[text::lay_pos] = line;

    int left = r->left;
    int right = r->right;
    const bool format = cur.ch == text::ch_format;
    const bool ruler_line = format && is_ruler_line(line);
    int centred = 0; // 1: cells 0 and 1 hold the marker and the "C"
    if (ruler_line) {
        left = 0;
        right = 126;
    } else if (format) {
        int new_left = 0;
        if (upper(next_skip_lf(cur)) == 'C') {
            const Pos c = cur.pos;
            const bool cd = upper(next_skip_lf(cur)) == 'D' && next_skip_lf(cur) == ':';
            if (!cd) {
                cur.pos = c;
                text::get_char(cur);
                new_left = centre_left(cur, left, right);
                if (new_left < 0)
                    new_left = left;
                else
                    centred = 1;
            }
        }
        left = new_left;
    } else if (starts_paragraph(cur, lf_cell) && r->para != ruler_no_para) {
        left = r->para;
    }

    // The fill before the text leaves room for at least one character.
    if (!centred) {
        while (count < left && count < cells_max - 1)
            at[count] = 0, out[count++] = cell_fill;
    }
    cur.pos = line;
    text::get_char(cur);

    bool pending = false;
    bool have_break = false;
    Pos break_pos = 0;
    uint16_t break_col = 0;
    bool hyphen = false;
    bool placed = false;
    bool stay = false; // the end byte is the last byte of the store: nothing after it
    // A line takes at least one character whatever the ruler: a text column
    // (left margin or paragraph beginning) right of the right margin would
    // otherwise end the line before its first character, and the layout of
    // the following lines would never get past it.
    bool taken = false;
    const uint8_t* const bytes = text::store_bytes();
    for (;;) {
        // A run of plain cells inside one block is read straight from the
        // bytes: each is its character alone, and the next one follows it
        // directly. The run stops short of a cell that would wrap the line,
        // leaving that cell and every other kind to the general steps below.
        if ((mode != lay_column || placed) && centred != 1 &&
            plain_kinds.kind[bytes[cur.pos]] != not_plain) {
            const Pos run = cur.pos;
            const uint16_t run_count = count;
            Pos q = run;
            // The run ends with its block, or where the cells are full.
            const unsigned block_room = text::block_last - text::offset_of(q) + 1u;
            const unsigned cell_room = cells_max - count;
            const Pos stop = Pos(q + (block_room < cell_room ? block_room : cell_room) - 1);
            // A character beyond `limit` wraps the line; the line's first
            // character never does.
            const int limit = taken || count <= right ? right : count;
            uint16_t first_blank = first_break;
            bool wraps = false;
            uint8_t ch = bytes[q];
            for (;;) {
                if (plain_kinds.kind[ch] == plain_blank) {
                    pending = true;
                    if (first_blank == 0) first_blank = count;
                } else {
                    if (count > limit) {
                        wraps = true;
                        break;
                    }
                    if (pending) {
                        have_break = true, break_pos = q, break_col = count;
                        pending = false;
                    }
                }
                out[count] = {0, ch};
                at[count] = q;
                ++count;
                if (q == stop) break;
                ch = bytes[q + 1];
                if (plain_kinds.kind[ch] == not_plain) break;
                ++q;
            }
            if (count > run_count) taken = true;
            if (editing) first_break = first_blank;
            // The cursor on a cell of the run: its column.
            const Pos edit = marks[text::edit_pos];
            if (edit >= run && edit < run + (count - run_count))
                ccol = uint16_t(run_count + (edit - run));
            cur.pos = q;
            cur.ch = bytes[q];
            cur.attr = 0;
            if (!wraps) {
                text::next_char(cur);
                if (count >= cells_max) break;
                continue;
            }
        }
        const Pos p = cur.pos;
        // A column inside fill cells places the cursor on the next character.
        if (mode == lay_column && !placed && count >= column) {
            marks[text::edit_pos] = p;
            placed = true;
        }
        if (marks[text::edit_pos] == p) ccol = count;
        const uint8_t ch = cur.ch;
        if (ch == text::ch_lf) { // an old soft line end inside the line
            text::delete_cell(cur);
            text::get_char(cur);
            continue;
        }
        if (editing && ruler_line && (cur.attr & 0x7F)) {
            cur.attr = text::attr_flag; // the stash is not shown while the line is edited
            ui::report(text::put_cell(cur));
            cur.pos = p;
            text::get_char(cur);
        }
        out[count] = {cur.attr, ch};
        at[count] = p;
        if (is_hard_end(ch)) {
            ++count;
            text::next_char(cur);
            stay = cur.pos == p;
            break;
        }
        const bool blank = is_blank(ch);
        if (!blank && centred != 1) {
            if (pending) {
                have_break = true, break_pos = p, break_col = count;
                pending = false;
            }
            if ((cur.attr & text::attr_syll) && count <= right)
                have_break = true, break_pos = p, break_col = count;
            if (count > right && taken) {
                if (!have_break || int(break_col) - 1 <= left || ruler_line) break;
                cur.pos = break_pos;
                text::get_char(cur);
                count = break_col;
                if ((cur.attr & text::attr_syll) && break_col > 0 &&
                    !is_blank(out[break_col - 1].ch)) {
                    out[break_col] = cell_hyphen;
                    hyphen = true;
                }
                break;
            }
        }
        if (blank) {
            pending = true;
            if (editing && first_break == 0) first_break = count;
        }
        ++count;
        taken = true;
        if (centred == 1 && count == 2) { // after the marker and the "C"
            centred = 2;
            while (count < left && count < cells_max)
                at[count] = 0, out[count++] = cell_fill;
        } else if (ch == text::ch_tab) {
            const uint16_t to = tab_target(*r, count, uint16_t(right));
            while (count < to && count < cells_max)
                at[count] = 0, out[count++] = cell_fill;
        }
        text::next_char(cur);
        if (count >= cells_max) break;
    }

    // A column beyond the line (or past its wrap) places the cursor on its last
    // character.
    if (mode == lay_column && (!placed || ccol >= count)) {
        uint16_t i = count;
        while (i > 0 && at[i - 1] == 0)
            --i;
        if (i > 0) marks[text::edit_pos] = at[i - 1], ccol = uint16_t(i - 1);
    }
    if (ccol >= count) ccol = col_none;
    out[count + (hyphen ? 1 : 0)] = cell_end;
    cell_count = count;
    std::memcpy(cells, out, sizeof out);
    if (screen) cursor_col = ccol;

    // The LF after the line.
    if (!stay) {
        if (text::get_char(cur) == text::ch_lf)
            text::next_char(cur);
        else if (!lf_before(cur))
            insert_lf(cur);
    }
    marks[text::next_line] = cur.pos;
}

} // namespace editor
