// Auxiliary and input documents, the name prompt and the change of names.
// A document inserted here is locked (NAME.$$$) only while it is read.
#include "commands/aux_docs.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/param_file.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/status.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/message.h"

namespace commands {

char input_name[docs::name_size] = "";

namespace {

using core::settings;
using text::marks;

constexpr uint16_t name_width = 29;

// Inserts the file at the cursor, then lays the lines out again and moves
// the window down until the cursor, which stays on the cell after the
// inserted text, is on the editing line. False when the file could not be
// read to its end (what came in stays).
bool insert_at_cursor(const char* name) {
    text::Cursor at{marks[text::edit_pos]};
    const uint16_t whole = docs::insert_file(name, at);
    docs::set_doc_start();
    docs::del_extra_nl();
    editor::work.pos = marks[text::edit_pos];
    editor::first_break = 0;
    editor::after_edit();
    return whole != 0;
}

// The locked insertion of a document known to exist, with its messages.
void insert_locked(const char* name, const char* starting, const char* done, const char* partly) {
    if (!docs::lock_doc(name)) return;
    ui::prompt(starting);
    term::start_tone();
    if (insert_at_cursor(name)) {
        ui::prompt(done);
        term::completion_tone();
    } else {
        term::beep();
        ui::prompt(partly);
    }
    docs::unlock_doc(name);
}

// Letter case does not matter in a document name.
bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? char(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? char(*b - 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

// Both are path-sized name fields.
void copy_name(char* to, const char* from) {
    core::set_field(to, docs::name_size, from);
}

// The new name of the current document: a changed name is locked before the
// old one is unlocked; one in use is asked again. False on Escape.
bool ask_current_name() {
    char name[docs::name_size];
    copy_name(name, settings.doc_name);
    for (;;) {
        if (!ask_doc_name(" Current ", name, sizeof name)) return false;
        if (same_name(name, settings.doc_name)) {
            copy_name(settings.doc_name, name);
            return true;
        }
        if (docs::lock_doc(name)) break;
    }
    docs::unlock_doc(settings.doc_name);
    copy_name(settings.doc_name, name);
    return true;
}

// A parameter file that exists is taken and loaded; another name is asked
// for while the one entered is missing. Escape keeps the file in use.
void ask_param_name() {
    char name[docs::name_size];
    copy_name(name, settings.param_name);
    for (;;) {
        if (!ask_doc_name("Parameter", name, sizeof name)) return;
        if (docs::file_exists(name, sizeof name)) break;
        ui::prompt("Parameter Document not found!");
        term::beep();
    }
    copy_name(settings.param_name, name);
    docs::set_glyphs();
}

} // namespace

uint16_t ask_doc_name(const char* kind, char* name, unsigned size) {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(1, settings.input_row);
    term::put_plain("ENTER Name of ");
    term::put_plain(kind);
    term::put_plain(" Document: ");
    const uint16_t entered = ui::edit_text(name, size, name_width, '\r', 0x20, 0x7A, 1);
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(1, settings.input_row);
    term::put_repeat(' ', settings.input_width);
    if (!entered) return 0;
    docs::resolve_name(name, size);
    return 1;
}

uint16_t insert_aux() {
    while (!docs::file_exists(settings.cut_name, sizeof settings.cut_name)) {
        ui::prompt("Auxiliary Document not found!");
        term::beep();
        if (!ask_doc_name("Auxiliary", settings.cut_name, sizeof settings.cut_name)) return 0;
    }
    insert_locked(settings.cut_name, "Inserting Auxiliary Document.",
                  "Insert of Auxiliary Document Complete.",
                  "Auxiliary Document NOT inserted completely!");
    return 0;
}

uint16_t read_input_doc() {
    for (;;) {
        if (!ask_doc_name("Input", input_name, sizeof input_name)) return 0;
        if (docs::file_exists(input_name, sizeof input_name)) break;
        ui::prompt("Input Document not found!");
        term::beep();
    }
    insert_locked(input_name, "Reading & Inserting Input Document.",
                  "Read & Insert of Input Document Complete.",
                  "Input Document NOT inserted completely!");
    return 0;
}

void change_names() {
    if (ask_current_name() &&
        ask_doc_name("Auxiliary", settings.cut_name, sizeof settings.cut_name))
        ask_param_name();
    editor::draw_status();
}

void show_aux_name() {
    // A long name shows its end, which tells the documents apart.
    constexpr unsigned room = 80 - 16 - sizeof "Current Auxiliary Document: " + 1;
    const char* name = settings.cut_name;
    const unsigned len = unsigned(std::strlen(name));
    char text[80];
    if (len > room)
        std::snprintf(text, sizeof text, "Current Auxiliary Document: ...%s",
                      name + len - (room - 3));
    else
        std::snprintf(text, sizeof text, "Current Auxiliary Document: %.*s", int(room), name);
    ui::prompt(text);
}

} // namespace commands
