// The menu screen: a frame on rows W to W+14 (W = top_row), the banner in its
// header, nine commands in its middle and the maker's line in its footer.
// menu_sel is always 1 to 10; 10 is the hidden item that stands for "0".
#include "app/menu.h"

#include <cstring>

#include "app/doccmds.h"
#include "app/doclist.h"
#include "commands/edit_loop.h"
#include "commands/help.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/param_file.h"
#include "docs/save.h"
#include "platform/dos_env.h"
#include "print/job.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "term/video.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/panel.h"
#include "ui/rect.h"

namespace app {

namespace k = term::keys;

using core::settings;

const MenuOps menu_ops{enter_doc,         edit_doc,         commands::run_editor,
                       print::print_job,  delete_doc,       rename_doc,
                       docs::abandon_doc, docs::unlock_doc, platform::net_call};

namespace {

struct MenuItem {
    uint8_t row; // stored for W = 10, moved by text_top - 14 (menu_item)
    uint8_t col;
    const char* text;
};

constexpr MenuItem menu_layout[11] = {
    {15, 15, "(1 thru 9, Space, End, Esc, Return or Arrow Keys)"},
    {16, 8, "1 ENTER a new document"},
    {17, 8, "2 EDIT an existing document"},
    {18, 8, "3 PRINT a document"},
    {19, 8, "4 LIST names of documents"},
    {20, 8, "5 CHANGE current directory"},
    {16, 43, "6 DELETE a document"},
    {17, 43, "7 RENAME a document"},
    {18, 43, "8 DEFINE document parameters"},
    {19, 43, "9 EXIT to operating-system"},
    {21, 27, " Selection: "},
};

constexpr uint16_t digit_col = 27 + 12;

// Item n as drawn: its row moved for text_top, and EXIT naming The Brennock
// when the program was started from it.
MenuItem menu_item(uint16_t n) {
    MenuItem item = menu_layout[n];
    item.row = uint8_t(item.row + int(settings.text_top) - 14);
    if (n == 9 && settings.from_brennock) item.text = "9 EXIT to The Brennock";
    return item;
}

// Selects an attribute class for the writes that follow.
void use_class(uint16_t cls) {
    settings.cur_attr = term::attr_of(cls);
}

uint16_t selection_row() {
    return menu_item(10).row;
}

// The item (1 to 9) whose text holds the cell clicked, 0 for none.
uint16_t item_at(uint16_t col, uint16_t row) {
    for (uint16_t n = 1; n <= 9; ++n) {
        const MenuItem item = menu_item(n);
        if (row == item.row && col >= item.col && col < item.col + std::strlen(item.text)) return n;
    }
    return 0;
}

void draw_item(uint16_t n, uint16_t cls) {
    const MenuItem item = menu_item(n);
    term::goto_cell(item.col, item.row);
    if (cls == 0) {
        term::put_plain(item.text);
    } else {
        use_class(cls);
        term::put_str(item.text);
    }
}

// The highlight of menu_sel and its digit at column 39 of the selection row,
// with the visible cursor left on the digit.
void highlight(uint16_t digit_cls) {
    draw_item(settings.menu_sel, settings.reverse_menu ? 6 : 8);
    term::goto_cell(digit_col, selection_row());
    use_class(digit_cls);
    term::put_char(settings.menu_sel == 10 ? '0' : uint8_t('0' + settings.menu_sel));
    term::move_cursor(digit_col, selection_row());
    term::goto_cell(digit_col, selection_row());
}

// Redraws the old entry plainly, moves the highlight to sel (above 9 wraps
// to 1) and shows the new digit.
void move_highlight(uint16_t sel) {
    draw_item(settings.menu_sel, 0);
    settings.menu_sel = sel > 9 ? 1 : sel;
    highlight(6);
}

// A side of the frame at column 0 and at the last column of a row.
void frame_sides(uint16_t row) {
    uint8_t side = settings.plain_chars ? '|' : 0xBA;
    term::put_char_at(side, 0, row);
    term::put_char_at(side, settings.scr_cols - 1, row);
}

void frame_line(uint16_t row, uint8_t left, uint8_t line, uint8_t right) {
    if (settings.plain_chars) left = line = right = '-';
    term::put_char_at(left, 0, row);
    term::put_repeat(line, 78);
    term::put_char(right);
}

// The whole menu screen again after a command took it over.
void redraw_menu_screen() {
    term::clear_screen();
    draw_frame();
    show_banner();
}

// ---- The commands of the menu loop, one per digit. ----

void cmd_not_installed() {
    term::beep();
    ui::prompt("Option Not installed - Please call VOSK.");
}

// The editor runs over the prepared store until it stops asking to be
// entered again.
void run_edit(const MenuOps& ops) {
    uint16_t again = ops.run_editor(0);
    while (again)
        again = ops.run_editor(1);
}

void cmd_enter(const MenuOps& ops) {
    ui::clear_panel();
    uint16_t result = ops.enter_doc();
    settings.in_doc = 1;
    if (result == 0) run_edit(ops);
    settings.in_doc = 0;
    redraw_menu_screen();
    settings.menu_sel = 3;
}

void cmd_edit(const MenuOps& ops, uint16_t direct) {
    ui::clear_panel();
    uint16_t result = ops.edit_doc(direct);
    settings.in_doc = 1;
    if (result == 0) run_edit(ops);
    settings.in_doc = 0;
    redraw_menu_screen();
    settings.menu_sel = result == 0 ? 3 : 2;
}

void cmd_print(const MenuOps& ops) {
    ui::clear_panel();
    uint16_t result = ops.print_job();
    ops.unlock_doc(settings.print_name);
    if (settings.network) ops.network_call();
    settings.in_doc = 0;
    redraw_menu_screen();
    settings.menu_sel = result == 0 ? 3 : 2;
}

void cmd_file(uint16_t (*op)()) {
    ui::clear_panel();
    op();
    ui::clear_panel();
    settings.menu_sel = 4;
}

void cmd_change() {
    ui::clear_panel();
    change_dir();
    ui::clear_panel();
    settings.menu_sel = 4;
}

void cmd_define() {
    if (docs::param_screen() != 0) {
        ui::prompt("Press any key to Continue...");
        term::wait_key();
        docs::set_glyphs();
    }
    redraw_menu_screen();
    settings.menu_sel = 2;
}

void run_command(const MenuOps& ops, uint16_t cmd, uint16_t direct) {
    switch (cmd) {
    case '0': cmd_not_installed(); break;
    case '1': cmd_enter(ops); break;
    case '2': cmd_edit(ops, direct); break;
    case '3': cmd_print(ops); break;
    case '4': list_docs(); break;
    case '5': cmd_change(); break;
    case '6': cmd_file(ops.delete_doc); break;
    case '7': cmd_file(ops.rename_doc); break;
    case '8': cmd_define(); break;
    default: break;
    }
}

// 1 when the text store holds no text: its first document byte (past free
// bytes) is the end byte, or there is no store at all.
bool store_empty() {
    if (!text::store_ready()) return true;
    text::Pos p = text::marks[text::doc_start];
    text::Pos last = 0;
    while (text::byte_at(p) == text::ch_free && p != last) {
        last = p;
        text::next_byte(p);
    }
    return text::byte_at(p) == text::ch_end;
}

// 1 when the program may end: nothing unsaved, or the user gave it up.
uint16_t may_exit(const MenuOps& ops) {
    if (store_empty() || settings.doc_saved == 1) {
        term::clear_screen();
        return 1;
    }
    if (ops.abandon_doc() == 1) return 1;
    settings.menu_sel = 2;
    return 0;
}

} // namespace

void draw_frame() {
    uint8_t keep = settings.cur_attr;
    uint16_t w = settings.top_row;
    term::wait_retrace();
    settings.cur_attr = term::attr_of(0);
    frame_line(w, 0xC9, 0xCD, 0xBB);
    for (uint16_t row = w + 1; row <= w + 3; ++row)
        frame_sides(row);
    frame_line(w + 4, 0xCC, 0xCD, 0xB9);
    for (uint16_t row = w + 5; row <= w + 11; ++row)
        frame_sides(row);
    frame_line(w + 12, 0xCC, 0xCD, 0xB9);
    frame_sides(w + 13);
    frame_line(w + 14, 0xC8, 0xCD, 0xBC);
    settings.cur_attr = keep;
}

void show_banner() {
    uint8_t keep = settings.cur_attr;
    uint16_t w = settings.top_row;
    if (settings.clone) {
        term::goto_cell(1, w + 1);
        term::put_plain("(");
        use_class(3);
        term::put_str("Clone");
        term::put_plain(")");
    }
    term::goto_cell(18, w + 2);
    term::put_plain("Welcome to the ");
    use_class(8);
    term::put_str("Quorvel Word Processor");
    if (std::strlen(settings.param_name) < 15) {
        term::goto_cell(59, w + 3);
        term::put_plain("Version Number: ");
        use_class(6);
        term::put_str("3.1");
        term::goto_cell(2, w + 3);
        term::put_plain("Using: ");
        term::put_str(settings.param_name);
    }
    use_class(6);
    if (settings.from_brennock) {
        term::goto_cell(5, w + 13);
        term::put_str("Letters and envelopes for The Brennock -- Quorvel Word Processor 3.1");
    } else {
        term::goto_cell(9, w + 13);
        term::put_str("Quorvel Word Processor 3.1 -- letters, memos and reports");
    }
    settings.cur_attr = keep;
    // The header rows were blank before this, so the clock must come back.
    ui::clock_reset();
}

uint16_t main_menu() {
    for (uint16_t i = 0; i < 11; ++i)
        draw_item(i, 0);
    highlight(7);

    for (;;) {
        uint16_t key = term::get_key();
        while (key == 0) {
            if (term::follow_rows()) { // the terminal was resized: the menu again
                redraw_menu_screen();
                for (uint16_t i = 0; i < 11; ++i)
                    draw_item(i, 0);
                highlight(7);
            }
            if (ui::clock_update()) term::goto_cell(digit_col, selection_row());
            key = term::get_key();
        }
        if (key == k::mouse_wheel_up || key == k::mouse_wheel_down) continue;
        if (key == k::mouse_click) { // a click on an item starts it, as its digit does
            const uint16_t n = item_at(term::key_state.mouse_col, term::key_state.mouse_row);
            if (!n) continue;
            term::click_tone();
            settings.menu_sel = n;
            break;
        }
        term::click_tone();

        uint16_t sel = settings.menu_sel;
        if (key >= '1' && key <= '9') {
            settings.menu_sel = key - '0';
            break;
        }
        if (key >= k::f1 && key <= k::f9) {
            settings.menu_sel = key - k::f1 + 1;
            break;
        }
        if (key == k::enter) break;
        if (key == k::end || key == k::ctrl_e) {
            settings.menu_sel = 9;
            break;
        }
        switch (key) {
        case ' ': move_highlight(sel + 1); continue;
        case k::down: move_highlight(sel + 1 == 10 ? sel : sel + 1); continue;
        case k::up: move_highlight(sel - 1 == 0 ? sel : sel - 1); continue;
        case k::right: move_highlight(sel + 5 >= 10 ? sel : sel + 5); continue;
        case k::left: move_highlight(sel <= 5 ? sel : sel - 5); continue;
        case k::esc: move_highlight(sel == 2 ? 9 : 2); continue;
        case k::alt_f10: move_highlight(9); continue;
        default: break;
        }
        if (key == '0' || key == k::f10) settings.menu_sel = 10;
        commands::help(1, 1);
    }
    term::move_cursor(0, 25);
    return settings.menu_sel == 10 ? '0' : '0' + settings.menu_sel;
}

void menu_loop(const MenuOps& ops) {
    uint16_t pending = 0;
    if (settings.first_command == 'E')
        pending = '2';
    else if (settings.first_command == 'P')
        pending = '3';
    bool direct = pending != 0;
    for (;;) {
        while (pending != '9') {
            term::move_cursor(0, 25);
            if (!direct) pending = main_menu();
            settings.in_doc = 0;
            if (pending != '9') {
                run_command(ops, pending, direct ? 1 : 0);
                ops.unlock_doc(settings.doc_name);
            }
            direct = false;
        }
        if (may_exit(ops)) return;
        pending = 0;
    }
}

} // namespace app
