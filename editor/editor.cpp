// The typing burst, the deletion keys with the undelete buffer and the walk
// to the document end: the editing operations of the editor loop.
#include "editor/editor.h"

#include "core/settings.h"
#include "editor/layout.h"
#include "editor/motion.h"
#include "editor/render.h"
#include "editor/status.h"
#include "editor/window.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/store_messages.h"

namespace editor {

namespace k = term::keys;
using core::settings;
using text::marks;
using text::Pos;

uint8_t undel_buf[undel_max * 2 + 2] = {0xFF};

namespace {

// A cell was put in front of edit_pos: a mark that designated the cursor's
// cell at the document or line start now designates the new cell.
void take_in_new_cell() {
    const Pos cursor = marks[text::edit_pos];
    constexpr uint8_t starts[] = {text::doc_start, text::line_pos};
    for (uint8_t m : starts) {
        if (marks[m] != cursor) continue;
        editor::work.pos = marks[m];
        text::prev_char(editor::work);
        marks[m] = editor::work.pos;
    }
    editor::work.pos = cursor;
}

} // namespace

namespace {

// The keys of a typing burst go in; true when the store refused one. Once
// the store is full every key after is refused too: the text stays as it
// is, so nothing is laid out or painted again.
bool burst(uint8_t attr, uint8_t ch) {
    bool refused = false;
    for (;;) {
        editor::work.pos = marks[text::edit_pos];
        const text::Insert r = text::insert_cell(editor::work, attr_byte(attr), ch);
        if (r)
            take_in_new_cell();
        else if (r.status == text::Insert::full && !r.map_fault)
            refused = true;
        else
            ui::report(r);
        editor::work.pos = marks[text::edit_pos];
        // A look-ahead: another key stays parked for the loop, with its flags.
        if (!term::key_ready()) return refused;
        const uint8_t k = term::key_state.pending_key;
        if (!is_text_key(k) || term::key_state.pending_alt || term::key_state.pending_ctrl)
            return refused;
        // A key typed ahead goes in as it would go in typed alone: with the
        // typing attributes (also after F9's plain marker), and in type-over
        // mode only where that mode inserts as well.
        if (!settings.insert_mode) {
            text::get_char(editor::work);
            if (!is_hard_end(editor::work.ch)) return refused;
            editor::work.pos = marks[text::edit_pos];
        }
        // The lines are laid out after each character, as they are when keys
        // come one at a time, so a paragraph wraps the same way however fast
        // it is typed (a paint meanwhile goes to the shadow: a key waits).
        if (!refused) {
            after_edit();
            status.text_col = cursor_col; // as the loop's show_column leaves it between keys
        }
        ch = static_cast<uint8_t>(term::get_key());
        attr = typing.type_attr;
    }
}

} // namespace

void insert_burst(uint8_t attr, uint8_t ch) {
    // The message of a full store comes once, when the burst ends.
    if (burst(attr, ch)) ui::report(text::Insert{text::Insert::full, false});
}

void insert_text(uint8_t attr, const uint8_t* s, uint16_t n) {
    if (!n) return;
    for (uint16_t i = 0; i + 1 < n; ++i) {
        editor::work.pos = marks[text::edit_pos];
        if (ui::report(text::insert_cell(editor::work, attr_byte(attr), s[i]))) take_in_new_cell();
    }
    insert_burst(attr, s[n - 1]);
}

void del_right(uint16_t kind) {
    editor::work.pos = marks[text::edit_pos];
    if (text::get_char(editor::work) == text::ch_end) {
        term::beep();
        return;
    }
    undel_buf[0] = undel_end;
    ensure_break(marks[text::next_line]);
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    uint8_t prev = editor::work.ch;
    uint16_t n = 0;
    // A deletion stops when the buffer is full, so everything deleted can
    // come back; the next key press takes the rest.
    while (n < undel_max) {
        undel_buf[n * 2] = editor::work.attr;
        undel_buf[n * 2 + 1] = editor::work.ch;
        ++n;
        undel_buf[n * 2] = undel_end;
        text::delete_cell(editor::work);
        const uint8_t c = text::get_char(editor::work);
        if (kind == 2) {
            if (c == text::ch_end) break;
            if (c != text::ch_lf) continue;
        }
        if (kind != 1) {
            if (c == text::ch_lf) text::delete_cell(editor::work);
            break;
        }
        if (is_hard_end(c)) break;
        if (!is_blank(c) && is_blank(prev)) break;
        prev = c;
    }
    // A word that was all its line leaves its line end directly after the one
    // before: that one goes too, or the empty line would stay.
    if (text::get_char(editor::work) == text::ch_lf) pass_line_end();
    marks[text::edit_pos] = editor::work.pos;
}

void pass_line_end() {
    const Pos here = editor::work.pos;
    text::prev_char(editor::work);
    const bool after_line_end = editor::work.pos == here || editor::work.ch == text::ch_lf;
    editor::work.pos = here;
    text::get_char(editor::work);
    if (after_line_end)
        text::delete_cell(editor::work);
    else
        text::next_char(editor::work);
}

void del_left() {
    for (;;) {
        const Pos cursor = marks[text::edit_pos];
        // With nothing to delete work.pos stays on the cursor: the layout
        // after the key takes the cursor from it.
        editor::work.pos = cursor;
        if (cursor == marks[text::doc_start]) {
            term::beep();
            return;
        }
        text::prev_char(editor::work);
        if (editor::work.pos == cursor) { // only free bytes before the cursor
            term::beep();
            return;
        }
        const bool line_end = editor::work.ch == text::ch_lf;
        text::delete_cell(editor::work);
        text::get_char(editor::work);
        marks[text::edit_pos] = editor::work.pos;
        if (!line_end) return;
        first_break = 0;
    }
}

void undelete() {
    for (uint16_t i = 0; i < undel_max && undel_buf[i * 2] != undel_end; ++i) {
        editor::work.pos = marks[text::edit_pos];
        if (!ui::report(text::insert_cell(editor::work,
                                          static_cast<uint8_t>(undel_buf[i * 2] & ~text::attr_flag),
                                          undel_buf[i * 2 + 1])))
            break;
        take_in_new_cell();
    }
    editor::work.pos = marks[text::edit_pos];
}

void walk_to_end() {
    ui::prompt("Searching for the End of Document...");
    ext_suspend();
    defer_rows();
    for (;;) {
        // A look-ahead that never presents: Escape stops the walk; any other
        // key stays parked and is handled when the walk has ended.
        if (term::key_ready() && term::key_state.pending_key == k::esc) {
            term::get_key();
            break;
        }
        if (!up_window()) {
            marks[text::edit_pos] = editor::work.pos;
            break;
        }
        // A window that cannot move on (a full store leaves no room for the
        // line end a layout must insert) ends the walk instead of spinning:
        // the new editing line is the one just left, which pen_line, a mark,
        // designates however the bytes have moved since (a ruler line that
        // took its stash may have split its block, so that the next line now
        // starts at the address the old one had).
        if (marks[text::line_pos] == marks[text::pen_line]) {
            marks[text::edit_pos] = marks[text::line_pos];
            break;
        }
    }
    paint_deferred_rows();
    line_end();
    ui::clear_msg();
    ext_resume();
}

} // namespace editor
