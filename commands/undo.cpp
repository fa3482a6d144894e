// Undo and redo. The window is first moved to lines before what the step
// changes, so its line marks stay where they are; then the store applies the
// step and the window walks down to the cursor, as after any edit.
#include "commands/undo.h"

#include "commands/search.h"
#include "editor/editor.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/window.h"
#include "term/output.h"
#include "text/history.h"
#include "text/store.h"
#include "ui/message.h"

namespace commands {

namespace {

using text::marks;

uint16_t nothing(const char* message) {
    ui::prompt(message);
    term::beep();
    return 0;
}

} // namespace

void window_before(uint32_t from) {
    // A page at a time while the whole window lies after from, then a line.
    while (text::doc_offset(marks[text::top_line]) > from &&
           marks[text::line_pos] != marks[text::doc_start]) {
        const text::Pos was = marks[text::line_pos];
        editor::page_back();
        if (marks[text::line_pos] == was) break;
    }
    while (text::doc_offset(marks[text::line_pos]) >= from)
        if (!editor::dn_window()) break;
}

void window_to_cursor() {
    editor::work.pos = marks[text::edit_pos];
    editor::first_break = 0;
    // The walk down to the cursor may be long: rows it passes are painted
    // only when they stay in the window.
    editor::defer_rows();
    editor::after_edit();
    editor::paint_deferred_rows();
    editor::render.full_redraw = 1;
}

namespace {

// The window moves before the step's range, the store applies it and the
// window follows the cursor to where the step puts it.
uint16_t apply(bool undo) {
    const uint32_t from = undo ? text::history_undo_from() : text::history_redo_from();
    if (from == UINT32_MAX) {
        if (!undo) return nothing("REDO: Nothing to redo!");
        return nothing(text::history_dropped()
                           ? "UNDO: Nothing more to undo -- older changes were let go!"
                           : "UNDO: Nothing more to undo!");
    }
    window_before(from);
    text::Pos cursor = 0;
    if (!(undo ? text::history_undo(cursor) : text::history_redo(cursor)))
        return nothing("UNDO: The change does not fit back in! Older changes are let go.");
    marks[text::edit_pos] = cursor;
    window_to_cursor();
    ui::prompt(undo ? "UNDO: Change undone." : "REDO: Change done again.");
    return 1;
}

} // namespace

uint16_t undo_cmd() {
    return apply(true);
}

uint16_t redo_cmd() {
    return apply(false);
}

void act_undo(uint8_t) {
    undo_cmd();
}
void act_redo(uint8_t) {
    redo_cmd();
}
void act_replace_all(uint8_t key) {
    editor::ext_suspend();
    replace_all_cmd(1, key);
    editor::ext_resume();
}
void act_replace_all_back(uint8_t key) {
    editor::ext_suspend();
    replace_all_cmd(0, key);
    editor::ext_resume();
}
void act_search_case(uint8_t) {
    toggle_search_case();
}

} // namespace commands
