// The text window painter. Invariants: in ANSI mode the shadow screen holds
// exactly what the terminal shows on every row the painter has finished or
// stopped in; ruler_hidden is 1 exactly while a continued editing line covers
// the ruler scale row; page_marker_shown is 1 while the editing row's column
// 0 shows the page-start marker instead of its cell.
#include "editor/render.h"

#include "core/settings.h"
#include "editor/attr_bar.h"
#include "editor/layout.h"
#include "editor/ruler.h"
#include "editor/status.h"
#include "editor/window.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/row_paint.h"
#include "term/shadow.h"
#include "term/video.h"
#include "text/store.h"

namespace editor {

using core::settings;

Render render;

namespace {

bool is_letter(uint8_t ch, uint8_t upper) {
    return ch == upper || ch == upper + ('a' - 'A');
}

// A page stamp lives in the attribute bytes of an "AP" or "SL" line's marker
// and letters; the letters are shown without attribute all the same.
void hide_stamp(uint16_t marker) {
    if (edit_cells[marker + 1].ch == 0xFF) return;
    const uint8_t a = edit_cells[marker + 1].ch;
    const uint8_t b = edit_cells[marker + 2].ch;
    if ((is_letter(a, 'A') && is_letter(b, 'P')) || (is_letter(a, 'S') && is_letter(b, 'L'))) {
        edit_cells[marker].attr = 0;
        edit_cells[marker + 1].attr = 0x80;
        edit_cells[marker + 2].attr = 0x80;
    }
}

bool page_start_here(uint8_t glyph, uint16_t row, uint16_t col) {
    return glyph == ' ' && win.page_mode && win.cur_line == 1 && row == settings.win_bottom &&
           col == 0;
}

uint8_t cell_class(const Cell& cell) {
    return term::attr_of(cell.ch == text::ch_format ? 6 : (cell.attr & 0x7F));
}

// What cell i of edit_cells shows at column col of row: its glyph and the
// attribute byte it is written in, or the page-start marker.
struct Shown {
    uint8_t glyph;
    uint8_t attr;
    bool marker;
};

Shown shown_cell(uint16_t i, uint16_t row, uint16_t col) {
    Cell& cell = edit_cells[i];
    const uint8_t g = term::glyph_of(cell.ch);
    if (page_start_here(g, row, col)) return {'>', term::attr_of(8), true};
    if (cell.ch == text::ch_format) hide_stamp(i);
    return {g, cell_class(cell), false};
}

// Lets the terminal move what it shows of the row sideways when the line's
// text moved (a character typed or deleted mid-line), so that the painter
// finds the shifted cells in place and sends only the new ones.
void shift_shown(term::RowPainter& painter, uint16_t row, uint16_t width) {
    uint8_t chars[80], attrs[80];
    uint16_t c = 0;
    for (uint16_t i = 0; edit_cells[i].ch != 0xFF && c < width && c < 80; ++i, ++c) {
        const Shown s = shown_cell(i, row, c);
        chars[c] = s.glyph;
        attrs[c] = s.attr;
    }
    for (; c < width && c < 80; ++c) {
        chars[c] = ' ';
        attrs[c] = term::attr_of(0);
    }
    painter.shift(chars, attrs, c);
}

// After a paint of the editing line: the ruler rows come back when the line
// no longer covers them. In extended mode those rows hold text that
// paint_rest repaints, so the ruler is not drawn there.
void follow_ruler(uint16_t row, bool continued) {
    if (row != settings.win_bottom) return;
    if (continued) {
        render.ruler_hidden = 1;
        return;
    }
    if (render.ruler_hidden && !render.ext_mode) draw_ruler();
    render.ruler_hidden = 0;
}

// A paint cut short left its row unfinished on the terminal (the shadow
// holds what it should show). A row of the text window is then repainted by
// the next redraw_text; a row below it waits in stale_rows.
void mark_stale(uint16_t row) {
    if (row >= settings.text_top && row <= settings.text_bottom) {
        term::shadow_repaint.pending = 1;
        term::shadow_repaint.resume_row = -1;
    } else if (row < 32) {
        render.stale_rows |= 1u << row;
    }
}

bool is_stale(uint16_t row) {
    return row < 32 && (render.stale_rows >> row & 1u);
}

void clear_stale(uint16_t row) {
    if (row < 32) render.stale_rows &= ~(1u << row);
}

// A row on a terminal that repaints interruptibly: the painter sends only
// the cells the terminal does not show (all of them under full_redraw or on
// a stale row; cells with an attribute always). Once a key waits the row is
// marked unfinished, so that the terminal is brought up to date at the next
// idle moment and a scroll moves what the row should show.
void paint_ansi(uint16_t row) {
    const uint16_t width = static_cast<uint16_t>(settings.right_col + 1);
    uint16_t c = 0;
    bool continued = false;
    bool marker = false;
    term::RowPainter painter(row, render.full_redraw || is_stale(row));
    if (painter.wants_shift()) shift_shown(painter, row, width);
    for (uint16_t i = 0; edit_cells[i].ch != 0xFF; ++i) {
        painter.poll();
        if (c >= width) // a row other than the editing line is cut at the edge
            break;
        const Cell& cell = edit_cells[i];
        const Shown s = shown_cell(i, painter.row(), c);
        // The marker is sent only when the terminal does not show it.
        painter.cell(c, s.glyph, s.attr, !s.marker && (cell.attr & 0x80));
        if (s.marker) {
            marker = true;
            render.page_marker_attr = cell.attr;
        }
        ++c;
        if (c >= width && row == settings.win_bottom && !continued &&
            edit_cells[i + 1].ch != 0xFF) {
            painter.continue_on(static_cast<uint16_t>(settings.win_bottom + 2));
            c = 0;
            continued = true;
        }
    }
    const uint16_t out_row = painter.row();
    painter.blank_tail(c, width);
    settings.cur_attr = term::attr_of(0);
    render.full_redraw = 0;
    const bool quiet = painter.quiet();
    if (quiet) {
        mark_stale(row);
        if (continued) mark_stale(out_row);
    } else {
        clear_stale(row);
        if (continued) clear_stale(out_row);
    }
    if (row == settings.win_bottom) render.page_marker_shown = marker;
    follow_ruler(row, continued);
}

// Every cell is written, now or (later) for the next repaint of the window.
// The continuation of the editing line lies outside the rows that
// redraw_text repaints, so it is always written now.
void paint_all(uint16_t row, bool later) {
    const uint16_t width = static_cast<uint16_t>(settings.right_col + 1);
    auto put = [&later](uint8_t g) {
        if (later)
            term::stage_char(g);
        else
            term::put_char(g);
    };
    auto move_to = [&later](uint16_t col, uint16_t r) {
        if (later)
            term::stage_at(col, r);
        else
            term::goto_cell(col, r);
    };
    move_to(0, row);
    term::wait_retrace();
    uint16_t c = 0;
    bool continued = false;
    bool marker = false;
    for (uint16_t i = 0; edit_cells[i].ch != 0xFF; ++i) {
        if (c >= width) // a row other than the editing line is cut at the edge
            break;
        Cell& cell = edit_cells[i];
        if (cell.ch == text::ch_format) hide_stamp(i);
        settings.cur_attr = cell_class(cell);
        uint8_t g = term::glyph_of(cell.ch);
        if (page_start_here(g, row, continued ? 1 : c)) {
            settings.cur_attr = term::attr_of(10);
            g = term::arrow_glyph(0x1A);
            marker = true;
            render.page_marker_attr = cell.attr;
        }
        put(g);
        ++c;
        if (c >= width && row == settings.win_bottom && !continued &&
            edit_cells[i + 1].ch != 0xFF) {
            later = false;
            move_to(0, static_cast<uint16_t>(settings.win_bottom + 2));
            c = 0;
            continued = true;
        }
    }
    settings.cur_attr = term::attr_of(0);
    term::wait_retrace();
    for (; c < width; ++c)
        put(' ');
    if (row == settings.win_bottom) render.page_marker_shown = marker;
    follow_ruler(row, continued);
}

// Lays out the editing line, paints it and moves the window down until the
// cursor is on it; at the end of the text the cursor takes the end byte
// that cur found there.
void settle_editing_line(text::Cursor& cur) {
    layout_line(lay_row, settings.win_bottom, 0, cur);
    paint_line(settings.win_bottom, 0);
    while (cursor_col == col_none)
        if (!up_window(cur)) {
            text::marks[text::edit_pos] = cur.pos;
            break;
        }
}

} // namespace

void paint_line(uint16_t row, uint16_t later) {
    settle_window(); // rows a moving window kept go first
    if (term::repaint_interruptible() && !later)
        paint_ansi(row);
    else
        paint_all(row, later != 0);
}

void after_edit() {
    using text::marks;
    marks[text::edit_pos] = editor::work.pos;
    const uint16_t all_blank = static_cast<uint16_t>(settings.win_bottom - settings.win_top);
    if (win.blank_rows < all_blank && (first_break == 0 || status.text_col <= first_break)) {
        layout_line(lay_row, settings.win_penult, 0);
        if (marks[text::next_line] != marks[text::line_pos]) {
            // The line above took text from the editing line.
            paint_line(settings.win_penult, 0);
            marks[text::line_pos] = editor::work.pos = marks[text::next_line];
            if (cursor_col != col_none) {
                dn_window();
                // In extended display the rows below follow the new editing
                // line now, not when an idle repaint happens to lay them out.
                paint_rest();
                return;
            }
        }
    }
    layout_line(lay_row, settings.win_bottom, 0);
    paint_line(settings.win_bottom, 0);
    while (cursor_col == col_none)
        if (!up_window()) {
            marks[text::edit_pos] = editor::work.pos;
            break;
        }
    paint_rest();
}

void paint_rest(text::Cursor& cur) {
    if (!render.ext_mode) return;
    const Ruler top = rulers.top_ruler;
    if (cursor_col != col_none) {
        rulers.top_ruler.left = rulers.cur_ruler.left;
        rulers.top_ruler.right = rulers.cur_ruler.right;
        for (std::size_t i = 0; i < sizeof rulers.top_ruler.tabs; ++i)
            rulers.top_ruler.tabs[i] = rulers.cur_ruler.tabs[i];
        // The rows below are walked with a cursor of their own.
        text::Cursor row_cur;
        for (uint16_t r = 1; r <= 3; ++r) {
            row_cur.pos = text::marks[text::next_line];
            if (text::get_char(row_cur) == text::ch_end) {
                rulers.top_ruler = top;
                normal_rows();
                return;
            }
            layout_line(lay_work, settings.win_top, 0, row_cur);
            paint_line(static_cast<uint16_t>(settings.text_bottom + r), 0);
        }
    }
    rulers.top_ruler = top;
    settle_editing_line(cur);
}

void normal_rows() {
    const uint16_t kept = render.ext_mode;
    render.ext_mode = 0;
    settings.cur_attr = term::attr_of(0);
    const uint16_t width = static_cast<uint16_t>(settings.right_col + 1);
    for (uint16_t r = settings.text_bottom; r <= settings.text_bottom + 3; ++r)
        term::blank_cells(settings.left_col, r, width);
    draw_ruler();
    render.ruler_hidden = 0;
    render.page_marker_shown = 0;
    render.stale_rows = 0; // the rows below the window were all written again
    show_column(cursor_col);
    show_attr_bar(1);
    settle_editing_line(editor::work);
    render.ext_mode = kept;
}

void finish_stale_rows() {
    if (!render.stale_rows) return;
    render.stale_rows = 0;
    render.full_redraw = 1;
    settle_editing_line(editor::work);
    paint_rest();
}

void finish_paints() {
    settle_window();
    if (!term::repaint_interruptible() || !render.editing || render.loop_waiting ||
        term::shadow_state.frozen)
        return;
    if (!term::shadow_repaint.pending && !render.stale_rows) return;
    using text::marks;
    const uint16_t offset = settings.vid_offset;
    const uint8_t attr = settings.cur_attr;
    // The repaint walks with its own cursor.
    text::Cursor cur;
    const text::Pos next = marks[text::next_line], lay = marks[text::lay_pos];
    const uint16_t col = cursor_col, brk = first_break;
    if (term::shadow_repaint.pending) {
        term::redraw_text();
        // The window moved: the counters moved with it, as after the idle
        // redraw.
        show_page_line();
        if (!term::shadow_repaint.pending && !term::key_state.pending_key) {
            render.full_redraw = 1;
            layout_line(lay_row, settings.win_bottom, 0, cur);
            paint_line(settings.win_bottom, 0);
        }
    }
    if (!term::key_state.pending_key && render.stale_rows) {
        render.stale_rows = 0;
        render.full_redraw = 1;
        layout_line(lay_row, settings.win_bottom, 0, cur);
        paint_line(settings.win_bottom, 0);
        paint_rest(cur); // the rows below, with the editing line's ruler
    }
    marks[text::next_line] = next;
    marks[text::lay_pos] = lay;
    cursor_col = col;
    first_break = brk;
    settings.cur_attr = attr;
    settings.vid_offset = offset;
    term::sync_cursor();
}

void ext_suspend() {
    if (render.ext_mode) {
        render.ext_saved = render.ext_mode;
        render.ext_mode = 0;
        normal_rows();
    } else {
        render.ext_saved = 0;
    }
}

void ext_resume() {
    if (render.ext_saved) {
        render.ext_mode = 1;
        paint_rest();
        // A typing attribute ends the mode through its prompt, at once.
        if (typing.type_attr) show_attr_bar(1);
    }
}

} // namespace editor
