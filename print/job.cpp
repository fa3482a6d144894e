// The print job. Bytes for the disk stream into the print-image file as they
// are made; bytes for the printer stream into a file of their own that the
// spooler is fed from when the job ends. The first document of a
// continuation chain waits in $$QEMAIN.DOC (its owner named in $$QEMAIN.PID)
// and comes back whole into the text store when the chain has been printed.
#include "print/job.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/aux_docs.h"
#include "commands/help.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "editor/cursor.h"
#include "editor/ruler.h"
#include "platform/dos_files.h"
#include "platform/file_save.h"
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

// The most documents of a chain that the print-image check follows.
constexpr std::size_t chain_max = 64;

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

// Pages of the copy that ended which were in the page range, into
// pages_done (the engine counts the pages it ended in page_count).
void count_copy_pages() {
    const uint32_t ended = page.page_count > 0 ? uint32_t(page.page_count - 1) : 0;
    const uint32_t last = ended < job.last_page ? ended : job.last_page;
    if (last >= job.first_page) job.pages_done += last - job.first_page + 1;
    page.page_count = 1;
}

std::string pages_text(uint32_t n) {
    return std::to_string(n) + (n == 1 ? " page" : " pages");
}

// "... still running; stop it?" 1 on Y.
uint16_t ask_stop_spooler() {
    const std::string q =
        "PRINTER " + platform::spool_program() + " still running; stop it? (Y/N): ";
    ui::prompt(q.c_str());
    term::attention_tone();
    const uint16_t a = ui::ask_yes_no();
    ui::clear_msg();
    return a == 1;
}

// Feeds the spooler and waits for it, the keys looked at between two looks at
// it: Escape, or a spooler that leaves its input untaken, asks whether to
// stop it.
platform::SpoolResult run_spooler() {
    const std::string running =
        "SENDING Document to the Printer: " + platform::spool_program() + " running";
    ui::prompt(running.c_str());
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(label_col, uint16_t(settings.bottom_row - 1));
    term::put_plain("(Use ESC to Stop the Printer Program)  ");
    int state = platform::spool_start();
    while (state != platform::spool_done) {
        state = platform::spool_pump(50);
        if (state == platform::spool_done) break;
        const uint16_t key = poll_key();
        if (state != platform::spool_stalled && key != term::keys::esc && key != term::keys::end)
            continue;
        if (ask_stop_spooler()) {
            platform::spool_stop();
            break;
        }
        ui::prompt(running.c_str());
    }
    return platform::spool_end();
}

// Hands the bytes of the job to the print-image file or the spooler and says
// how it went: the pages written to a file, a failure, or a job that stopped
// short. Bytes that the spooler did not take stay in a file whose name is
// shown.
void deliver() {
    count_copy_pages();
    const std::string incomplete = job.incomplete;
    job.incomplete.clear();
    if (job.to_disk) {
        // A .PDF or .TXT name gets the printed pages in that form.
        const ImageResult r = close_image(job.image_name, core::settings.print_name);
        if (!r.ok) {
            report(r.message.c_str(), r.detail);
        } else if (!incomplete.empty()) {
            const std::string text = "INCOMPLETE Print File: " + std::string(job.image_name);
            report(text.c_str(), incomplete + "; " + pages_text(job.pages_done) + " written");
        } else {
            const std::string text = pages_text(job.pages_done) + " written to " + job.image_name;
            report(text.c_str());
        }
        return;
    }
    if (platform::printer_pending() > 0) {
        const platform::SpoolResult r = run_spooler();
        if (!r.ok) {
            const std::string text = "PRINTER failed: " + r.why;
            report(text.c_str(), r.kept.empty() ? "The printed text could not be kept!"
                                                : "Printed text kept in " + r.kept);
            return;
        }
    } else {
        platform::printer_discard();
    }
    if (!incomplete.empty()) report("INCOMPLETE Printout!", incomplete);
}

// The marker that names the process whose chain files these are.
constexpr const char* chain_owner = "$$QEMAIN.PID";

