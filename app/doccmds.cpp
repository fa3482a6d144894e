// ENTER, EDIT, RENAME and DELETE. All four draw in the menu area, rows
// text_top + 2 to text_top + 6; RENAME and DELETE keep their names across
// the retries of one command and never touch the text in memory.
#include "app/doccmds.h"

#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/import.h"
#include "docs/rescue.h"
#include "platform/dos_files.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/panel.h"
#include "ui/questions.h"

namespace app {

using core::set_field;
using core::settings;

namespace {

constexpr uint16_t name_width = 29;

// The names typed into RENAME and DELETE; written by app/doccmds.cpp only.
struct DocNames {
    char rename_old[core::path_size] = "";
    char rename_new[core::path_size] = "";
    char delete_name[core::path_size] = "";
};
DocNames doc_names;

uint16_t row(uint16_t offset) {
    return static_cast<uint16_t>(settings.text_top + offset);
}

void put_at(uint16_t col, uint16_t offset, const char* text) {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(col, row(offset));
    term::put_plain(text);
}

void blank_at(uint16_t col, uint16_t offset, uint16_t n) {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(col, row(offset));
    term::put_repeat(' ', n);
}

// A name field (buf of core::path_size bytes) at (col, offset): 1 when
// Return ended it.
uint16_t read_name(char* buf, uint16_t col, uint16_t offset) {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(col, row(offset));
    return ui::edit_text(buf, core::path_size, name_width, term::keys::enter, 0x20, 'z', 1);
}

void not_found() {
    ui::prompt("DOCUMENT does Not Exist!");
    term::beep();
}

// 1 when the store's first document byte is the end byte (or no store).
bool store_empty() {
    if (!text::store_ready()) return true;
    text::Pos p = text::marks[text::doc_start];
    for (unsigned guard = 0; guard < 0x10000u && text::byte_at(p) == text::ch_free; ++guard) {
        text::Pos n = p;
        text::next_byte(n);
        if (n == p) break;
        p = n;
    }
    return text::byte_at(p) == text::ch_end;
}

// Makes the missing document as the one byte 1Ah; 0 when it cannot be made.
// The create is exclusive, so a file made meanwhile by someone else is kept.
uint16_t create_empty(const char* name) {
    const int h = platform::dos_create_new(name, 0);
    if (h < 0) return 0;
    const uint8_t end = text::ch_end;
    const int written = platform::dos_write(h, &end, 1);
    platform::dos_close(h);
    return written == 1 ? 1 : 0;
}

// Why a name that is there cannot be edited, or nullptr when nothing of
// that name exists (so that it may be created).
const char* cannot_open(const char* name) {
    switch (platform::dos_name_kind(name)) {
    case platform::name_missing: return nullptr;
    case platform::name_folder: return "CANNOT open: that name is a folder!";
    case platform::name_special: return "CANNOT open: that name is not a regular file!";
    case platform::name_loop: return "CANNOT open: that link cannot be followed!";
    default: return "CANNOT open Document: no permission to read it!";
    }
}

// A file that is evidently no document: 1 import it as plain text, 0 load
// it as any file, 2 Escape.
uint16_t ask_import() {
    static constexpr char question[] = "Text file: import as plain text? (Y/N): ";
    ui::prompt(question);
    term::goto_cell(uint16_t(settings.msg_col + sizeof question - 1), settings.msg_row);
    const uint16_t answer = ui::ask_yes_no();
    ui::clear_msg();
    return answer;
}

} // namespace

uint16_t enter_doc() {
    put_at(20, 2, "(Entering a new document)");
    if (!store_empty()) {
        ui::put_blinking_word(12, row(4), "DELETE entire contents of current text buffer? (Y/N): ");
        term::attention_tone();
        if (ui::ask_yes_no() != 1) return 1;
    }
    docs::fresh_store();
    settings.doc_name[0] = 0;
    docs::rescue_track();
    return 0;
}

uint16_t edit_doc(uint16_t direct) {
    // A cancelled EDIT gives the text in memory its name back, so that no
    // name typed here (one another copy holds, say) is unlocked afterwards.
    char entry_name[sizeof settings.doc_name];
    set_field(entry_name, sizeof entry_name, settings.doc_name);
    put_at(20, 2, "(Editing an existing document)");
    put_at(18, 4, "Name Of Document to Edit: ");
    for (;;) {
        if (!direct) {
            if (!read_name(settings.doc_name, 44, 4)) {
                set_field(settings.doc_name, sizeof settings.doc_name, entry_name);
                return 1;
            }
            docs::resolve_name(settings.doc_name, sizeof settings.doc_name);
        }
        direct = 0;
        if (!settings.doc_name[0] || settings.doc_name[0] == '[') {
            settings.doc_name[0] = 0;
            docs::set_doc_start();
            docs::rescue_track();
            return 0;
        }
        if (docs::file_exists(settings.doc_name, sizeof settings.doc_name)) {
            if (!docs::lock_doc(settings.doc_name)) continue;
            break;
        }
        if (const char* why = cannot_open(settings.doc_name)) {
            ui::prompt(why);
            term::beep();
            continue;
        }
        not_found();
        put_at(25, 6, "Create Document? (Y/N): ");
        const bool made = ui::ask_yes_no() == 1 && create_empty(settings.doc_name);
        blank_at(25, 6, 30);
        if (made) break;
    }
    const uint16_t import = docs::is_plain_text(settings.doc_name) ? ask_import() : 0;
    if (import == 2) { // Escape: the EDIT is cancelled, the text in memory kept
        docs::unlock_doc(settings.doc_name);
        set_field(settings.doc_name, sizeof settings.doc_name, entry_name);
        return 1;
    }
    docs::fresh_store();
    ui::put_blinking_word(30, row(5), "Loading Document");
    docs::rescue_track();
    if (!(import ? docs::import_text(settings.doc_name) : docs::read_doc(settings.doc_name)))
        return 1;
    docs::set_doc_start();
    docs::del_extra_nl();
    return 0;
}

uint16_t rename_doc() {
    doc_names.rename_old[0] = 0;
    doc_names.rename_new[0] = 0;
    for (;;) {
        ui::clear_panel();
        put_at(20, 2, "(Renaming an existing document)");
        put_at(18, 4, "Current Name Of Document: ");
        if (!read_name(doc_names.rename_old, 44, 4) || !doc_names.rename_old[0]) return 1;
        if (!docs::file_exists(doc_names.rename_old, sizeof doc_names.rename_old)) {
            not_found();
            continue;
        }
        put_at(22, 6, "New Name of Document: ");
        if (!read_name(doc_names.rename_new, 44, 6) || !doc_names.rename_new[0]) return 1;
        if (docs::file_exists(doc_names.rename_new, sizeof doc_names.rename_new)) {
            ui::prompt("DUPLICATE document name!");
            term::beep();
            blank_at(44, 6, 29);
            continue;
        }
        if (platform::dos_rename(doc_names.rename_old, doc_names.rename_new) != 0) return 0;
    }
}

uint16_t delete_doc() {
    doc_names.delete_name[0] = 0;
    for (;;) {
        ui::clear_panel();
        put_at(20, 2, "(Deleting an existing document)");
        put_at(18, 4, "Name Of Document to DELETE: ");
        if (!read_name(doc_names.delete_name, 46, 4) || !doc_names.delete_name[0]) return 1;
        if (!docs::file_exists(doc_names.delete_name, sizeof doc_names.delete_name)) {
            not_found();
            continue;
        }
        put_at(25, 6, "Are you SURE? (Y/N): ");
        if (ui::ask_yes_no() != 1) return 1;
        while (term::get_key())
            ;
        if (platform::dos_delete(doc_names.delete_name) != 0) return 0;
    }
}

} // namespace app
