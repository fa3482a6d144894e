// The typewriter window and its page and line counter. Invariants: with
// blank_rows 0, top_line is exactly win_bottom - win_top lines above
// line_pos and pen_line the line just above it; top_ruler, pen_ruler and
// cur_ruler are the rulers in effect at those lines; cur_page and cur_line
// are the counts of the editing line; every "AP" (page mode) and "SL" line
// above the editing line carries the counts from before it in its stamp.
#include "editor/window.h"

#include <cstring>

#include "core/params.h"
#include "core/settings.h"
#include "core/trace.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/status.h"
#include "term/ansi_stream.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/video.h"
#include "ui/store_messages.h"

namespace editor {

using core::settings;
using text::marks;
using text::Pos;

Win win;
Typing typing;

namespace {

// The first characters of the line at p (its marker and statement letters);
// a line end stops the reading, and so does a first character that is no
// format-line marker (no statement follows). It reads with a cursor of its
// own.
struct Head {
    uint8_t ch[4];
};

Head read_head(Pos p) {
    Head h{};
    text::Cursor cur{p};
    uint8_t c = text::get_char(cur);
    for (uint16_t i = 0; i < 4; ++i) {
        h.ch[i] = c;
        if (c == text::ch_lf || c == text::ch_cr || c == text::ch_end) break;
        if (i == 0 && c != text::ch_format) break;
        c = text::next_char(cur);
    }
    return h;
}

bool letter(uint8_t ch, uint8_t upper) {
    return ch == upper || ch == upper + ('a' - 'A');
}

bool is_format(Pos p) {
    return read_head(p).ch[0] == text::ch_format;
}

// Page stamps. The letters hold the low 7 bits of the page and the line
// (as stored by earlier versions); the marker's attribute byte holds page
// bits 7-12 in its bits 0-5 and line bit 7 in its bit 6, so pages up to
// 8191 and lines up to 255 come back exactly. Larger pages are kept as 8191.
constexpr uint16_t stamp_page_max = 8191;
constexpr uint16_t stamp_line_max = 255;

void write_stamp(Pos p) {
    const uint16_t page = win.cur_page < stamp_page_max ? win.cur_page : stamp_page_max;
    const uint16_t line = win.cur_line < stamp_line_max ? win.cur_line : stamp_line_max;
    const uint8_t high = static_cast<uint8_t>((page >> 7) | ((line >> 7) << 6));
    text::Cursor cur{p};
    text::get_char(cur);
    if ((cur.attr & 0x7F) != high) {
        cur.attr = high ? static_cast<uint8_t>(high | 0x80) : 0;
        ui::report(text::put_cell(cur));
    }
    text::next_char(cur);
    cur.attr = static_cast<uint8_t>((page & 0x7F) | 0x80);
    ui::report(text::put_cell(cur));
    text::next_char(cur);
    cur.attr = static_cast<uint8_t>((line & 0x7F) | 0x80);
    ui::report(text::put_cell(cur));
}

void read_stamp(Pos p) {
    text::Cursor cur{p};
    text::get_char(cur);
    const uint8_t high = cur.attr & 0x7F;
    text::next_char(cur);
    const uint8_t page = cur.attr & 0x7F;
    text::next_char(cur);
    const uint8_t line = cur.attr & 0x7F;
    win.cur_page = static_cast<uint16_t>(((high & 0x3F) << 7) | page);
    win.cur_line = static_cast<uint16_t>(((high >> 6) << 7) | line);
}

// A window that moves many lines before anything is shown keeps the rows it
// lays out on the way instead of painting them: the editing row's cells of
// each kept step, one slot per row of the window, found by the row's place
// in the window's travel (vrow: the travel when the row was, or would be,
// the editing row), and whether the counter is due. paint_deferred_rows
// paints what is still in the window. A row whose paint reaches beyond the
// row (a continued line, the ruler coming back, the page-start marker) is
// painted at once.
struct DeferredRow {
    bool kept;
    int32_t vrow;
    Cell cells[cells_max + 1];
};
constexpr uint16_t deferred_max = core::screen_rows_max;

// The deferral: active from defer_rows, or from a window move itself
// (automatic), to paint_deferred_rows; moving while a window move runs (its
// own paints do not end the deferral); travel, the lines the window moved
// down less those it moved up since the deferral began; unscrolled, the
// rows screen memory has still to move up (down when negative). Written by
// editor/window.cpp only.
struct Deferral {
    bool active = false;
    bool automatic = false;
    bool counts_due = false;
    int moving = 0;
    int32_t travel = 0;
    int32_t unscrolled = 0;
    DeferredRow rows[deferred_max];
};
Deferral defer;

uint16_t deferred_rows() {
    const uint16_t rows = static_cast<uint16_t>(settings.win_bottom - settings.text_top + 1);
    return rows < deferred_max ? rows : deferred_max;
}

DeferredRow& slot_of(int32_t vrow) {
    const int32_t n = deferred_rows();
    return defer.rows[((vrow % n) + n) % n];
}

// The travel at which screen row `row` is the editing row.
int32_t vrow_of(uint16_t row) {
    return defer.travel - (settings.win_bottom - row);
}

// Nothing is kept for the row any more: it is painted now.
void drop_kept(uint16_t row) {
    if (defer.active) slot_of(vrow_of(row)).kept = false;
}

// Keeps the cells just laid out for row instead of painting them now.
void keep_row(uint16_t row) {
    DeferredRow& slot = slot_of(vrow_of(row));
    slot.kept = true;
    slot.vrow = vrow_of(row);
    // The counted cells, a syllable hyphen and the end cell.
    const std::size_t n = cell_count + 2u < cells_max + 1u ? cell_count + 2u : cells_max + 1u;
    std::memcpy(slot.cells, edit_cells, n * sizeof(Cell));
}

void apply_scroll();

// Every flush of the output (the screen is about to be shown, or the
// program waits for a key) first paints what an automatic deferral kept.
void flush_due() {
    paint_deferred_rows();
    if (defer.automatic) term::ansi_stream.due = flush_due; // a move still runs: later
}

// A window move begins: when nothing defers yet, its rows are kept until
// something else paints or the screen is shown.
void begin_move() {
    ++defer.moving;
    if (defer.active) return;
    defer_rows();
    defer.automatic = true;
    term::ansi_stream.due = flush_due;
}

void end_move() {
    --defer.moving;
}

// The editing row just laid out by up_window: kept when its paint would
// write that row alone, else painted now.
void paint_or_keep_bottom() {
    drop_kept(settings.win_bottom);
    // The cells of that layout: the counted ones and a syllable hyphen.
    const uint16_t n = uint16_t(cell_count + (edit_cells[cell_count].ch != cell_end.ch ? 1 : 0));
    const bool alone = defer.active && !render.ruler_hidden && n <= settings.right_col + 1u &&
                       !(win.page_mode && win.cur_line == 1);
    if (!alone) {
        apply_scroll();
        paint_line(settings.win_bottom, paint_later);
        return;
    }
    keep_row(settings.win_bottom);
    render.page_marker_shown = 0;
    settings.cur_attr = term::attr_of(0);
}

void show_counts() {
    // A window repainted later shows its counters with that repaint.
    if (term::repaint_interruptible()) return;
    if (defer.active)
        defer.counts_due = true;
    else
        show_page_line();
}

// The counter steps over one text line going down and going up.
void count_down_one() {
    if (win.cur_line == core::params.page_size) {
        ++win.cur_page;
        win.cur_line = 0;
    }
    ++win.cur_line;
}

void count_up_one() {
    if (win.cur_line == 1) {
        if (win.cur_page > 1) --win.cur_page;
        win.cur_line = static_cast<uint16_t>(core::params.page_size + 1);
    }
    --win.cur_line;
}

// The window moves down past the editing line at p.
void count_left(Pos p) {
    if (!is_format(p) || is_c_line(p)) {
        count_down_one();
        show_counts();
    } else if (is_ap_line(p)) {
        write_stamp(p);
        ++win.cur_page;
        win.cur_line = 1;
        show_counts();
    } else if (is_sl_line(p)) {
        write_stamp(p);
    }
}

// The window has moved up; p is the new editing line.
void count_entered(Pos p) {
    if (!is_format(p) || is_c_line(p)) {
        count_up_one();
        show_counts();
    } else if (is_ap_line(p) || is_sl_line(p)) {
        read_stamp(p);
        show_counts();
    }
}

// 1 when the line laid out last (next_line follows it) holds
// the end byte.
bool laid_out_line_is_last(text::Cursor& cur) {
    cur.pos = marks[text::next_line];
    text::prev_char(cur);
    if (cur.ch == text::ch_lf) text::prev_char(cur);
    return cur.ch == text::ch_end;
}

// The page-start marker of the old editing row has scrolled onto win_penult:
// put the blank it stood for back.
void unmark_penult() {
    if (!render.page_marker_shown) return;
    apply_scroll();
    render.page_marker_shown = 0;
    settings.cur_attr = term::attr_of(render.page_marker_attr & 0x7F);
    term::stage_at(0, settings.win_penult);
    term::stage_char(' ');
    settings.cur_attr = term::attr_of(0);
}

void scroll_rows(bool up) {
    const uint16_t last = static_cast<uint16_t>(settings.text_bottom + (render.ext_mode ? 3 : 0));
    term::scroll_window(up, settings.text_top, last, settings.cur_attr);
}

// Console screen memory moves its window rows once for all the moves of a
// deferral: each move's new row is kept and painted later anyway.
bool scroll_can_wait() {
    return defer.active && !settings.ansi_mode && !settings.bios_scroll && !render.ext_mode &&
           settings.text_bottom == settings.win_bottom;
}

void move_rows(bool up) {
    if (!scroll_can_wait()) {
        scroll_rows(up);
        return;
    }
    defer.unscrolled += up ? 1 : -1;
}

// Screen memory catches up with the moves before anything paints into it.
void apply_scroll() {
    const int32_t k = defer.unscrolled;
    defer.unscrolled = 0;
    if (k == 0) return;
    constexpr std::size_t row_bytes = 160;
    const int32_t n = settings.text_bottom - settings.text_top + 1;
    const int32_t d = k < 0 ? -k : k;
    if (d >= n) return; // every row is painted again
    uint8_t* top = term::video_mem + settings.text_top * row_bytes;
    const std::size_t kept = std::size_t(n - d) * row_bytes;
    if (k > 0)
        std::memmove(top, top + std::size_t(d) * row_bytes, kept);
    else
        std::memmove(top + std::size_t(d) * row_bytes, top, kept);
}

// The window from top_line down, drawn at once (the fast page moves).
void paint_window() {
    editor::work.pos = marks[text::top_line];
    for (uint16_t row = settings.win_top; row < settings.win_penult; ++row) {
        layout_line(lay_work, settings.win_top, 0);
        paint_line(row, paint_later);
        editor::work.pos = marks[text::next_line];
    }
    marks[text::pen_line] = editor::work.pos;
    layout_line(lay_row, settings.win_penult, 0);
    paint_line(settings.win_penult, paint_later);
    marks[text::line_pos] = marks[text::edit_pos] = marks[text::next_line];
    layout_line(lay_row, settings.win_bottom, 0);
    paint_line(settings.win_bottom, 0);
    win.blank_rows = 0;
    show_page_line();
    term::shadow_repaint.pending = 1;
    term::shadow_repaint.resume_row = -1;
}

uint16_t window_rows() {
    return static_cast<uint16_t>(settings.text_bottom - settings.text_top + 1);
}

// The cell of the line end whose byte is at lf, when the bytes before it in
// its block show where that cell begins (its attribute byte, if any, is the
// nearest non-free byte before it); 0 when they do not.
Pos lf_cell_in_block(const uint8_t* bytes, Pos lf) {
    const Pos first = Pos(text::block_of(lf) + text::block_first);
    for (Pos q = lf; q > first;) {
        --q;
        if (bytes[q] == text::ch_free) continue;
        return (bytes[q] & text::attr_flag) ? q : lf;
    }
    return 0;
}

} // namespace

uint16_t is_ap_line(Pos p) {
    if (!win.page_mode) return 0;
    const Head h = read_head(p);
    return h.ch[0] == text::ch_format && letter(h.ch[1], 'A') && letter(h.ch[2], 'P');
}

uint16_t is_sl_line(Pos p) {
    const Head h = read_head(p);
    return h.ch[0] == text::ch_format && letter(h.ch[1], 'S') && letter(h.ch[2], 'L');
}

uint16_t is_c_line(Pos p) {
    const Head h = read_head(p);
    return h.ch[0] == text::ch_format && letter(h.ch[1], 'C') &&
           !(letter(h.ch[2], 'D') && h.ch[3] == ':');
}

Pos prev_line_start(Pos p) {
    editor::work.pos = p;
    if (text::get_char(editor::work) != text::ch_lf) text::prev_char(editor::work);
    // Most often the line end before lies in the same block, found by its
    // byte (no attribute byte reads as a line end), with no document start
    // on the way.
    const uint8_t* const bytes = text::store_bytes();
    const Pos from = editor::work.pos;
    const Pos first = Pos(text::block_of(from) + text::block_first);
    for (Pos q = from; q > first;) {
        --q;
        if (q == marks[text::doc_start]) break;
        if (bytes[q] != text::ch_lf) continue;
        const Pos cell = lf_cell_in_block(bytes, q);
        if (!cell) break;
        editor::work.pos = cell;
        text::get_char(editor::work);
        text::next_char(editor::work);
        return editor::work.pos;
    }
    do {
        const Pos before = editor::work.pos;
        text::prev_char(editor::work);
        if (editor::work.pos == before) // the start of the store
            return editor::work.pos;
    } while (editor::work.ch != text::ch_lf);
    text::next_char(editor::work);
    return editor::work.pos;
}

void ensure_break(Pos p) {
    editor::work.pos = p;
    if (text::get_char(editor::work) == text::ch_lf) return;
    text::prev_char(editor::work);
    if (editor::work.ch == text::ch_lf) return;
    text::next_char(editor::work);
    ui::report(text::insert_cell(editor::work, 0, text::ch_lf));
}

void scroll_up() {
    settle_window();
    scroll_rows(true);
}
void scroll_down() {
    settle_window();
    scroll_rows(false);
}

uint16_t up_window(text::Cursor& cur) {
    core::trace("up_window");
    if (laid_out_line_is_last(cur)) return 0;
    begin_move();
    count_left(marks[text::line_pos]);
    set_all(cur);
    marks[text::pen_line] = marks[text::line_pos];
    move_rows(true);
    ++defer.travel;
    unmark_penult();
    marks[text::line_pos] = marks[text::next_line];
    layout_line(lay_row, settings.win_bottom, 0, cur);
    paint_or_keep_bottom();
    if (win.blank_rows) {
        if (--win.blank_rows == 0) marks[text::top_line] = marks[text::doc_start];
    } else {
        marks[text::top_line] = text::line_after(cur, marks[text::top_line]);
    }
    end_move();
    return 1;
}

void defer_rows() {
    settle_window(); // what a window move kept before goes first
    defer.active = true;
    defer.automatic = false;
    defer.counts_due = false;
    defer.travel = 0;
    defer.unscrolled = 0;
    for (uint16_t i = 0; i < deferred_rows(); ++i)
        defer.rows[i].kept = false;
}

void paint_deferred_rows() {
    if (!defer.active || defer.moving) return;
    apply_scroll();
    defer.active = false;
    const bool automatic = defer.automatic;
    defer.automatic = false;
    term::ansi_stream.due = nullptr;
    // Painted later, out of the order of the output around it: the output
    // position, the attribute and the last layout stay as they were.
    const uint16_t offset = settings.vid_offset;
    const uint16_t index = term::shadow_state.index;
    const uint8_t attr = settings.cur_attr;
    if (defer.counts_due) show_page_line();
    defer.counts_due = false;
    // The editing row and the cursor are left as the last step's own paint
    // leaves them, unless the rows are painted for a later paint or frame.
    Cell current[cells_max + 1];
    std::memcpy(current, edit_cells, sizeof current);
    const uint16_t rows = deferred_rows();
    bool bottom_kept = false;
    for (uint16_t r = 0; r < rows; ++r) {
        const uint16_t row = static_cast<uint16_t>(settings.win_bottom - r);
        const DeferredRow& slot = slot_of(vrow_of(row));
        if (!slot.kept || slot.vrow != vrow_of(row)) continue;
        std::memcpy(edit_cells, slot.cells, sizeof slot.cells);
        paint_line(row, paint_later);
        bottom_kept = bottom_kept || r == 0;
    }
    for (DeferredRow& d : defer.rows)
        d.kept = false;
    if (automatic || !bottom_kept) {
        std::memcpy(edit_cells, current, sizeof current);
        settings.vid_offset = offset;
        term::shadow_state.index = index;
        if (automatic) settings.cur_attr = attr;
    }
    if (!automatic) settings.cur_attr = term::attr_of(0);
}

void settle_window() {
    if (defer.automatic) paint_deferred_rows();
}

uint16_t dn_window() {
    core::trace("dn_window");
    if (marks[text::line_pos] == marks[text::doc_start]) return 0;
    begin_move();
    const uint16_t all_blank = static_cast<uint16_t>(settings.win_bottom - settings.win_top);
    if (win.blank_rows || marks[text::top_line] == marks[text::doc_start]) {
        ++win.blank_rows;
        move_rows(false);
        --defer.travel;
        drop_kept(settings.win_top);
        apply_scroll();
        term::blank_scrolled_row(settings.win_top);
    } else {
        marks[text::top_line] = prev_line_start(marks[text::top_line]);
        move_rows(false);
        --defer.travel;
        layout_line(lay_row, settings.win_top, 0);
        // A row above the editing row is cut at the window's edge: it paints
        // that row alone.
        keep_row(settings.win_top);
    }
    render.page_marker_shown = 0; // the old editing row is gone
    marks[text::line_pos] = marks[text::pen_line];
    if (win.blank_rows != all_blank) marks[text::pen_line] = prev_line_start(marks[text::pen_line]);
    res_all();
    layout_line(lay_row, settings.win_bottom, 0);
    count_entered(marks[text::line_pos]);
    // The row came down with the scroll; it is painted again when it runs
    // on over the ruler, uncovers the ruler, or starts a page.
    const bool starts_page =
        win.page_mode && win.cur_line == 1 && term::glyph_of(edit_cells[0].ch) == ' ';
    if (cell_count > settings.right_col + 1u || render.ruler_hidden || starts_page) {
        drop_kept(settings.win_bottom);
        apply_scroll();
        paint_line(settings.win_bottom, paint_later);
    }
    end_move();
    return 1;
}

uint16_t page_back() {
    settle_window();
    const uint16_t rows = window_rows();
    // The fast way needs the lines from the editing line up to the new top
    // line (2 x rows lines) to exist and to hold no format line: then the
    // rulers stay as they are and every line counts one.
    Pos p = marks[text::line_pos];
    bool fast = true;
    for (uint16_t i = 0; fast && i < 2 * rows; ++i) {
        if (is_format(p))
            fast = false;
        else if (i + 1 < 2 * rows) {
            if (p == marks[text::doc_start])
                fast = false;
            else
                p = prev_line_start(p);
        }
    }
    if (!fast) {
        for (uint16_t i = 0; i < rows; ++i)
            if (!dn_window()) break;
        marks[text::edit_pos] = marks[text::line_pos];
        return 1;
    }
    for (uint16_t i = 0; i < rows; ++i)
        count_up_one();
    marks[text::top_line] = p;
    rulers.pen_ruler = rulers.top_ruler;
    rulers.cur_ruler = rulers.top_ruler;
    paint_window();
    return 1;
}

uint16_t page_fwd() {
    settle_window();
    const uint16_t rows = window_rows();
    layout_line(lay_row, settings.win_bottom, 0);
    bool fast = !is_format(marks[text::line_pos]);
    const Ruler top = rulers.top_ruler;
    // The lines below are laid out as the slow way would lay them out (with
    // the editing line's ruler, as no ruler line may lie among them), so
    // both ways find the same lines.
    rulers.top_ruler = rulers.cur_ruler;
    for (uint16_t i = 0; fast && i < rows; ++i) {
        if (laid_out_line_is_last(editor::work) || is_format(marks[text::next_line])) {
            fast = false;
        } else {
            editor::work.pos = marks[text::next_line];
            layout_line(lay_work, settings.win_top, 0);
        }
    }
    if (!fast) {
        rulers.top_ruler = top;
        layout_line(lay_row, settings.win_bottom, 0);
        for (uint16_t i = 0; i < rows; ++i)
            if (!up_window()) break;
        marks[text::edit_pos] = marks[text::line_pos];
        return 1;
    }
    for (uint16_t i = 0; i < rows; ++i)
        count_down_one();
    marks[text::top_line] = text::line_after(editor::work, marks[text::line_pos]);
    rulers.pen_ruler = rulers.cur_ruler;
    paint_window();
    return 1;
}

} // namespace editor
