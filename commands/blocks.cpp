// Text blocks through the auxiliary document. The block runs from the cell at
// block_pos up to and including the cell under the cursor when the end is
// marked; block_end is the cell after it while it is written and cut.
#include "commands/blocks.h"

#include "commands/search.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "editor/editor.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/window.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/message.h"

namespace commands {

uint8_t block_marked = 0;

namespace {

using core::settings;
using text::marks;
using text::Pos;

// 1 when the cell at to is from's or one after it, before the end byte.
bool reaches(Pos from, Pos to) {
    text::Cursor cur{from};
    for (;;) {
        if (same_cell(cur.pos, to)) return true;
        if (text::get_char(cur) == text::ch_end) return false;
        text::next_char(cur);
    }
}

void settle_editing_line() {
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    editor::paint_line(settings.win_bottom, 0);
}

// Cuts the block out from first to block_end. The window first moves up until
// the block's first cell is on the editing line. A line end left behind
// directly after another goes too, so a cut paragraph leaves no empty line.
void cut_block(Pos first) {
    marks[text::edit_pos] = first;
    settle_editing_line();
    while (editor::cursor_col == editor::col_none)
        if (!editor::dn_window()) break;
    editor::work.pos = marks[text::edit_pos];
    while (!same_cell(editor::work.pos, marks[text::block_end]) &&
           text::get_char(editor::work) != text::ch_end)
        text::delete_cell(editor::work);
    if (text::get_char(editor::work) == text::ch_lf) editor::pass_line_end();
    marks[text::edit_pos] = editor::work.pos;
    editor::first_break = 0;
    editor::after_edit();
}

} // namespace

uint16_t block_cmd(uint16_t move) {
    if (!block_marked) {
        ui::prompt("TEXT-BLOCK Beginning Marked: Mark End.");
        term::start_tone();
        marks[text::block_pos] = marks[text::edit_pos];
        block_marked = 1;
        return 1;
    }
    block_marked = 0;
    Pos first = marks[text::block_pos];
    Pos last = marks[text::edit_pos];
    if (!reaches(first, last)) {
        const Pos t = first;
        first = last;
        last = t;
    }
    text::Cursor end{last};
    if (text::get_char(end) != text::ch_end) text::next_char(end);
    marks[text::block_end] = end.pos;

    term::attention_tone();
    ui::prompt(move ? "MOVING Text-Block." : "COPYING Text-Block.");
    if (!docs::write_doc(settings.cut_name, first, marks[text::block_end])) {
        term::beep();
        ui::prompt(move ? "ERROR Writing Auxiliary Document! Block NOT moved."
                        : "ERROR Writing Auxiliary Document! Block NOT copied.");
        return 1;
    }
    if (move) cut_block(first);
    settle_editing_line();
    ui::prompt("TEXT-BLOCK Function Complete.");
    term::completion_tone();
    return 1;
}

uint16_t cancel_block() {
    if (!block_marked) {
        term::beep();
        return 0;
    }
    ui::prompt("Text Block Function Cancelled.");
    term::attention_tone();
    block_marked = 0;
    return 1;
}

void block_reset() {
    block_marked = 0;
}

} // namespace commands
