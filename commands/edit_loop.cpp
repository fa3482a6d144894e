// The editor loop and its binding table. While an edit runs the cursor
// (edit_pos) is on the editing line and never on a soft line end; the loop
// re-reads the cell under it before every key.
#include "commands/edit_loop.h"

#include <cstdio>

#include "commands/attrs.h"
#include "commands/aux_docs.h"
#include "commands/blocks.h"
#include "commands/help.h"
#include "commands/mouse.h"
#include "commands/search.h"
#include "commands/undo.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/rescue.h"
#include "docs/save.h"
#include "editor/attr_bar.h"
#include "editor/compaction.h"
#include "editor/editor.h"
#include "editor/layout.h"
#include "editor/motion.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/status.h"
#include "editor/window.h"
#include "term/cp437.h"
#include "term/kbd_device.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/speaker.h"
#include "term/video.h"
#include "text/history.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/store_messages.h"

namespace commands {

namespace k = term::keys;
using core::settings;
using text::marks;
using text::Pos;
// The editor's operations and state that the loop drives.
using editor::after_edit;
using editor::attr_byte;
using editor::col_none;
using editor::cursor_col;
using editor::del_left;
using editor::del_right;
using editor::draw_ruler;
using editor::draw_status;
using editor::ext_resume;
using editor::ext_suspend;
using editor::fill_percent;
using editor::finish_stale_rows;
using editor::insert_burst;
using editor::is_hard_end;
using editor::is_text_key;
using editor::lay_row;
using editor::layout_line;
using editor::lf_move;
using editor::line_down;
using editor::line_end;
using editor::line_up;
using editor::normal_rows;
using editor::page_back;
using editor::page_fwd;
using editor::paint_line;
using editor::paint_rest;
using editor::render;
using editor::reset_rulers;
using editor::rt_move;
using editor::rulers;
using editor::show_attr_bar;
using editor::show_col_and_char;
using editor::show_column;
using editor::show_fill;
using editor::show_page_line;
using editor::status;
using editor::toggle_insert;
using editor::typing;
using editor::undel_buf;
using editor::undel_end;
using editor::undelete;
using editor::up_window;
using editor::walk_to_end;
using editor::win;

namespace {

// The setting that makes xterm send Alt keys as ESC and the key, which tmux
// and GNU screen pass on as Alt keys.
constexpr char alt_fix[] = "XTerm*metaSendsEscape: true";

constexpr uint16_t idle_console = 10000;
constexpr uint16_t idle_ansi = 500;

// State of the running edit: leave, 1 once a command ends the edit, which
// then returns result (1: run the editor again); relayout, 1 when the editing
// line is to be laid out again before the next key; status_dirty, 1 when
// ANSI mode's idle pass is to bring the status row up to date;
// ansi_attr_shown, the cursor_attr that pass last showed (FFh: none);
// comp_passes, the compaction passes that ran to their end since the last
// key. After two the store is compact and its emptied blocks released: a
// further pass, like the attribute prompt drawn again, would change nothing,
// so it is not due. Written by commands/edit_loop.cpp only; run_editor sets
// it up at the start of each edit.
struct EditRun {
    uint8_t leave = 0;
    uint16_t result = 0;
    uint8_t relayout = 0;
    uint8_t status_dirty = 0;
    uint8_t ansi_attr_shown = 0xFF;
    uint8_t comp_passes = 0;
};
EditRun edit_run;

// Inside tmux or GNU screen, the first Latin-1 letter that may have been an
// Alt key (Alt-H as "\u00e8") is named with the setting that makes xterm
// send Alt keys as keys; the letter itself never acts as a command.
void show_alt_hint() {
    char32_t refused = 0;
    uint8_t letter = 0;
    if (term::kbd_alt_hint(refused, letter) == term::mux_none) return;
    const int glyph = term::cp437_from_unicode(refused);
    const int shown = letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
    char text[80];
    if (glyph >= 0x80)
        std::snprintf(text, sizeof text, "Character not available: %c  Alt-%c? %s", char(glyph),
                      shown, alt_fix);
    else
        std::snprintf(text, sizeof text, "Alt-%c? %s", shown, alt_fix);
    ui::prompt(text);
}

// The next key, the parked one first; 0 when none waits.
uint8_t next_key() {
    render.loop_waiting = 1;
    const uint8_t k = static_cast<uint8_t>(term::get_key());
    render.loop_waiting = 0;
    if (!k) show_alt_hint();
    return k;
}

// The shadow keeps characters only, so a window redrawn from it shows the
// editing line without its attributes: that line is painted again over it,
// every cell (the page-start marker lost its class too).
void repaint_editing_line() {
    render.full_redraw = 1;
    layout_line(lay_row, settings.win_bottom, 0);
    paint_line(settings.win_bottom, 0);
}

// ---- Actions of the binding table: each takes the key that chose it. ----

void act_line_up(uint8_t) {
    line_up();
}
void act_line_down(uint8_t) {
    line_down();
}
void act_mouse_click(uint8_t) {
    mouse_click();
}
void act_mouse_wheel(uint8_t key) {
    mouse_wheel(key == k::mouse_wheel_up);
}
void act_char_left(uint8_t) {
    lf_move(0);
}
void act_char_right(uint8_t) {
    rt_move(0);
}
void act_word_left(uint8_t) {
    lf_move(1);
}
void act_word_right(uint8_t) {
    rt_move(1);
}
void act_line_start(uint8_t) {
    lf_move(2);
}
void act_line_finish(uint8_t) {
    rt_move(2);
}

void page_move(uint16_t (*move)()) {
    if (win.page_mode) {
        move();
        cursor_col = rulers.cur_ruler.left;
        show_column(cursor_col);
    }
    paint_rest();
}
void act_page_up(uint8_t) {
    page_move(page_back);
}
void act_page_down(uint8_t) {
    page_move(page_fwd);
}
void act_doc_end(uint8_t) {
    walk_to_end();
}
void act_reenter(uint8_t) {
    edit_run.result = 1;
    edit_run.leave = 1;
    term::clear_shadow();
}

void act_del_char(uint8_t) {
    del_right(0);
    after_edit();
}
void act_del_word(uint8_t) {
    del_right(1);
    after_edit();
}
void act_del_rest(uint8_t) {
    del_right(2);
    after_edit();
}
void act_del_line(uint8_t) {
    if (marks[text::edit_pos] != marks[text::line_pos]) lf_move(2);
    del_right(2);
    after_edit();
}
void act_backspace(uint8_t) {
    del_left();
    after_edit();
}
void act_undelete(uint8_t) {
    undelete();
    after_edit();
}
void act_format_marker(uint8_t) {
    insert_burst(0, text::ch_format);
    after_edit();
}
void act_insert_mode(uint8_t) {
    toggle_insert();
}

void act_page_mode(uint8_t) {
    if (win.page_mode) {
        win.page_mode = 0;
        settings.cur_attr = term::attr_of(0);
        for (uint16_t r = 1; r <= 2; ++r) {
            term::goto_cell(71, static_cast<uint16_t>(settings.top_row + r));
            term::put_plain("         ");
        }
    } else {
        win.page_mode = 1;
        show_page_line();
    }
    // The page-start marker of the editing line follows the mode at once.
    repaint_editing_line();
    ui::prompt("Page mode toggled!");
}

void act_ext_mode(uint8_t) {
    if (render.ext_mode) {
        render.ext_mode = 0;
        normal_rows();
    } else {
        render.ext_mode = 1;
        paint_rest();
        // With a typing attribute on, the attribute prompt ends the mode
        // again: at once, not at whichever idle moment comes first.
        if (typing.type_attr) show_attr_bar(1);
    }
}

void act_search_back(uint8_t key) {
    ext_suspend();
    search_back(0, key);
    ext_resume();
}
void act_search_fwd(uint8_t key) {
    ext_suspend();
    search_fwd(0, key);
    ext_resume();
}
void act_search_back_again(uint8_t key) {
    search_back(1, key);
}
void act_search_fwd_again(uint8_t key) {
    search_fwd(1, key);
}
void act_copy(uint8_t) {
    block_cmd(0);
}
void act_move(uint8_t) {
    block_cmd(1);
}
void act_insert_aux(uint8_t) {
    insert_aux();
}
void act_change_names(uint8_t) {
    change_names();
}
void act_show_aux(uint8_t) {
    show_aux_name();
}
void act_read_input(uint8_t) {
    read_input_doc();
}

// Escape cancels a marked block beginning; otherwise it ends the edit like End.
void act_escape(uint8_t) {
    if (cancel_block()) return;
    edit_run.result = 0;
    if (docs::save_doc(1) == 1) edit_run.leave = 1;
}
void act_end_edit(uint8_t) {
    edit_run.result = 0;
    if (docs::save_doc(1) == 1) edit_run.leave = 1;
}
void act_save_end(uint8_t) {
    edit_run.result = 0;
    edit_run.leave = docs::save_doc(0) == 1 ? 1 : 0;
    ui::clear_msg();
}
void act_save(uint8_t) {
    docs::save_doc(0);
    ui::clear_msg();
}
void act_quit(uint8_t) {
    if (docs::quit_question()) {
        edit_run.result = 0;
        edit_run.leave = 1;
    }
}
void act_help(uint8_t) {
    help(2, 1);
}

template <uint8_t bit> void act_attr(uint8_t) {
    toggle_attr(bit);
    show_attr_bar(1);
}
void act_clear_attrs(uint8_t) {
    clear_attrs();
    show_attr_bar(1);
}

struct Binding {
    uint8_t keys[3];  // key codes, 0 for none
    uint8_t alt_only; // acts only with alt_flag set and ctrl_flag clear
    uint8_t relayout; // the editing line is laid out again afterwards
    uint8_t changes;  // the action may change the text
    // The action may wait for keys (a question, a prompt, a failure that is
    // shown until a key): a paint a key cut short is finished first.
    uint8_t dialogue;
    void (*action)(uint8_t key);
};

// clang-format off
constexpr Binding bindings[] = {
    {{k::up, k::ctrl_x}, 0, 1, 0, 0, act_line_up},
    {{k::down, k::ctrl_z}, 0, 1, 0, 0, act_line_down},
    {{k::mouse_click}, 0, 1, 0, 0, act_mouse_click},
    {{k::mouse_wheel_up, k::mouse_wheel_down}, 0, 1, 0, 0, act_mouse_wheel},
    {{k::left, k::ctrl_s}, 0, 0, 0, 0, act_char_left},
    {{k::right, k::ctrl_d}, 0, 0, 0, 0, act_char_right},
    {{k::ctrl_a, k::f1, k::ctrl_left}, 0, 0, 0, 0, act_word_left},
    {{k::ctrl_f, k::f2, k::ctrl_right}, 0, 0, 0, 0, act_word_right},
    {{k::home, k::f3}, 0, 0, 0, 0, act_line_start},
    {{k::f4}, 0, 0, 0, 0, act_line_finish},
    {{k::pgup}, 0, 0, 0, 0, act_page_up},
    {{k::pgdn}, 0, 0, 0, 0, act_page_down},
    {{k::ctrl_end}, 0, 0, 0, 0, act_doc_end},
    {{k::ctrl_home}, 0, 0, 0, 0, act_reenter},
    {{k::del, k::ctrl_g}, 0, 0, 1, 0, act_del_char},
    {{k::ctrl_t, k::shift_f1}, 0, 0, 1, 0, act_del_word},
    {{k::shift_f3}, 0, 0, 1, 0, act_del_rest},
    {{k::ctrl_y, k::alt_d}, 0, 0, 1, 0, act_del_line},
    {{k::backspace}, 0, 0, 1, 0, act_backspace},
    {{k::f10, k::ctrl_u}, 0, 0, 1, 0, act_undelete},
    {{k::f9, k::ctrl_p}, 0, 0, 1, 0, act_format_marker},
    {{k::ins, k::ctrl_v}, 0, 0, 0, 0, act_insert_mode},
    {{k::shift_f10}, 0, 0, 0, 0, act_page_mode},
    {{k::alt_f9}, 0, 0, 0, 0, act_ext_mode},
    {{k::f7, k::ctrl_enter}, 0, 1, 1, 1, act_search_back},
    {{k::f8, k::ctrl_l}, 0, 1, 1, 1, act_search_fwd},
    {{k::shift_f7}, 0, 1, 1, 1, act_search_back_again},
    {{k::shift_f8}, 0, 1, 1, 1, act_search_fwd_again},
    {{k::alt_c, k::ctrl_c, k::ctrl_f9}, 0, 0, 0, 1, act_copy},
    {{k::alt_m, k::ctrl_f7}, 0, 0, 1, 1, act_move},
    {{k::alt_i, k::ctrl_f10}, 0, 0, 1, 1, act_insert_aux},
    {{k::alt_n, k::ctrl_n, k::ctrl_f8}, 0, 0, 0, 1, act_change_names},
    {{k::alt_s}, 1, 0, 0, 0, act_show_aux},
    {{k::alt_r, k::ctrl_f6}, 0, 0, 1, 1, act_read_input},
    {{k::esc}, 0, 0, 0, 1, act_escape},
    {{k::end, k::ctrl_e, k::alt_f10}, 0, 0, 0, 1, act_end_edit},
    {{k::alt_x}, 1, 0, 0, 1, act_save_end},
    {{k::alt_w}, 1, 0, 0, 1, act_save},
    {{k::alt_q, k::ctrl_q}, 1, 0, 0, 1, act_quit},
    {{k::alt_h, k::ctrl_r}, 0, 0, 0, 1, act_help},
    {{k::alt_1, k::alt_f1, k::ctrl_b}, 1, 0, 0, 0, act_attr<text::attr_bold>},
    {{k::f5}, 0, 0, 0, 0, act_attr<text::attr_bold>},
    {{k::alt_2, k::alt_f2, k::ctrl_underscore}, 1, 0, 0, 0, act_attr<text::attr_undl>},
    {{k::f6}, 0, 0, 0, 0, act_attr<text::attr_undl>},
    {{k::alt_3, k::alt_f3}, 1, 0, 0, 0, act_attr<text::attr_syll>},
    {{k::alt_4, k::alt_f4}, 1, 0, 0, 0, act_attr<text::attr_user[0]>},
    {{k::alt_5, k::alt_f5}, 1, 0, 0, 0, act_attr<text::attr_user[1]>},
    {{k::alt_6, k::alt_f6}, 1, 0, 0, 0, act_attr<text::attr_user[2]>},
    {{k::alt_7, k::alt_f7}, 1, 0, 0, 0, act_attr<text::attr_user[3]>},
    {{k::alt_8, k::alt_f8}, 1, 0, 0, 0, act_clear_attrs},
    {{k::alt_u}, 0, 1, 1, 0, act_undo},
    {{k::alt_y}, 0, 1, 1, 0, act_redo},
    {{k::alt_a}, 0, 1, 1, 1, act_replace_all},
    {{k::alt_b}, 0, 1, 1, 1, act_replace_all_back},
    {{k::alt_k}, 0, 0, 0, 0, act_search_case},
};
// clang-format on

// Ctrl-B, Ctrl-_ and Ctrl-Q stand for their Alt keys: they set alt_flag.
constexpr uint8_t alt_standins[] = {k::ctrl_b, k::ctrl_underscore, k::ctrl_q};

constexpr bool keys_unique() {
    for (const Binding& a : bindings)
        for (uint8_t ka : a.keys) {
            if (!ka) continue;
            if (is_text_key(ka)) return false; // text keys never reach the table
            unsigned seen = 0;
            for (const Binding& b : bindings)
                for (uint8_t kb : b.keys)
                    if (kb == ka) ++seen;
            if (seen != 1) return false;
        }
    return true;
}

void dispatch(uint8_t key) {
    for (const Binding& b : bindings) {
        for (uint8_t k : b.keys) {
            if (k != key || !k) continue;
            for (uint8_t s : alt_standins)
                if (key == s) term::key_state.alt_flag = 1;
            if (b.alt_only && !(term::key_state.alt_flag && !term::key_state.ctrl_flag)) return;
            // Moves give the typing attributes to the characters they pass.
            if (b.changes || typing.type_attr) text::text_changed = 1;
            if (b.dialogue) finish_cut_paints();
            const text::HistoryStep step; // the command's changes are one undo step
            b.action(key);
            if (b.relayout && !term::key_state.readers_end) edit_run.relayout = 1;
            return;
        }
    }
    finish_cut_paints();
    help(2, 1);
}

void text_entry(uint8_t key) {
    text::text_changed = 1;
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    if (!settings.insert_mode && !is_hard_end(editor::work.ch)) {
        if (key == text::ch_cr) {
            rt_move(2);
        } else if (key != text::ch_tab) {
            editor::work.ch = key;
            editor::work.attr = attr_byte(typing.type_attr);
            ui::report(text::put_cell(editor::work));
            text::next_char(editor::work);
            after_edit();
            edit_run.relayout = 0;
        }
        return;
    }
    insert_burst(typing.type_attr, key);
    if (term::key_state.readers_end) return; // the step is void: the text was loaded again
    after_edit();
    edit_run.relayout = 0;
}

// Polls until the next idle moment at which a turn has something to do:
// at once while a redraw or the first gauge (fill_pct 101) waits, at the end
// of idle_count, at the gauge's next tone; never while nothing is due.
uint32_t next_due(bool ansi) {
    if ((ansi && term::shadow_repaint.pending) || render.stale_rows) return 0;
    if (status.fill_pct > 100) return 0;
    uint32_t due = edit_run.comp_passes < 2 ? typing.idle_count : term::no_due;
    if (status.fill_pct > 98 && status.fill_warn < due) due = status.fill_warn;
    return due;
}

// c polls' worth of time off a counter, stopping at 0.
void count_off(uint16_t& counter, uint32_t c) {
    counter = c >= counter ? 0 : static_cast<uint16_t>(counter - c);
}

// One turn while no key waits: gauge, ANSI redraw, and after idle_count
// polls the attribute prompt and a compaction pass. key receives a key that
// arrived meanwhile. The poll waits until the next due moment, and the time
// it waited counts as that many polls.
void rebuild_view();

void idle_turn(uint8_t& key) {
    if (term::follow_rows()) rebuild_view();
    if (edit_run.status_dirty) {
        edit_run.status_dirty = 0;
        show_column(cursor_col);
    }
    // ANSI mode idles its own way: idle passes every 500 polls, not 10,000,
    // the window repainted from the shadow, the attribute bar only on change.
    const bool ansi = settings.ansi_mode != 0;
    term::idle_due(next_due(ansi));
    key = next_key();
    const uint32_t credit = term::idle_credit();
    const uint16_t pct = fill_percent();
    if (pct != status.fill_pct) {
        status.fill_pct = pct;
        show_fill();
        edit_run.status_dirty = 1;
    }
    if (status.fill_pct > 98) {
        if (status.fill_warn == 0) {
            status.fill_warn = 1000;
            term::attention_tone();
        } else {
            count_off(status.fill_warn, credit);
        }
    }
    if (ansi && term::shadow_repaint.pending) {
        term::shadow_repaint.pending = 0;
        term::redraw_text();
        show_page_line();
        edit_run.status_dirty = 1;
        if (!term::key_state.pending_key) repaint_editing_line();
        if (term::key_state.pending_key) {
            show_col_and_char();
            show_column(cursor_col);
            if (!key) key = next_key();
            return;
        }
    }
    if (ansi && !key) finish_stale_rows();
    if (typing.idle_count) {
        count_off(typing.idle_count, credit);
        if (!(ansi && term::shadow_repaint.pending)) return;
    }
    typing.idle_count = ansi ? idle_ansi : idle_console;
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    typing.cursor_attr = editor::work.attr;
    if (ansi && term::shadow_repaint.pending) {
        term::shadow_repaint.pending = 0;
        term::redraw_text();
        if (!term::key_state.pending_key) {
            repaint_editing_line();
            show_column(cursor_col);
            show_col_and_char();
            show_page_line();
            edit_run.status_dirty = 1;
        }
    }
    if (!ansi) {
        edit_run.status_dirty = 1;
        show_attr_bar(1);
    } else if (typing.cursor_attr != edit_run.ansi_attr_shown) {
        edit_run.status_dirty = 1;
        show_attr_bar(1);
        edit_run.ansi_attr_shown = typing.cursor_attr;
    }
    if (editor::comp_pass() && edit_run.comp_passes < 2) ++edit_run.comp_passes;
}

// Every row above the editing line counts as blank when the view is built
// again: the rows still showing the old view are blanked to match.
void blank_window_rows() {
    if (term::repaint_interruptible()) return; // the shadow was cleared; the repaint blanks them
    settings.cur_attr = term::attr_of(0);
    for (uint16_t r = settings.win_top; r < settings.win_bottom; ++r) {
        term::goto_cell(0, r);
        term::put_repeat(' ', 80);
    }
}

void build_view(uint16_t reenter, bool help_prompt);

void open_view(uint16_t reenter) {
    term::follow_rows(); // a resize while no edit ran: the window takes its new height
    if (!reenter) {
        settings.doc_saved = 0;
        term::clear_screen();
        render.ext_mode = core::params.extended_mode ? 1 : 0;
        marks[text::save_pos] = marks[text::edit_pos] = marks[text::doc_start];
    }
    reset_rulers();
    typing.type_attr = 0;
    typing.shown_attr = 0xFF;
    status.fill_warn = 1000;
    win.page_mode = 1;
    win.cur_page = 1;
    win.cur_line = 1;
    block_reset();
    term::key_state.last_key = 0;
    // A key parked before the edit began is the next one typed: it stays.
    // A view built again in ANSI mode is sent whole from the cleared shadow.
    term::shadow_repaint.pending = reenter && term::repaint_interruptible() ? 1 : 0;
    term::shadow_repaint.resume_row = -1;
    render.stale_rows = 0;
    edit_run.comp_passes = 0;
    typing.want_col = rulers.top_ruler.left;
    undel_buf[0] = undel_end;
    edit_run.leave = 0;
    edit_run.result = 0;
    edit_run.relayout = 1;
    edit_run.status_dirty = 0;
    edit_run.ansi_attr_shown = 0xFF;
    build_view(reenter, true);
}

// The window laid out anew after the screen changed height: the text from
// the document's start down to the editing line, as at the start of an
// edit, with the cursor, blocks, typing attribute and undelete kept; the
// help prompt comes back only if a message stood (the clear took it).
void rebuild_view() {
    const bool message = settings.msg_shown != 0;
    term::clear_screen();
    settings.msg_shown = 0;
    reset_rulers();
    win.page_mode = 1;
    win.cur_page = 1;
    win.cur_line = 1;
    term::shadow_repaint.pending = 0;
    term::shadow_repaint.resume_row = -1;
    render.stale_rows = 0;
    typing.shown_attr = 0xFF;
    edit_run.ansi_attr_shown = 0xFF;
    build_view(0, message);
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    // The marker first, so that the column figure is the document start's;
    // then the cursor back on the text.
    show_column(cursor_col);
    show_col_and_char();
    show_column(cursor_col);
}

void build_view(uint16_t reenter, bool help_prompt) {
    marks[text::line_pos] = marks[text::doc_start];
    marks[text::top_line] = marks[text::doc_start];
    marks[text::pen_line] = marks[text::doc_start];
    editor::work.pos = marks[text::edit_pos];
    win.blank_rows = static_cast<uint16_t>(settings.win_bottom - settings.win_top);
    if (reenter) blank_window_rows();
    layout_line(lay_row, settings.win_bottom, 0);
    paint_line(settings.win_bottom, 0);
    while (cursor_col == col_none) {
        if (!up_window()) {
            marks[text::edit_pos] = editor::work.pos;
            break;
        }
    }
    draw_ruler();
    draw_status();
    status.fill_pct = 101; // the blank gauge is drawn at the first idle turn
    if (help_prompt) ui::prompt("Use ALT/H for Help!");
    if (win.page_mode) show_page_line();
    // The attribute prompt is part of the view: drawn with it, for the
    // character under the cursor, not only at the first idle moment, which
    // a key typed ahead into a dialogue may never let come.
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    typing.cursor_attr = editor::work.attr;
    show_attr_bar(1);
    edit_run.ansi_attr_shown = typing.cursor_attr; // read by ANSI mode's idle pass only
}

} // namespace

void finish_cut_paints() {
    term::key_state.look_ahead_held = 1;
    editor::finish_paints();
    term::key_state.look_ahead_held = 0;
}

void restart_view() {
    marks[text::save_pos] = marks[text::edit_pos] = marks[text::doc_start];
    open_view(1);
    editor::work.pos = marks[text::edit_pos];
    text::get_char(editor::work);
    // The marker first, so that the column figure is the document start's;
    // then the cursor back on the text.
    show_column(cursor_col);
    show_col_and_char();
    show_column(cursor_col);
}

static_assert(keys_unique(), "every key is bound once, and no text key is bound");

uint16_t run_editor(uint16_t reenter) {
    render.editing = 1;
    open_view(reenter);
    for (;;) {
        // The document was loaded again under the last step: whatever it was
        // doing has ended, and the view starts again on the reloaded text.
        if (term::key_state.readers_end) {
            term::end_readers_done();
            edit_run.leave = 0;
            term::clear_screen();
            restart_view();
        }
        if (edit_run.leave) {
            render.editing = 0;
            return edit_run.result;
        }
        if (edit_run.relayout) {
            layout_line(lay_row, settings.win_bottom, 0);
            if (cursor_col == col_none) line_end();
            if (text::get_char(editor::work) != text::ch_end) paint_line(settings.win_bottom, 0);
            edit_run.relayout = 0;
            paint_rest();
        }
        docs::rescue_track();
        show_column(cursor_col);
        if (term::key_state.last_key != k::up && term::key_state.last_key != k::down)
            typing.want_col = status.text_col;
        editor::work.pos = marks[text::edit_pos];
        text::get_char(editor::work);
        show_col_and_char();
        show_column(cursor_col);
        term::idle_credit(); // time spent in dialogues is not the editor's idle time
        uint8_t key = next_key();
        edit_run.status_dirty = 0;
        if (!key) {
            while (!key)
                idle_turn(key);
            if (term::key_state.readers_end) continue;
            // The idle work may have laid out lines after it read the key:
            // the key acts from the cursor, as one read at once does.
            editor::work.pos = marks[text::edit_pos];
            text::get_char(editor::work);
        }
        edit_run.comp_passes = 0;
        if (is_text_key(key) && !term::key_state.alt_flag && !term::key_state.ctrl_flag)
            text_entry(key);
        else
            dispatch(key);
    }
}

} // namespace commands
