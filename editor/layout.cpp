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

// How far back from the top line a full store looks for a soft line end to
// give up, in characters.
constexpr int reclaim_reach = 1024;

// A full store gives up a soft line end of the text above the window: the
// one before the line above top_line, so the window and the line just above
// it keep theirs. The layout puts it back when that text is laid out again.
// False when there is none near.
bool free_lf_above() {
    const Pos top = marks[text::top_line];
    if (!top || top == marks[text::doc_start]) return false;
    text::Cursor c{top};
    text::get_char(c);
    int lfs = 0;
    for (int step = 0; step < reclaim_reach; ++step) {
        const Pos before = c.pos;
        const uint8_t ch = text::prev_char(c);
        if (c.pos == before) return false;
        if (ch != text::ch_lf || ++lfs < 2) continue;
        text::Cursor b{c.pos};
        text::prev_char(b);
        if (b.pos != c.pos && b.ch == text::ch_cr) continue; // a hard line end stays
        text::delete_cell(c);
        return true;
    }
    return false;
}

// Inserts an LF before the cell at cur; cur stays on that cell and
// no mark is left on the new LF.
void insert_lf(text::Cursor& cur) {
    text::Insert r = text::insert_byte(cur, text::ch_lf);
    if (r.status == text::Insert::full && free_lf_above()) r = text::insert_byte(cur, text::ch_lf);
    if (!ui::report(r)) return;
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

// Where a layout reads and what it lays out with: the line start of the
// mode's table, its ruler and its cell array.
struct Source {
    Pos start;
    const Ruler* ruler;
    Cell* cells;
};

// The line start, ruler and cells of mode and row. The editing row takes
// line_pos and cur_ruler even when it is also win_top or win_penult.
Source choose_line(uint16_t mode, uint16_t row, bool editing, const text::Cursor& cur) {
    const core::Settings& s = core::settings;
    if (mode == lay_print) return {marks[text::line_pos], &rulers.print_ruler, line_cells};
    if (mode == lay_work) return {cur.pos, &rulers.top_ruler, edit_cells};
    if (mode == lay_row && !editing && row == s.win_penult)
        return {marks[text::pen_line], &rulers.pen_ruler, edit_cells};
    if (mode == lay_row && !editing && row == s.win_top)
        return {marks[text::top_line], &rulers.top_ruler, edit_cells};
    return {marks[text::line_pos], &rulers.cur_ruler, edit_cells};
}

// A centred line's progress: none for other lines; head while its marker and
// "C" are still to come as cells 0 and 1; body once the fill has reached its margin.
enum class Centre : uint8_t { none, head, body };

// One line's walk. The cells are built in a copy and copied back at the end:
// stores into a global array of bytes could alias every other global the
// walk reads. The arrays come first and aligned, so that the copies in and
// out move whole aligned words.
struct Walk {
    alignas(16) Cell out[cells_max + 1];
    alignas(16) Pos at[cells_max + 1]; // where the character of each counted cell lies; 0 for fill

    uint16_t mode;
    uint16_t column; // lay_column's cell for the edit position
    bool editing;    // the editing row: first_break is kept, a ruler line's stash is cleared
    const Ruler* ruler;
    int left;  // the text's first column
    int right; // the last column a character may take
    bool ruler_line;
    Centre centre = Centre::none;

    uint16_t count = 0; // counted cells so far
    uint16_t ccol = col_none;

    bool pending = false; // a separator was counted since the last break point
    bool have_break = false;
    Pos break_pos = 0;
    uint16_t break_col = 0;
    bool hyphen = false; // the syllable hyphen stands after the last counted cell
    bool placed = false; // lay_column: the edit position has been set
    bool stay = false;   // the end byte is the last byte of the store: nothing after it
    // A line takes at least one character whatever the ruler: a text column
    // (left margin or paragraph beginning) right of the right margin would
    // otherwise end the line before its first character, and the layout of
    // the following lines would never get past it.
    bool taken = false;
};

// Fill cells from the current count up to column `to`, never past `max`.
void fill_to(Walk& w, int to, uint16_t max) {
    uint16_t n = w.count;
    while (n < to && n < max) {
        w.at[n] = 0;
        w.out[n] = cell_fill;
        ++n;
    }
    w.count = n;
}

// Steps over the LF before the line that starts at `start`, or inserts one
// (also at the buffer start); an LF at the start is that LF itself. Returns
// the line's first cell, with cur on it, in lay_pos; *lf_cell is the LF's
// cell when it was found before the start, else stays 0.
Pos step_past_lf_before(text::Cursor& cur, Pos start, Pos* lf_cell) {
    marks[text::lay_pos] = start;
    cur.pos = start;
    if (text::get_char(cur) == text::ch_lf) {
        text::next_char(cur);
    } else if (!lf_before(cur, lf_cell)) {
        insert_lf(cur);
    }
    marks[text::lay_pos] = cur.pos;
    return cur.pos;
}

// The left margin of a format line, cur on its marker: column 0, or the
// centring column of a "C" line that fits and holds no tab ("CD:" lines are
// continuations and start at 0). A "C" line too wide keeps the ruler's margin.
int format_left(Walk& w, text::Cursor& cur) {
    if (upper(next_skip_lf(cur)) != 'C') return 0;
    const Pos c = cur.pos;
    if (upper(next_skip_lf(cur)) == 'D' && next_skip_lf(cur) == ':') return 0;
    cur.pos = c;
    text::get_char(cur);
    const int centre_at = centre_left(cur, w.left, w.right);
    if (centre_at < 0) return w.left;
    w.centre = Centre::head;
    return centre_at;
}

// The margins of the line whose first cell is cur: a ruler line spans 0 to
// 126, a format line starts as format_left says, and the first line of a
// paragraph at the ruler's paragraph column unless it has none. cur may move.
void set_margins(Walk& w, text::Cursor& cur, Pos line, Pos lf_cell) {
    w.left = w.ruler->left;
    w.right = w.ruler->right;
    const bool format = cur.ch == text::ch_format;
    w.ruler_line = format && is_ruler_line(line);
    if (w.ruler_line) {
        w.left = 0;
        w.right = 126;
    } else if (format) {
        w.left = format_left(w, cur);
    } else if (starts_paragraph(cur, lf_cell) && w.ruler->para != ruler_no_para) {
        w.left = w.ruler->para;
    }
}

// The character at p, bound for cell col, follows a separator or carries a
// syllable mark within the margin: the line may wrap before it.
void note_break(Walk& w, Pos p, uint16_t col) {
    w.have_break = true;
    w.break_pos = p;
    w.break_col = col;
}

// What a run of plain cells leaves to do: read on, end the line (its cells
// are full), or lay out the character at cur, which wraps, by the general step.
enum class Run : uint8_t { more, full, wraps };

// A run of plain cells inside one block, read straight from the bytes: each
// is its character alone, and the next one follows it directly. The run
// stops with its block, when the cells are full, or short of a cell that
// would wrap the line. Its state stays in locals: stores of cells could
// alias the walk's fields.
Run plain_run(Walk& w, text::Cursor& cur, const uint8_t* bytes) {
    const Pos run = cur.pos;
    const uint16_t run_count = w.count;
    const unsigned block_room = text::block_last - text::offset_of(run) + 1u;
    const unsigned cell_room = cells_max - run_count;
    const unsigned room = block_room < cell_room ? block_room : cell_room;
    // A character beyond `limit` wraps the line; the line's first character
    // never does.
    const int limit = w.taken || run_count <= w.right ? w.right : run_count;
    // The run's length, then the first character (not a blank) that wraps:
    // the run ends short of it.
    const uint8_t* const b = bytes + run;
    unsigned n = 1;
    while (n < room && plain_kinds.kind[b[n]] != not_plain)
        ++n;
    const int first_wrap = limit - int(run_count) + 1; // the first index that would wrap
    bool wraps = false;
    for (unsigned i = first_wrap > 0 ? unsigned(first_wrap) : 0u; i < n; ++i)
        if (plain_kinds.kind[b[i]] != plain_blank) {
            n = i;
            wraps = true;
            break;
        }
    for (unsigned i = 0; i < n; ++i) {
        w.out[run_count + i] = {0, b[i]};
        w.at[run_count + i] = Pos(run + i);
    }
    // The last break point: the last character that follows a blank (the
    // first one when a blank was pending before the run); then whether a
    // blank is pending after the run.
    bool pending = w.pending;
    unsigned last = n;
    while (last > 0 && plain_kinds.kind[b[last - 1]] == plain_blank)
        --last;
    if (last < n) pending = true;
    if (last > 0) {
        unsigned j = last - 1;
        while (j > 0 && plain_kinds.kind[b[j - 1]] != plain_blank)
            --j;
        if (j > 0 || w.pending) note_break(w, Pos(run + j), uint16_t(run_count + j));
        if (last < n)
            pending = true;
        else
            pending = false;
    }
    // The editing row's first separator (a blank at column 0 counts as none).
    if (w.editing && first_break == 0)
        for (unsigned i = 0; i < n; ++i)
            if (plain_kinds.kind[b[i]] == plain_blank && run_count + i > 0) {
                first_break = uint16_t(run_count + i);
                break;
            }
    const uint16_t count = uint16_t(run_count + n);
    w.count = count;
    w.pending = pending;
    if (n > 0) w.taken = true;
    // The cursor on a cell of the run: its column.
    const Pos edit = marks[text::edit_pos];
    if (edit >= run && edit < run + n) w.ccol = uint16_t(run_count + (edit - run));
    const Pos q = wraps ? Pos(run + n) : Pos(run + n - 1);
    cur.pos = q;
    cur.ch = bytes[q];
    cur.attr = 0;
    if (wraps) return Run::wraps;
    text::next_char(cur);
    return count >= cells_max ? Run::full : Run::more;
}

// The line is full at the character at cur and ends: before that character
// when no break point is to be had (none, one at the left margin, or a ruler
// line), else back at the break point, cur and the count with it; a syllable
// break that follows no separator shows the syllable hyphen.
void end_at_margin(Walk& w, text::Cursor& cur) {
    if (!w.have_break || int(w.break_col) - 1 <= w.left || w.ruler_line) return;
    cur.pos = w.break_pos;
    text::get_char(cur);
    w.count = w.break_col;
    if ((cur.attr & text::attr_syll) && w.break_col > 0 && !is_blank(w.out[w.break_col - 1].ch)) {
        w.out[w.break_col] = cell_hyphen;
        w.hyphen = true;
    }
}

// The break decision at the character at cur, not a separator and not in
// a centred line's head: it is a break point after a separator, or with a
// syllable mark within the margin. True when it lies beyond the right margin
// and the line ends (the line's first character never does).
bool ends_before(Walk& w, text::Cursor& cur) {
    if (w.pending) {
        note_break(w, cur.pos, w.count);
        w.pending = false;
    }
    if ((cur.attr & text::attr_syll) && w.count <= w.right) note_break(w, cur.pos, w.count);
    if (w.count <= w.right || !w.taken) return false;
    end_at_margin(w, cur);
    return true;
}

// A ruler line's character on the editing row loses the attribute bits the
// ruler reader stashed on it, keeping an empty prefix; cur reads it again.
void clear_stash(text::Cursor& cur) {
    const Pos p = cur.pos;
    cur.attr = text::attr_flag;
    ui::report(text::put_cell(cur));
    cur.pos = p;
    text::get_char(cur);
}

// Counts the cell of ch just stored: a separator is pending and may be the
// editing row's first_break; after the "C" of a centred line the fill runs
// to its margin, after a tab to the next stop. Returns false when the line ends.
bool count_cell(Walk& w, text::Cursor& cur, uint8_t ch) {
    if (is_blank(ch)) {
        w.pending = true;
        if (w.editing && first_break == 0) first_break = w.count;
    }
    ++w.count;
    w.taken = true;
    if (w.centre == Centre::head && w.count == 2) {
        w.centre = Centre::body;
        fill_to(w, w.left, cells_max);
    } else if (ch == text::ch_tab) {
        fill_to(w, tab_target(*w.ruler, w.count, uint16_t(w.right)), cells_max);
    }
    text::next_char(cur);
    return w.count < cells_max;
}

// Lays out the cell at cur, whatever it holds. An old soft line end is
// removed and the next cell read; a hard return or the end byte ends the
// line, counted. Returns false when the line ends.
bool general_cell(Walk& w, text::Cursor& cur) {
    const Pos p = cur.pos;
    // A column inside fill cells places the cursor on the next character.
    if (w.mode == lay_column && !w.placed && w.count >= w.column) {
        marks[text::edit_pos] = p;
        w.placed = true;
    }
    if (marks[text::edit_pos] == p) w.ccol = w.count;
    const uint8_t ch = cur.ch;
    if (ch == text::ch_lf) {
        text::delete_cell(cur);
        text::get_char(cur);
        return true;
    }
    if (w.editing && w.ruler_line && (cur.attr & 0x7F)) clear_stash(cur);
    w.out[w.count] = {cur.attr, ch};
    w.at[w.count] = p;
    if (is_hard_end(ch)) {
        ++w.count;
        text::next_char(cur);
        w.stay = cur.pos == p;
        return false;
    }
    if (!is_blank(ch) && w.centre != Centre::head && ends_before(w, cur)) return false;
    return count_cell(w, cur, ch);
}

// Walks the line from cur to its end, runs of plain cells read in one go;
// cur is left where the line ended.
void walk_line(Walk& w, text::Cursor& cur) {
    const uint8_t* const bytes = text::store_bytes();
    for (;;) {
        if ((w.mode != lay_column || w.placed) && w.centre != Centre::head &&
            plain_kinds.kind[bytes[cur.pos]] != not_plain) {
            const Run r = plain_run(w, cur, bytes);
            if (r == Run::more) continue;
            if (r == Run::full) return;
        }
        if (!general_cell(w, cur)) return;
    }
}

// Closes the cells: lay_column's column beyond the line (or past its wrap)
// places the cursor on the line's last character; a cursor column not on a
// counted cell is col_none; the end cell follows the hyphen when there is one.
void finish_cells(Walk& w, Cell* cells, bool screen) {
    if (w.mode == lay_column && (!w.placed || w.ccol >= w.count)) {
        uint16_t i = w.count;
        while (i > 0 && w.at[i - 1] == 0)
            --i;
        if (i > 0) {
            marks[text::edit_pos] = w.at[i - 1];
            w.ccol = uint16_t(i - 1);
        }
    }
    if (w.ccol >= w.count) w.ccol = col_none;
    w.out[w.count + (w.hyphen ? 1 : 0)] = cell_end;
    cell_count = w.count;
    std::memcpy(cells, w.out, sizeof w.out);
    if (screen) cursor_col = w.ccol;
}

// The LF after the line, at cur where it ended: an LF there is stepped
// over, else one is inserted unless one stands before; nothing follows an
// end byte that is the store's last.
void step_past_lf_after(const Walk& w, text::Cursor& cur) {
    if (w.stay) return;
    if (text::get_char(cur) == text::ch_lf)
        text::next_char(cur);
    else if (!lf_before(cur))
        insert_lf(cur);
}

} // namespace

void layout_line(uint16_t mode, uint16_t row, uint16_t column, text::Cursor& cur) {
    const bool screen = mode != lay_print;
    const bool editing = mode == lay_column || (screen && row == core::settings.win_bottom);
    const Source src = choose_line(mode, row, editing, cur);
    cell_count = 0;
    src.cells[0] = cell_end;
    if (!text::store_ready()) return;
    Walk w; // the cell arrays are filled as the walk goes
    w.mode = mode;
    w.column = column;
    w.editing = editing;
    w.ruler = src.ruler;
    std::memcpy(w.out, src.cells, sizeof w.out);
    if (editing) first_break = 0;

    Pos lf_cell = 0;
    const Pos line = step_past_lf_before(cur, src.start, &lf_cell);
    set_margins(w, cur, line, lf_cell);
    // The fill before the text leaves room for at least one character.
    if (w.centre == Centre::none) fill_to(w, w.left, cells_max - 1);
    cur.pos = line;
    text::get_char(cur);

    walk_line(w, cur);
    finish_cells(w, src.cells, screen);
    step_past_lf_after(w, cur);
    marks[text::next_line] = cur.pos;
}

} // namespace editor
