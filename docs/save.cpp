// Save, quit and abandon. A question box saves the cells under it in a heap
// buffer and puts them back before the dialogue goes on; when no buffer can
// be had the question is asked on its line form, so the screen stays whole.
#include "docs/save.h"

#include "core/settings.h"
#include "docs/docfile.h"
#include "docs/import.h"
#include "platform/file_save.h"
#include "platform/near_heap.h"
#include "term/key_codes.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/message.h"
#include "ui/panel.h"
#include "ui/questions.h"
#include "ui/rect.h"

namespace docs {

using core::settings;

namespace {

// The question box, 21 x 3 cells in the middle of the screen.
ui::rect box_rect() {
    const uint16_t top = static_cast<uint16_t>(settings.top_row + 6);
    return ui::rect{30, top, 50, static_cast<uint16_t>(top + 2)};
}

// An open question box: the cells under it and the attribute before it.
struct Box {
    uint16_t under = 0;
    uint8_t kept_attr = 0;
};

// Draws the box with text at column offset col in class 6. 0 when the cells
// under it cannot be kept (a screen that cannot be read back, or no memory
// free): nothing is drawn then.
uint16_t open_box(Box& b, uint16_t col, const char* text) {
    if (!term::screen_readable()) return 0;
    const ui::rect r = box_rect();
    b.under = platform::near_alloc(ui::rect_size(r));
    if (!b.under) return 0;
    b.kept_attr = settings.cur_attr;
    settings.cur_attr = term::attr_of(6);
    ui::rect_save(0, r, b.under);
    ui::rect_frame(r, 1);
    ui::rect_text(col, 1, r, text);
    return 1;
}

void close_box(Box& b) {
    settings.cur_attr = b.kept_attr;
    ui::rect_save(1, box_rect(), b.under);
    platform::near_free(b.under);
    b.under = 0;
}

void blank_name_row() {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(0, static_cast<uint16_t>(settings.top_row + 1));
    term::put_repeat(' ', 40);
}

// A message with the output position n columns right of msg_col.
void prompt_at(const char* text, uint16_t n) {
    ui::prompt(text);
    term::goto_cell(static_cast<uint16_t>(settings.msg_col + n), settings.msg_row);
}

// "Save document?": 1 yes, 0 no, 2 Escape.
uint16_t ask_save() {
    Box b;
    const bool boxed = open_box(b, 3, "Save document?");
    if (!boxed)
        ui::put_blinking_word(0, static_cast<uint16_t>(settings.top_row + 1),
                              "SAVE Current Document on Disk? ");
    term::click_tone();
    const uint16_t answer = ui::ask_yes_no();
    if (boxed) close_box(b);
    blank_name_row();
    return answer;
}

// "Are You Sure?" after declining the save: 1 for Y, 0 for N or Escape.
uint16_t confirm_no_save() {
    Box b;
    const bool boxed = open_box(b, 3, "Are You Sure?");
    if (!boxed) prompt_at("Are You Sure?", 14);
    term::attention_tone();
    const uint16_t answer = ui::yes_no_key();
    if (boxed) close_box(b);
    return answer;
}

// The document name on the status row, leaving the message line alone.
void show_name() {
    const uint8_t keep = settings.cur_attr;
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(5, settings.top_row);
    term::put_repeat(' ', 29);
    term::goto_cell(5, settings.top_row);
    char shown[30];
    fitted_name(settings.doc_name[0] ? settings.doc_name : "[Untitled]", 29, shown);
    term::put_plain(shown);
    settings.cur_attr = keep;
}

bool untitled() {
    return settings.doc_name[0] == 0 || settings.doc_name[0] == '[';
}

// 1 when both names are one file (however spelt, through links too).
bool same_file(const char* a, const char* b) {
    platform::file_stamp x, y;
    return platform::dos_stamp(a, x) == 0 && platform::dos_stamp(b, y) == 0 && x.ino == y.ino &&
           x.dev == y.dev;
}

// Asks for a name until one is free to write (1) or Escape (0). offer, when
// given, stands in the field at first; kept names a file never written.
uint16_t ask_name(const char* offer = nullptr, const char* kept = nullptr) {
    for (bool first = true;; first = false) {
        settings.doc_name[0] = 0;
        if (first && offer) core::set_field(settings.doc_name, sizeof settings.doc_name, offer);
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(0, static_cast<uint16_t>(settings.top_row + 1));
        term::put_plain("ENTER Name of Document: ");
        // The field is 14 wide; the name buffer holds 30 bytes.
        if (!ui::edit_text(settings.doc_name, sizeof settings.doc_name, 14, term::keys::enter, 0x20,
                           0x7A, 1)) {
            settings.doc_name[0] = 0;
            blank_name_row();
            return 0;
        }
        show_name();
        if (!settings.doc_name[0]) continue;
        if (kept && same_file(settings.doc_name, kept)) {
            ui::prompt("The imported file stays: ENTER another Name.");
            term::beep();
            settings.doc_name[0] = 0;
            show_name();
            continue;
        }
        if (platform::dos_read_only_file(settings.doc_name)) {
            ui::prompt("READ-ONLY Document! ENTER another Name.");
            term::beep();
            settings.doc_name[0] = 0;
            show_name();
            continue;
        }
        if (file_exists(settings.doc_name, sizeof settings.doc_name)) {
            ui::prompt("Rewrite existing Document? ");
            term::attention_tone();
            if (ui::ask_yes_no() != 1) {
                settings.doc_name[0] = 0;
                show_name();
                continue;
            }
        }
        // A name of the same marker as the kept file's is held already.
        if (!(kept && same_marker(settings.doc_name, kept)) && !lock_doc(settings.doc_name)) {
            settings.doc_name[0] = 0;
            show_name();
            continue;
        }
        return 1;
    }
}

} // namespace

uint16_t save_doc(uint8_t ask) {
    settings.doc_saved = 0;
    while (ask) {
        const uint16_t answer = ask_save();
        if (answer == 2) return 0;
        if (answer == 1) break;
        if (untitled()) return 1;
        if (confirm_no_save()) return 1;
    }
    if (untitled()) {
        settings.doc_name[0] = 0;
        if (!ask_name()) return 0;
    } else if (imported()) {
        // An import never writes over the file it came from: the text goes
        // under a document name (NAME.DOC offered), which then holds the marker.
        char source[sizeof settings.doc_name];
        core::set_field(source, sizeof source, settings.doc_name);
        char offer[derived_size];
        document_name(source, offer);
        if (!ask_name(offer, source)) {
            core::set_field(settings.doc_name, sizeof settings.doc_name, source);
            show_name();
            return 0;
        }
        if (!same_marker(source, settings.doc_name)) unlock_doc(source);
    } else if (platform::dos_read_only_file(settings.doc_name)) {
        // Never replaced: the text goes under another name, which then
        // becomes the document's (and holds its marker instead).
        ui::prompt("READ-ONLY Document! ENTER another Name.");
        term::attention_tone();
        char old_name[sizeof settings.doc_name];
        core::set_field(old_name, sizeof old_name, settings.doc_name);
        if (!ask_name()) {
            core::set_field(settings.doc_name, sizeof settings.doc_name, old_name);
            show_name();
            return 0;
        }
        unlock_doc(old_name);
    } else if (changed_on_disk(settings.doc_name)) {
        prompt_at("Document changed on disk since loaded; overwrite? (Y/N): ", 56);
        term::attention_tone();
        const uint16_t answer = ui::ask_yes_no();
        ui::clear_msg();
        if (answer != 1) return 0;
    }
    ui::prompt("SAVING Current Document on Disk:");
    const uint16_t ok = write_doc(settings.doc_name, text::store.text_base, to_end);
    blank_name_row();
    if (!ok) return 0;
    import_done();
    note_on_disk(settings.doc_name);
    settings.doc_saved = 1;
    text::text_changed = 0;
    return 1;
}

uint16_t quit_question() {
    prompt_at("QUIT editing WITHOUT saving Document? (Y/N): ", 44);
    term::quit_tone();
    const uint16_t answer = ui::ask_yes_no();
    ui::clear_msg();
    return answer == 1 ? 1 : 0;
}

uint16_t abandon_doc() {
    Box b;
    const bool boxed = open_box(b, 2, "Abandon document?");
    if (!boxed) {
        ui::clear_panel();
        ui::put_blinking_word(20, static_cast<uint16_t>(settings.text_top + 5),
                              "ABANDON current document? (Y/N): ");
    }
    term::quit_tone();
    const uint16_t answer = ui::ask_yes_no();
    if (boxed) close_box(b);
    if (answer == 1) {
        term::clear_screen();
        return 1;
    }
    ui::clear_panel();
    return 0x6E;
}

} // namespace docs