// The owner tag in the marker, "" when there is none.
std::string chain_owner_tag() {
    const int h = platform::dos_open(chain_owner, platform::dos_read_only);
    if (h < 0) return "";
    char tag[96] = {};
    const int n = platform::dos_read(h, tag, sizeof tag - 1);
    platform::dos_close(h);
    return n > 0 ? std::string(tag, std::size_t(n)) : std::string();
}

std::string own_tag() {
    char tag[96];
    platform::owner_tag(tag, sizeof tag);
    return tag;
}

void delete_chain_files() {
    platform::dos_delete(chain_bak);
    platform::dos_delete(chain_doc);
    platform::take_over_marker(chain_owner, own_tag().c_str());
}

// The first document of a chain whose printing process ended may be the only
// copy of its text (an edit not yet saved): it is kept as QEMAINnn.DOC and
// the user told, never deleted.
void keep_orphan_chain_doc() {
    if (!platform::dos_exists(chain_doc)) return;
    char name[16];
    for (int n = 1; n <= 99; ++n) {
        std::snprintf(name, sizeof name, "QEMAIN%02d.DOC", n);
        if (platform::dos_rename(chain_doc, name) == 0) {
            // On the message line until the next key: the dialogue goes on.
            ui::prompt((std::string("Ended print's text kept in ") + name).c_str());
            term::beep();
            return;
        }
    }
}

// Chain files that a process left when it ended go; those of a running
// process stay. 1 when the names are free (or already this process's).
uint16_t sweep_chain_files() {
    const std::string tag = chain_owner_tag();
    if (tag.empty() || tag == own_tag()) return 1;
    if (!platform::owner_gone(tag.c_str())) return 0;
    platform::dos_delete(chain_bak);
    keep_orphan_chain_doc();
    platform::take_over_marker(chain_owner, tag.c_str());
    return 1;
}

