// Cursor movement by characters, words, line ends and lines. After lf_move
// and rt_move the cursor (edit_pos) is on the editing line, never on a soft
// line end; moving right gives the typing attributes to the characters left
// behind, moving left takes them off again (ruler lines keep their stash).
#include "editor/motion.h"

#include "core/settings.h"
#include "core/trace.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/status.h"
#include "editor/window.h"
#include "term/output.h"
#include "ui/store_messages.h"

namespace editor {

using core::settings;
using text::marks;
using text::Pos;

namespace {

constexpr uint16_t idle_after_move = 1000;

// The character before the cell at `at`; a line end at the start of the
// store. It steps back with a cursor of its own.
uint8_t char_before(const text::Cursor& at) {
    text::Cursor back = at;
    text::prev_char(back);
    return back.pos == at.pos ? text::ch_lf : back.ch;
}

void settle_after_move(bool forward) {
    layout_line(lay_row, settings.win_bottom, 0);
    paint_line(settings.win_bottom, 0);
    while (cursor_col == col_none) {
        if (forward) {
            if (!up_window()) {
                marks[text::edit_pos] = editor::work.pos;
                break;
            }
        } else if (!dn_window()) {
            break;
        }
    }
    paint_rest();
}

} // namespace

void lf_move(uint16_t kind) {
    core::trace("lf_move()");
    editor::work.pos = marks[text::edit_pos];
    if (editor::work.pos == marks[text::doc_start]) {
        term::beep();
        return;
    }
    typing.idle_count = idle_after_move;
    uint8_t prev = ' ';
    text::prev_char(editor::work);
    Pos reference = marks[text::line_pos];
    if (editor::work.ch == text::ch_lf) {
        text::prev_char(editor::work);
        reference = marks[text::pen_line];
    }
    const bool keep_attrs = is_ruler_line(reference);
    for (;;) {
        text::get_char(editor::work);
        if (editor::work.attr && !keep_attrs) {
            typing.idle_count = 1;
            const uint8_t taken = static_cast<uint8_t>(editor::work.attr & ~typing.type_attr);
            if (taken != editor::work.attr) {
                render.full_redraw = 1;
                // A character left with no attribute bits keeps no attribute
                // byte: attribute 0 takes the byte out of the text.
                editor::work.attr = (taken & ~text::attr_flag) ? taken : uint8_t(0);
                ui::report(text::put_cell(editor::work));
            }
        }
        const uint8_t c = editor::work.ch;
        if (kind == 0) break;
        if (kind == 2) {
            render.full_redraw = 1;
            if (c == text::ch_lf) break;
            const Pos here = editor::work.pos;
            text::prev_char(editor::work);
            if (editor::work.pos == here) break;
            continue;
        }
        if (c == text::ch_cr) break;
        if (!is_blank(c) && char_before(editor::work) == text::ch_lf)
            break; // the word begins the line
        if (is_blank(c) && !is_blank(prev)) {
            text::next_char(editor::work);
            break; // on the first character of the word just passed
        }
        prev = c;
        const Pos here = editor::work.pos;
        text::prev_char(editor::work);
        if (editor::work.pos == here) break;
    }
    if (text::get_char(editor::work) == text::ch_lf) text::next_char(editor::work);
    marks[text::edit_pos] = editor::work.pos;
    settle_after_move(false);
}

void rt_move(uint16_t kind) {
    core::trace("rt_move()");
    editor::work.pos = marks[text::edit_pos];
    if (text::get_char(editor::work) == text::ch_end) {
        term::beep();
        return;
    }
    typing.idle_count = idle_after_move;
    uint8_t prev = 'x';
    ensure_break(marks[text::next_line]);
    const bool keep_attrs = is_ruler_line(marks[text::line_pos]);
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    for (;;) {
        if (typing.type_attr && !keep_attrs) {
            typing.idle_count = 1;
            const uint8_t given = static_cast<uint8_t>(editor::work.attr | 0x80 | typing.type_attr);
            if (given != editor::work.attr) {
                render.full_redraw = 1;
                editor::work.attr = given;
                ui::report(text::put_cell(editor::work));
            }
        }
        const uint8_t c = text::next_char(editor::work);
        if (kind == 2) {
            render.full_redraw = 1;
            // The end of the line is its last character, as for line_end: the
            // hard return, or the character before a soft line end.
            if (c == text::ch_lf) text::prev_char(editor::work);
            if (c == text::ch_end || c == text::ch_lf || c == text::ch_cr) break;
            continue;
        }
        if (kind == 0) break;
        if (c == text::ch_cr || c == text::ch_end || c == text::ch_lf) break;
        if (is_blank(c)) {
            prev = c;
            continue;
        }
        if (is_blank(prev) || is_hard_end(prev)) break; // on the first character of the next word
        prev = c;
    }
    if (text::get_char(editor::work) == text::ch_lf) text::next_char(editor::work);
    marks[text::edit_pos] = editor::work.pos;
    settle_after_move(true);
}

namespace {

// Up or Down: the window moves one line and the cursor aims at want_col,
// or goes to the end of a line too short for it.
void line_move(bool down) {
    render.full_redraw = 1;
    if (!(down ? up_window() : dn_window())) {
        term::beep();
        return;
    }
    typing.idle_count = idle_after_move;
    show_column(status.text_col);
    if (typing.want_col == 0) typing.want_col = status.text_col;
    if (static_cast<int>(cell_count) - 1 < static_cast<int>(typing.want_col)) {
        line_end();
    } else {
        layout_line(lay_column, settings.win_bottom, typing.want_col);
        show_column(typing.want_col);
    }
}

} // namespace

void line_up() {
    line_move(false);
}
void line_down() {
    line_move(true);
}

void line_end() {
    editor::work.pos = marks[text::next_line];
    text::prev_char(editor::work);
    if (editor::work.ch == text::ch_lf) text::prev_char(editor::work);
    marks[text::edit_pos] = editor::work.pos;
    const uint16_t last = cell_count ? static_cast<uint16_t>(cell_count - 1) : 0;
    show_column(last);
    layout_line(lay_column, settings.win_bottom, last);
    show_column(cursor_col);
}

} // namespace editor
