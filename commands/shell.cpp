#include "commands/shell.h"

#include "commands/edit_loop.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/rescue.h"
#include "docs/save.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/status.h"
#include "platform/dos_files.h"
#include "platform/run.h"
#include "term/handover.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/std_io.h"
#include "text/store.h"
#include "ui/message.h"

namespace commands {

namespace {

using core::settings;
namespace k = term::keys;

constexpr const char checker_name[] = "RIRIVIV.EXE";

// Shows why nothing ran and waits for a key; always 0.
uint16_t fail_with(const char* message) {
    ui::prompt(message);
    term::wait_key();
    return 0;
}

// Runs path with the words, the terminal handed over; 0 when it could not
// be started.
uint16_t run_child(const char* path, const char* const* words, int count,
                   const char* first_line = nullptr) {
    term::hand_over();
    if (first_line) term::std_out(first_line);
    const int result = platform::dos_exec(path, words, count);
    term::take_back();
    return result == 0 ? 1 : 0;
}

void run_clone() {
    const char* words[sizeof settings.arg_list / sizeof settings.arg_list[0] + 1];
    int n = 0;
    for (int i = 1; i < settings.arg_count; ++i)
        words[n++] = settings.arg_list[i];
    words[n++] = "-Q";
    if (!run_child(settings.exe_path, words, n)) fail_with("Cannot execute Program!");
}

// The command line's file words are not handed on: a Unix shell would take
// the first for a script to run.
void run_interpreter() {
    term::move_cursor(0, 0);
    if (!run_child(settings.shell_path, nullptr, 0, "\nType \"exit\" to return to Quorvel...\n"))
        fail_with("Cannot execute \"COMMAND.COM\"!");
}

// Room for the document's or the dictionary's name with "./" before it.
constexpr unsigned name_word_size =
    (sizeof settings.doc_name > sizeof settings.dict_path ? sizeof settings.doc_name
                                                          : sizeof settings.dict_path) +
    2;

// A relative name that begins with "-" goes to the checker as "./NAME" (in
// buf, name_word_size bytes), so that no word of its command line reads as
// an option.
const char* as_name(const char* name, char* buf) {
    if (name[0] != '-') return name;
    buf[0] = '.';
    buf[1] = '/';
    core::set_field(buf + 2, name_word_size - 2, name);
    return buf;
}

bool untitled() {
    return settings.doc_name[0] == 0 || settings.doc_name[0] == '[';
}

uint16_t run_checker() {
    if (untitled()) {
        fail_with("Document must be written to disk first!");
        if (!docs::save_doc(0)) return fail_with("Cannot write document!");
    }
    if (!docs::write_doc(settings.doc_name, text::store.text_base, docs::to_end)) return 0;
    // The file holds the text now: a hang-up while the checker runs has
    // nothing of it to rescue.
    text::text_changed = 0;
    char doc_word[name_word_size], dict_word[name_word_size];
    const char* words[] = {as_name(settings.doc_name, doc_word),
                           as_name(settings.dict_path, dict_word)};
    if (!run_child(checker_name, words, 2)) fail_with("Cannot execute \"RIRIVIV.EXE\"!");
    // A document the checker left unreadable is not loaded over the text,
    // which is then again only in memory.
    if (!platform::dos_exists(settings.doc_name)) {
        text::text_changed = 1;
        return fail_with("Cannot read the checked document back: the text is kept!");
    }
    return 1;
}

} // namespace

uint16_t run_program_key(uint16_t key) {
    switch (key) {
    case k::alt_e:
    case k::ctrl_w: run_clone(); return 0;
    case k::alt_z:
    case k::ctrl_o: run_interpreter(); return 0;
    case k::shift_f2: break;
    default: return 0;
    }
    if (!settings.in_doc) return 0;
    // The document is written from its start with no cursor of the editor's,
    // so whoever awaited the key goes on from its own.
    return run_checker();
}

void reload_checked_doc() {
    term::clear_screen();
    docs::fresh_store();
    docs::read_doc(settings.doc_name);
    docs::set_doc_start();
    docs::del_extra_nl();
    docs::rescue_track();
    // Under an edit every reader ends what it was doing first; the edit loop
    // then builds the view (a print job is no edit: its view comes at once).
    if (editor::render.editing) {
        term::end_readers();
        return;
    }
    commands::restart_view();
    // The column figure as the marker now stands: the view above drew the
    // figure before it moved the marker to the document start.
    editor::show_col_and_char();
    editor::show_column(editor::cursor_col);
}

} // namespace commands