// The first document of the chain back into the store, positioned after its
// "CD:" line; 0 when it cannot be read (the files are then kept).
uint16_t restore_first() {
    job.cont_pending = 0;
    job.rest_saved = 0;
    set_field(settings.print_name, sizeof settings.print_name, job.first_name);
    fresh_store();
    if (!docs::read_doc(chain_doc)) {
        job.incomplete = std::string(chain_doc) + " could not be read back";
        return 0;
    }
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
    if (!sweep_chain_files()) {
        job.incomplete = std::string(chain_doc) + " is in use by process " + chain_owner_tag();
        return 0;
    }
    delete_chain_files();
    const std::string tag = own_tag();
    const int h = platform::dos_create_new(chain_owner, 0);
    const bool marked =
        h >= 0 && platform::dos_write(h, tag.data(), uint16_t(tag.size())) == int(tag.size());
    if (h >= 0) platform::dos_close(h);
    if (!marked) {
        platform::dos_delete(chain_owner);
        job.incomplete = std::string(chain_owner) + " could not be written";
        return 0;
    }
    job.rest_offset = bytes_before(marks[text::line_pos]);
    set_field(job.first_doc_name, sizeof job.first_doc_name, settings.doc_name);
    job.text_was_changed = text::text_changed;
    if (!docs::write_doc(chain_doc, marks[text::doc_start], docs::to_end)) {
        delete_chain_files();
        job.incomplete = std::string(chain_doc) + " could not be written";
        return 0;
    }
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
        // A longer path scrolls in the 29 cells of the field.
        if (!ui::edit_text(settings.print_name, sizeof settings.print_name, 29, term::keys::enter,
                           0x20, 0x7A, 1))
            return 0;
        docs::resolve_name(settings.print_name, sizeof settings.print_name);
        if (!settings.print_name[0] || settings.print_name[0] == '[') {
            settings.print_name[0] = 0;
            return 1;
        }
        if (!docs::file_exists(settings.print_name, sizeof settings.print_name)) {
            ui::prompt("DOCUMENT does Not Exist!");
            term::beep();
            continue;
        }
        // Loading the document replaces the text in memory: unsaved text
        // goes only when the user says so.
        if (text::text_changed && text::store_ready()) {
            ui::prompt("DISCARD unsaved text in memory? (Y/N): ");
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

// 1 when the DOS names a and b are one file, however each is spelled
// (letter case, another path, a link).
bool same_file(const char* a, const char* b) {
    platform::file_stamp sa, sb;
    return platform::dos_stamp(a, sa) == 0 && platform::dos_stamp(b, sb) == 0 && sa.dev == sb.dev &&
           sa.ino == sb.ino;
}

// The continuation names of the "CD:" statements of the document file name,
// in order (a statement's line ends with CR or 1Ah; LF bytes are soft breaks).
std::vector<std::string> continuations_of(const char* name) {
    std::vector<std::string> out;
    const int h = platform::dos_open(name, platform::dos_read_only);
    if (h < 0) return out;
    // state 0: text; 1..3: after 0Bh, matching "CD:"; 4: in the name.
    int state = 0;
    std::string cur;
    uint8_t buf[0x4000];
    int n;
    while ((n = platform::dos_read(h, buf, sizeof buf)) > 0 && out.size() < chain_max) {
        for (int i = 0; i < n; ++i) {
            const uint8_t c = buf[i];
            if (c == text::ch_lf && state > 0) continue;
            const uint8_t up = c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
            if (state == 4) {
                if (c == text::ch_cr || c == text::ch_end) {
                    out.push_back(cur);
                    state = 0;
                } else if (cur.size() < core::path_size - 1) {
                    cur += char(c);
                }
            } else if (state > 0 && up == uint8_t("CD:"[state - 1])) {
                state = state == 3 ? 4 : state + 1;
                cur.clear();
            } else {
                state = c == text::ch_format ? 1 : 0;
            }
        }
    }
    platform::dos_close(h);
    return out;
}

// The document of this job that the print-image name is (the document
// printed or a continuation of its chain, followed as far as chain_max
// documents), or "" when it is none of them.
std::string job_document_named(const char* image) {
    std::vector<std::string> todo;
    const char* first = settings.print_name[0] ? settings.print_name : settings.doc_name;
    if (first[0]) todo.emplace_back(first);
    std::vector<platform::file_stamp> seen;
    for (std::size_t i = 0; i < todo.size() && i < chain_max; ++i) {
        char name[core::path_size] = "";
        core::set_field(name, sizeof name, todo[i].c_str());
        if (!docs::file_exists(name, sizeof name)) continue;
        if (same_file(name, image)) return name;
        platform::file_stamp st;
        if (platform::dos_stamp(name, st) != 0) continue;
        bool again = false;
        for (const platform::file_stamp& o : seen)
            again = again || (o.dev == st.dev && o.ino == st.ino);
        if (again) continue;
        seen.push_back(st);
        for (const std::string& c : continuations_of(name))
            todo.push_back(c);
    }
    return "";
}

// The print-image file (step 9); 0 on Escape or when it cannot be made. A
// name that is a document of the job is refused and asked again.
uint16_t ask_image() {
    bool clear = true; // a refusal stays on the screen while the name is asked again
    for (;;) {
        if (clear) ui::clear_prompt_panel();
        clear = true;
        if (!commands::ask_doc_name("print", job.image_name, sizeof job.image_name)) return 0;
        if (docs::file_exists(job.image_name, sizeof job.image_name)) {
            const std::string doc = job_document_named(job.image_name);
            if (!doc.empty()) {
                const std::string text = "CANNOT Print into a Document being printed: " + doc;
                ui::prompt(text.c_str());
                term::attention_tone();
                clear = false;
                continue;
            }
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
        // A destination that can take no more (a full disk) ends the job.
        if (job.to_disk ? job.image.out.failed != 0 : platform::printer_failed())
            return pass_failed;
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
    sweep_chain_files();
    if (!dialogue()) return 0;
    job.rest_saved = 0;
    job.copy_no = 1;
    job.interrupted = 0;
    job.cont_pending = 0;
    job.incomplete.clear();
    job.pages_done = 0;
    platform::printer_discard();
    if (job.to_disk && !open_image(job.image_name)) {
        report("Cannot create print file!", job.image_name);
        return 0;
    }
    settings.in_doc = 1;
    page.top_blank = 0;
    while (job.copies > 0) {
        --job.copies;
        job.first_line_done = 0;
        if (!job.cont_pending) {
            if (job.copy_no > 1) count_copy_pages();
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
            if (!docs::read_doc(settings.print_name)) {
                job.incomplete = std::string(settings.print_name) + " could not be read";
                return end_job(0);
            }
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
