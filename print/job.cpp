// The print job. Bytes for the disk are kept in job.image and written in one
// piece when the job ends; bytes for the printer go to the spooler then. The
// first document of a continuation chain waits in $$QEMAIN.DOC and comes
// back whole into the text store when the chain has been printed.
#include "print/job.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/aux_docs.h"
#include "commands/help.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "editor/cursor.h"
#include "editor/ruler.h"
#include "platform/dos_files.h"
#include "platform/spool.h"
#include "print/disk.h"
#include "print/engine.h"
#include "print/state.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/panel.h"
#include "ui/questions.h"
#include "ui/store_messages.h"

namespace print {

Job job;

namespace {

using core::set_field;
using core::settings;
using text::marks;

constexpr uint16_t label_col = 18;

uint16_t row(uint16_t offset) {
    return uint16_t(settings.text_top + offset);
}

void label(uint16_t offset, const char* text) {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(label_col, row(offset));
    term::put_plain(text);
}

// A three-digit number field after its label, starting from def. 0 on Escape.
uint16_t number_field(uint16_t offset, const char* text, const char* def, uint16_t& value) {
    label(offset, text);
    set_field(job.num_text, sizeof job.num_text, def);
    if (!ui::edit_field(job.num_text, 3, term::keys::enter, '0', '9', 0)) return 0;
    value = uint16_t(std::atoi(job.num_text));
    return 1;
}

// A Y/N question after its label: 1 or 0 into answer, 0 on Escape.
uint16_t yes_no_field(uint16_t offset, const char* text, uint8_t& answer) {
    label(offset, text);
    const uint16_t a = ui::ask_yes_no();
    if (a == 2) return 0;
    answer = uint8_t(a);
    return 1;
}

void fresh_store() {
    ui::make_store();
    text::null_buf();
}

// The start of the loaded text for the cursor, the window lines and printing.
void to_doc_start() {
    docs::set_doc_start();
    const text::Pos start = marks[text::doc_start];
    for (text::Mark m : {text::edit_pos, text::top_line, text::pen_line, text::line_pos})
        marks[m] = start;
    editor::work.pos = start;
    text::get_char(editor::work);
}

// Text bytes from the document start up to p.
uint32_t bytes_before(text::Pos p) {
    text::Pos q = marks[text::doc_start];
    uint32_t n = 0;
    while (q != p && text::byte_at(q) != text::ch_end) {
        const text::Pos was = q;
        if (text::byte_at(q) != text::ch_free) ++n;
        text::next_byte(q);
        if (q == was) break;
    }
    return n;
}

// The position n text bytes after the document start.
text::Pos pos_after(uint32_t n) {
    text::Pos q = marks[text::doc_start];
    for (;;) {
        while (text::byte_at(q) == text::ch_free) {
            const text::Pos was = q;
            text::next_byte(q);
            if (q == was) return q;
        }
        if (n == 0 || text::byte_at(q) == text::ch_end) return q;
        --n;
        const text::Pos was = q;
        text::next_byte(q);
        if (q == was) return q;
    }
}

// A message that must be read before the menu comes back; detail (when
// not empty) stands on the bottom row with the request for a key.
void report(const char* text, const std::string& detail = "") {
    ui::prompt(text);
    const uint8_t keep = settings.cur_attr;
    settings.cur_attr = term::attr_of(6);
    term::goto_cell(1, settings.bottom_row);
    term::put_str((detail + (detail.empty() ? "" : "; ") + "Key SPACE to Continue: ").c_str());
    settings.cur_attr = keep;
    term::attention_tone();
    term::wait_key();
}

// Hands the bytes of the job to the print-image file or the spooler. Bytes
// that the spooler did not take stay in a file whose name is shown.
void deliver() {
    if (job.to_disk) {
        // A .PDF or .TXT name gets the printed pages in that form.
        const ImageResult r =
            write_image(job.image_name, reinterpret_cast<const uint8_t*>(job.image.data()),
                        job.image.size(), core::settings.print_name);
        job.image.clear();
        if (!r.ok) report(r.message, r.detail);
        return;
    }
    if (platform::printer_pending() == 0) return;
    ui::prompt("SENDING Document to the Printer");
    const platform::SpoolResult r = platform::spool_flush();
    if (r.ok) return;
    const std::string text = "PRINTER failed: " + r.why;
    report(text.c_str(), r.kept.empty() ? "The printed text could not be kept!"
                                        : "Printed text kept in " + r.kept);
}

void delete_chain_files() {
    platform::dos_delete(chain_bak);
    platform::dos_delete(chain_doc);
}

// The first document of the chain back into the store, positioned after its
// "CD:" line; 0 when it cannot be read (the files are then kept).
uint16_t restore_first() {
    job.cont_pending = 0;
    job.rest_saved = 0;
    set_field(settings.print_name, sizeof settings.print_name, job.first_name);
    fresh_store();
    if (!docs::read_doc(chain_doc)) return 0;
    to_doc_start();
    set_field(settings.doc_name, sizeof settings.doc_name, job.first_doc_name);
    text::text_changed = job.text_was_changed;
    marks[text::line_pos] = pos_after(job.rest_offset);
    delete_chain_files();
    return 1;
}

// The end of a job that printed: the first document back, the bytes out.
uint16_t end_job(uint16_t result) {
    if (job.rest_saved && !restore_first()) result = 0;
    deliver();
    return result;
}

// Saves the first document before a continuation replaces it. 0 when it
// could not be saved (write_doc said why); the store then still holds it.
uint16_t save_first() {
    delete_chain_files();
    job.rest_offset = bytes_before(marks[text::line_pos]);
    set_field(job.first_doc_name, sizeof job.first_doc_name, settings.doc_name);
    job.text_was_changed = text::text_changed;
    if (!docs::write_doc(chain_doc, marks[text::doc_start], docs::to_end)) return 0;
    text::text_changed = job.text_was_changed;
    job.rest_saved = 1;
    return 1;
}

void put_number(uint16_t col, uint16_t n) {
    char num[8];
    std::snprintf(num, sizeof num, "%u", unsigned(n));
    term::goto_cell(col, uint16_t(settings.top_row + 1));
    term::put_plain(num);
}

void progress_screen() {
    term::clear_screen();
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(1, uint16_t(settings.top_row + 1));
    term::put_plain("Doc: ");
    term::put_plain(settings.print_name[0] ? settings.print_name : "[Untitled]");
    const uint8_t rule = settings.plain_chars ? '_' : 0xCD;
    term::goto_cell(0, uint16_t(settings.top_row + 3));
    term::put_repeat(rule, uint16_t(settings.right_col + 1));
    term::goto_cell(0, uint16_t(settings.bottom_row - 2));
    term::put_repeat(rule, uint16_t(settings.right_col + 1));
    term::goto_cell(label_col, uint16_t(settings.bottom_row - 1));
    term::put_plain("(Use ESC to Interrupt or End Printing)");
}

// The document name (step 1 to 3 of the dialogue); 0 on Escape.
uint16_t ask_document() {
    for (;;) {
        label(1, "Name of Document to Print: ");
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(45, row(1));
        if (!ui::edit_field(settings.print_name, 29, term::keys::enter, 0x20, 0x7A, 1)) return 0;
        docs::resolve_name(settings.print_name);
        if (!settings.print_name[0] || settings.print_name[0] == '[') {
            settings.print_name[0] = 0;
            return 1;
        }
        if (!docs::file_exists(settings.print_name)) {
            ui::prompt("DOCUMENT does Not Exist!");
            term::beep();
            continue;
        }
        // Loading the document replaces the text in memory: unsaved text
        // goes only when the user says so.
        if (text::text_changed && text::store_ready()) {
            ui::prompt("DISCARD the unsaved text in memory? (Y/N): ");
            term::goto_cell(uint16_t(settings.msg_col + 43), settings.msg_row);
            const uint16_t a = ui::ask_yes_no();
            ui::clear_msg();
            if (a != 1) continue;
        }
        fresh_store();
        text::text_changed = 0;
        return 1;
    }
}

// The print-image file (step 9); 0 on Escape or when it cannot be made.
uint16_t ask_image() {
    for (;;) {
        ui::clear_prompt_panel();
        if (!commands::ask_doc_name("print", job.image_name)) return 0;
        if (docs::file_exists(job.image_name)) {
            ui::prompt("Rewrite existing Print-image Document? ");
            term::attention_tone();
            if (ui::ask_yes_no() != 1) continue;
            platform::dos_delete(job.image_name);
        }
        const int h = platform::dos_create(job.image_name, 0);
        if (h < 0) {
            ui::prompt("Cannot create print file!");
            term::attention_tone();
            return 0;
        }
        platform::dos_close(h);
        return 1;
    }
}

uint16_t dialogue() {
    if (!ask_document()) return 0;
    if (!number_field(2, "Enter Number of Copies: ", "001", job.copies)) return 0;
    if (job.copies == 0) job.copies = 1;
    if (!number_field(3, "Enter Beginning Page Number: ", "001", job.first_page)) return 0;
    if (job.first_page == 0) job.first_page = 1;
    if (!number_field(4, "Enter Ending    Page Number: ", "999", job.last_page)) return 0;
    if (job.last_page == 0) job.last_page = 50000;
    if (!yes_no_field(5, "Stop after Each Page? (Y/N): ", job.pause_each_page)) return 0;
    if (!yes_no_field(6, "Print to Display? (Y/N): ", job.to_display)) return 0;
    job.to_disk = 0;
    if (!job.to_display) {
        if (!yes_no_field(7, "Print to Disk? (Y/N): ", job.to_disk)) return 0;
        if (job.to_disk && !ask_image()) return 0;
    }
    return 1;
}

// Escape or End stops; any other key but Space offers the help of printing.
void poll_keys() {
    const uint16_t key = poll_key();
    if (key == term::keys::esc || key == term::keys::end) {
        job.interrupted = 1;
    } else if (key && key != ' ') {
        commands::help(3, 1);
    }
}

void ask_continue() {
    ui::prompt("CONTINUE Printing? (Y/N): ");
    term::goto_cell(42, settings.msg_row);
    term::move_cursor(42, settings.msg_row);
    term::attention_tone();
    if (ui::ask_yes_no() == 1) job.interrupted = 0;
    home_output();
}

enum PassEnd : uint8_t { pass_next, pass_done, pass_failed };

// One pass over the text in the store, until its end, a continuation or
// the user stops it.
PassEnd run_pass() {
    for (;;) {
        if (job.cont_pending) return pass_next;
        poll_keys();
        if (job.to_display) home_output();
        text::Cursor cur{marks[text::line_pos]};
        uint8_t ch = text::get_char(cur);
        if (job.interrupted) ask_continue();
        if (ch == text::ch_end && job.rest_saved) {
            if (!restore_first()) return pass_failed;
            cur.pos = marks[text::line_pos];
            ch = text::get_char(cur);
        }
        if (ch == text::ch_end || job.interrupted) {
            if (job.to_display) {
                term::show_staged();
                const uint8_t keep = settings.cur_attr;
                settings.cur_attr = term::attr_of(6);
                term::goto_cell(label_col, settings.bottom_row);
                term::put_str("END of Document; Key SPACE to Continue: ");
                settings.cur_attr = keep;
                term::attention_tone();
                term::wait_key();
            } else {
                page.header_on = 0;
                page.top_blank = 0;
                page_break(1);
            }
            return job.interrupted ? pass_done : pass_next;
        }
        print_line();
    }
}

} // namespace

uint16_t print_job() {
    if (!dialogue()) return 0;
    job.rest_saved = 0;
    job.copy_no = 1;
    job.interrupted = 0;
    job.cont_pending = 0;
    job.image.clear();
    platform::printer_discard();
    settings.in_doc = 1;
    page.top_blank = 0;
    while (job.copies > 0) {
        --job.copies;
        job.first_line_done = 0;
        if (!job.cont_pending) {
            reset_copy();
            set_field(job.first_name, sizeof job.first_name, settings.print_name);
        }
        editor::reset_rulers();
        progress_screen();
        if (job.cont_pending && !job.rest_saved && !save_first()) {
            job.cont_pending = 0;
            set_field(settings.print_name, sizeof settings.print_name, job.first_name);
            return end_job(1);
        }
        job.cont_pending = 0;
        if (settings.print_name[0]) {
            ui::put_blinking_word(36, uint16_t(settings.top_row + 1), "Loading Document");
            fresh_store();
            if (!docs::read_doc(settings.print_name)) return end_job(0);
            set_field(settings.doc_name, sizeof settings.doc_name, settings.print_name);
        }
        to_doc_start();
        job.interrupted = 0;
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(36, uint16_t(settings.top_row + 1));
        term::put_plain("Page Number:    ");
        put_number(49, page.page_count);
        term::goto_cell(55, uint16_t(settings.top_row + 1));
        term::put_plain("Copy Number: ");
        put_number(68, job.copy_no);
        ++job.copy_no;
        home_output();
        const PassEnd end = run_pass();
        if (end == pass_failed) return end_job(0);
        if (end == pass_done) return end_job(1);
    }
    return end_job(1);
}

} // namespace print
