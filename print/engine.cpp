// The page engine. A page is page_lines text lines (spacing newlines
// included) between its top (three blank lines on the first page of a pass,
// else the header line and two blank lines, after top_blank lines) and its
// bottom (number and footer lines), filled to form_lines or ended by a form
// feed. All pages are laid out and counted; only the range is output.
#include "print/engine.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/aux_docs.h"
#include "core/params.h"
#include "core/settings.h"
#include "docs/docfile.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/ruler.h"
#include "editor/window.h"
#include "platform/dos_files.h"
#include "platform/export_host.h"
#include "platform/spool.h"
#include "print/state.h"
#include "term/key_codes.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/store.h"
#include "ui/message.h"

namespace print {

Page page;

namespace {

// The top of the page after a page end, as that page end decided it: the
// VM lines and the header in force then, and the printer codes met since,
// which follow the top. Written by end_page and send_codes, read by
// page_top; it waits there until something is printed on the new page.
struct OwedTop {
    int16_t blank_lines = 0;
    uint8_t header_on = 0;
    char header_text[sizeof page.header_text] = "";
    std::string codes;
};
OwedTop owed;

// Printer codes waiting behind an owed top; more than this prints the top.
constexpr std::size_t owed_codes_max = 4096;

// What the user must read after the pass (a print to disk or the printer
// paints it over with the menu at once): the first invalid statement, a
// chain that came back. Written by the statements, cleared at a job's start
// (reset_copy of copy 1) and when shown at the end of a pass (page_break).
struct PassNotes {
    std::string text;               // the message, "" for none
    uint8_t chain_stopped = 0;      // the text tells of a chain, not a statement
    std::vector<std::string> chain; // host paths of the chain's documents in this copy
    uint16_t continuations = 0;     // continuation passes begun in this copy
    uint8_t skip_rest = 0;          // a refused continuation ends its document
};
PassNotes notes;

// The page counter reaches the terminal at most this often while a print
// runs: a form of one line makes a page of every line, and a frame for each
// page was most of the work (the counter is in screen memory at once, and
// shown with the next frame). Written by finish_form only.
constexpr uint64_t counter_frame_ms = 50;
uint64_t counter_shown_ms = 0;

using core::params;
using core::settings;
using editor::Cell;
using editor::line_cells;
using text::marks;

constexpr uint8_t ch_blank = editor::ch_fill; // the blank byte the engine emits
constexpr uint8_t ch_form_feed = 0x0C;
constexpr uint16_t stmt_max = sizeof page.stmt - 1; // statement bytes read; a longer one is cut

struct StmtName {
    const char* name; // nullptr: the ruler-line test stands here
    Stmt kind;
};

constexpr StmtName stmt_names[] = {
    {"SL", st_sl},  {"SC", st_sc}, {"VM", st_vm},       {"SN", st_sn},      {"EN", st_en},
    {"EC", st_ec},  {"SJ", st_sj}, {"EJ", st_ej},       {"FS:", st_fs},     {"PS:", st_ps},
    {"GS:", st_gs}, {"PA", st_pa}, {"AP", st_ap},       {"\"", st_comment}, {"LS:", st_ls},
    {"F1", st_f1},  {"H1", st_h1}, {nullptr, st_ruler}, {"PC:", st_pc},     {"CD:", st_cd},
    {"C", st_c},
};

constexpr bool names_in_order() {
    for (unsigned i = 0; i < sizeof stmt_names / sizeof stmt_names[0]; ++i)
        if (stmt_names[i].kind != Stmt(i)) return false;
    return true;
}
static_assert(names_in_order(), "the statement names stand in the order of their kinds");

uint8_t upper(uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch;
}

bool line_end(uint8_t ch) {
    return ch == text::ch_cr || ch == text::ch_end;
}

bool digit(uint8_t ch) {
    return ch >= '0' && ch <= '9';
}

void read_statement(text::Pos line) {
    text::Cursor cur{line};
    text::get_char(cur); // the 0Bh
    uint16_t n = 0;
    for (;;) {
        const text::Pos here = cur.pos;
        text::next_char(cur);
        const uint8_t ch = cur.pos == here ? text::ch_end : cur.ch;
        if (ch == text::ch_lf) continue;
        if (line_end(ch) || n == stmt_max) {
            page.stmt[n] = line_end(ch) ? ch : text::ch_cr;
            return;
        }
        page.stmt[n++] = ch;
    }
}

int16_t center() {
    const editor::Ruler& r = editor::rulers.print_ruler;
    return int16_t((r.right - r.left) / 2 + r.left);
}

bool in_range() {
    return page.page_count >= job.first_page && page.page_count <= job.last_page;
}

void less(int16_t& counter, int16_t n) {
    counter = int16_t(counter - n);
    if (counter < 0) counter = 0;
}

// n blank bytes, at least one.
void blanks(int16_t n) {
    if (n < 1) n = 1;
    while (n-- > 0)
        emit(ch_blank);
}

void emit_text(const char* s) {
    while (*s)
        emit(uint8_t(*s++));
}

// A code list of the parameters: its bytes up to FFh, at most 20.
void emit_codes(const uint8_t* list) {
    for (int i = 0; i < 20 && list[i] != 0xFF; ++i)
        emit(list[i]);
}

void put_row_text(uint16_t col, uint16_t row, uint16_t cls, const char* text) {
    const uint8_t keep = settings.cur_attr;
    settings.cur_attr = term::attr_of(cls);
    term::goto_cell(col, row);
    term::put_str(text);
    settings.cur_attr = keep;
}

uint16_t text_rows() {
    return uint16_t(settings.text_bottom - settings.text_top + 1);
}

// Escape seen while printing. Polls between lines only look for a key (no
// wait, no screen update); the one at each page end lets the screen show the
// new page number.
void poll_interrupt(bool present = false) {
    if (present) term::idle_due(0); // a look that shows the screen, never a wait
    const uint16_t key = present ? term::get_key() : poll_key();
    if (key == term::keys::esc) job.interrupted = 1;
}

// One line further on the display: a pause when the window is full, then
// the window scrolls and the output starts again at column 0.
void display_new_line() {
    if (--page.disp_left <= 0) {
        page.disp_left = int16_t(text_rows());
        term::show_staged();
        put_row_text(18, settings.bottom_row, 6, "Display Full; Key SPACE to Continue: ");
        term::click_tone();
        const uint16_t key = term::wait_key();
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(18, settings.bottom_row);
        term::put_repeat(' ', 40);
        if (key == term::keys::esc) job.interrupted = 1;
    }
    const uint16_t ext = editor::render.ext_mode;
    editor::render.ext_mode = 0; // the scroll covers the text window only
    editor::scroll_up();
    editor::render.ext_mode = ext;
    term::blank_scrolled_row(settings.win_bottom);
    home_output();
}

void new_line() {
    if (!in_range()) return;
    if (job.to_display) {
        display_new_line();
    } else {
        emit(text::ch_cr);
        emit(text::ch_lf);
    }
    poll_interrupt();
}

void number_line() {
    if (!in_range()) return;
    new_line();
    new_line();
    char num[40];
    if (page.number_copies) {
        blanks(int16_t(page.num_indent + 7));
        std::snprintf(num, sizeof num, "Page %d of Copy %d", page.page_no, job.copy_no - 1);
        emit_text(num);
    } else if (page.number_pages) {
        blanks(page.num_indent);
        std::snprintf(num, sizeof num, "-%d-", page.page_no);
        emit_text(num);
    }
    new_line();
    less(page.form_left, 3);
}

void footer_line() {
    if (!in_range()) return;
    int16_t count = 1;
    if (!page.number_pages && !page.number_copies) {
        new_line();
        count = 2;
    }
    if (page.footer_on) emit_text(page.footer_text);
    new_line();
    less(page.form_left, count);
}

// The rest of the form, then the counters of the next page.
void finish_form() {
    if (in_range()) {
        if (page.form_lines == 0 && !job.to_display) {
            emit(ch_form_feed);
        } else {
            for (int16_t n = page.form_left; n > 0; --n)
                new_line();
        }
    }
    ++page.page_no;
    ++page.page_count;
    page.page_left = page.page_lines;
    page.form_left = page.form_lines;
    const uint8_t keep = settings.cur_attr;
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(49, uint16_t(settings.top_row + 1));
    char num[8];
    std::snprintf(num, sizeof num, "%u", unsigned(page.page_count));
    term::put_plain(num);
    settings.cur_attr = keep;
    home_output();
    const uint64_t now = platform::monotonic_ms();
    const bool show = job.to_display || now - counter_shown_ms >= counter_frame_ms;
    if (show) counter_shown_ms = now;
    poll_interrupt(show);
}

void blank_bottom_row() {
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(0, settings.bottom_row);
    term::put_repeat(' ', 80);
}

// ask (class 6, column 18 of the bottom row) with the attention tone, until
// any key; the row is blank again afterwards.
void wait_on_bottom_row(const char* ask) {
    put_row_text(18, settings.bottom_row, 6, ask);
    term::attention_tone();
    term::wait_key();
    blank_bottom_row();
    home_output();
}

// A message that must be read: it stays, with a request for a key on the
// bottom row, until a key is pressed.
void show_until_key(const std::string& text) {
    ui::prompt(text.c_str());
    wait_on_bottom_row("Key SPACE to Continue: ");
}

// Keeps a message for the end of the pass; the first one of a kind stays.
void note_for_pass(const std::string& text, bool chain) {
    if (job.to_display) return; // the display's end of document waits anyway
    if (!notes.text.empty() && (notes.chain_stopped || !chain)) return;
    notes.text = text;
    notes.chain_stopped = chain ? 1 : 0;
}

void send_owed_codes() {
    for (const char c : owed.codes)
        send_byte(uint8_t(c));
    owed.codes.clear();
}

// Only pages that were output wait for the user.
void page_pause(bool was_output) {
    if (!job.pause_each_page || job.to_disk || !was_output) return;
    blank_bottom_row();
    wait_on_bottom_row("END of Page; Key SPACE to Continue: ");
}

// The top of a page after the first, as its page end decided it: the VM
// lines, the header, two blank lines; then the codes met since that page
// end. It waits (top_due) until something is printed on that page.
void page_top() {
    page.top_due = 0;
    page.page_used = 1;
    for (int16_t n = owed.blank_lines; n > 0; --n)
        new_line();
    if (in_range()) {
        if (owed.header_on) emit_text(owed.header_text);
        new_line();
        new_line();
        new_line();
        less(page.form_left, 3);
    }
    send_owed_codes();
}

// The bottom of the page and its form; the next page's top waits, with the
// VM lines and the header in force now.
void end_page() {
    const bool was_output = in_range();
    number_line();
    footer_line();
    finish_form();
    page_pause(was_output);
    owed.blank_lines = page.top_blank;
    owed.header_on = page.header_on;
    std::memcpy(owed.header_text, page.header_text, sizeof owed.header_text);
    page.top_due = 1;
    page.page_used = 0;
}

// One newline counted into the form and the page; the page ends at its last.
void advance() {
    page.page_used = 1;
    new_line();
    --page.form_left;
    if (--page.page_left == 0) end_page();
}

// ---- Statements ----

void copy_text_arg(char* out, unsigned size) {
    unsigned i = 2;
    if (page.stmt[i] == ':' || page.stmt[i] == ',') ++i;
    for (unsigned d = 0; d < 5 && digit(page.stmt[i]); ++d)
        ++i;
    unsigned n = 0;
    while (!line_end(page.stmt[i]) && n + 1 < size)
        out[n++] = char(page.stmt[i++]);
    out[n] = 0;
}

void send_codes() {
    unsigned i = 0;
    while (page.stmt[i] != ':') {
        if (line_end(page.stmt[i])) return;
        ++i;
    }
    while (page.stmt[i] == ':' || page.stmt[i] == ',') {
        ++i;
        uint32_t v = 0;
        for (unsigned d = 0; d < 5 && digit(page.stmt[i]); ++d)
            v = v * 10 + uint32_t(page.stmt[i++] - '0');
        // Codes for the printer do not go out behind a preview on the
        // display: there they would make a print job of their own.
        if (job.to_display) continue;
        if (page.top_due && owed.codes.size() >= owed_codes_max) page_top();
        if (page.top_due)
            owed.codes.push_back(char(v)); // they follow the top of the new page
        else
            send_byte(uint8_t(v));
    }
}

// The host path of a document name: how the chain knows a document again.
std::string doc_identity(const char* name) {
    char path[platform::host_path_max];
    return platform::dos_host_path(name, path, sizeof path) == 0 ? std::string(path)
                                                                 : std::string(name);
}

// A continuation that names a document of this copy's chain again would
// print for ever: it is refused, and the document it stands in ends there
// (the first document goes on after the statement, as after a chain).
bool chain_comes_back() {
    const std::string id = doc_identity(page.cont_name);
    for (const std::string& seen : notes.chain)
        if (seen == id) {
            const std::string text =
                std::string("CONTINUATION Document Printed Before: ") + page.cont_name;
            ui::prompt(text.c_str());
            term::beep();
            note_for_pass(text, true);
            return true;
        }
    notes.chain.push_back(id);
    return false;
}

// The end byte of the document that holds line.
text::Pos doc_end(text::Pos line) {
    text::Cursor cur{line};
    text::get_char(cur);
    while (cur.ch != text::ch_end) {
        const text::Pos here = cur.pos;
        text::next_char(cur);
        if (cur.pos == here) break;
    }
    return cur.pos;
}

void continuation() {
    unsigned i = 0;
    while (page.stmt[i] != ':')
        ++i;
    ++i;
    unsigned n = 0;
    while (!line_end(page.stmt[i]) && n < sizeof page.cont_name - 1)
        page.cont_name[n++] = char(page.stmt[i++]);
    page.cont_name[n] = 0;
    while (!docs::file_exists(page.cont_name, sizeof page.cont_name)) {
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(1, settings.input_row);
        term::put_repeat(' ', settings.input_width);
        ui::prompt("CONTINUATION Document Not Found: ");
        char shown[30];
        docs::fitted_name(page.cont_name, 29, shown);
        put_row_text(50, settings.msg_row, 6, shown);
        term::beep();
        if (!commands::ask_doc_name("CONTINUATION", page.cont_name, sizeof page.cont_name)) {
            job.interrupted = 1;
            break;
        }
    }
    if (!job.interrupted && chain_comes_back()) {
        notes.skip_rest = notes.continuations > 0 ? 1 : 0;
        return;
    }
    ++job.copies;
    --job.copy_no;
    if (!job.interrupted) {
        job.cont_pending = 1;
        ++notes.continuations;
    }
    core::set_field(settings.print_name, sizeof settings.print_name, page.cont_name);
}

void invalid_statement() {
    ui::prompt("INVALID Format Statement: ");
    const uint8_t keep = settings.cur_attr;
    settings.cur_attr = term::attr_of(5);
    term::goto_cell(42, settings.msg_row);
    std::string text = "INVALID Format Statement: ";
    for (unsigned i = 0; i < 2; ++i) {
        const bool none = line_end(page.stmt[i]) || (i == 1 && line_end(page.stmt[0]));
        const uint8_t ch = none ? ' ' : page.stmt[i];
        term::put_char(ch);
        text += char(ch);
    }
    settings.cur_attr = keep;
    term::beep();
    note_for_pass(text, false);
}

// Carries out the statement of the line at line; a "C" line clears
// stmt_line so that the line is printed.
void do_statement(text::Pos line) {
    read_statement(line);
    Stmt kind = match_statement(page.stmt);
    if (kind == st_ruler && !editor::is_ruler_line(line)) kind = st_invalid;
    const int32_t n = numeric_arg(page.stmt);
    switch (kind) {
    case st_sl:
        // A line count beyond the page ends the page at the next line.
        page.page_left = int16_t(params.page_size - n);
        if (page.page_left < 1) page.page_left = 1;
        break;
    case st_sc:
        page.page_no = int16_t(n);
        page.number_copies = 1;
        page.num_indent = int16_t(center() - 15);
        break;
    case st_vm: page.top_blank = int16_t(n); break;
    case st_sn:
        page.page_no = int16_t(n);
        page.number_pages = 1;
        page.num_indent = int16_t(center() - 4);
        break;
    case st_en: page.number_pages = 0; break;
    case st_ec: page.number_copies = 0; break;
    case st_sj: page.justify = 1; break;
    case st_ej: page.justify = 0; break;
    case st_fs:
        if (page.form_left == page.form_lines) page.form_left = int16_t(n);
        page.form_lines = int16_t(n);
        break;
    case st_ps:
        if (page.page_left == page.page_lines) page.page_left = int16_t(n);
        page.page_lines = int16_t(n);
        break;
    case st_gs:
        if (uint16_t(page.page_left) < uint16_t(n)) page_break(0);
        break;
    case st_pa: job.pause_each_page = 1; break;
    case st_ap: page_break(0); break;
    case st_comment: break;
    case st_ls: page.spacing = int16_t(n); break;
    case st_f1:
        page.footer_on = 1;
        copy_text_arg(page.footer_text, sizeof page.footer_text);
        break;
    case st_h1:
        page.header_on = 1;
        copy_text_arg(page.header_text, sizeof page.header_text);
        break;
    case st_ruler:
        marks[text::ruler_pos] = line;
        editor::read_ruler(editor::rulers.print_ruler);
        break;
    case st_pc: send_codes(); break;
    case st_cd: continuation(); break;
    case st_c: page.stmt_line = 0; break;
    case st_invalid: invalid_statement(); break;
    }
}

// ---- Text lines ----

struct LineShape {
    uint16_t first, last;
    uint16_t extra, rem;
};

// The widened space of a justified line: extra blanks, one more while rem lasts.
uint16_t space_width(LineShape& s) {
    uint16_t n = s.extra ? s.extra : 1;
    if (s.rem > 0) {
        ++n;
        --s.rem;
    }
    return n;
}

bool has(const Cell& c, uint8_t bit) {
    return (c.attr & text::attr_flag) && (c.attr & bit);
}

// The line again after a CR: ch (FFh: the cell's own character) under or
// over the cells that have mask, blanks elsewhere.
void overprint(const LineShape& shape, uint8_t ch, uint8_t mask) {
    LineShape s = shape;
    emit(text::ch_cr);
    blanks(int16_t(s.first));
    for (uint16_t i = s.first; i <= s.last; ++i) {
        const Cell& c = line_cells[i];
        if (c.ch == ' ') {
            const uint8_t b = mask == text::attr_undl && has(c, mask) ? '_' : ch_blank;
            for (uint16_t k = space_width(s); k > 0; --k)
                emit(b);
        } else if (c.ch == 0xFF) {
            break;
        } else if (has(c, mask)) {
            emit(ch == 0xFF ? c.ch : ch);
        } else {
            emit(ch_blank);
        }
    }
}

// Blanks before a line's text. A leading "-" is text ("-5 degrees").
bool skipped_at_start(uint8_t ch) {
    return ch == ' ' || ch == text::ch_tab || ch == ch_blank;
}

// Prints the cells of the line laid out in line_cells: nothing for a line
// without text, else the text, its user codes and its overprints.
void print_cells() {
    const uint16_t count = editor::cell_count;
    if (count == 0) return;
    LineShape s{1, uint16_t(count - 1), 0, 0};
    bool keep_last = false; // a hyphen ends the line and stays
    if (line_cells[s.last].ch == '-') {
        s.last = count;
    } else if (line_cells[count].ch == '-') { // the hyphen of a syllable break
        s.last = count;
        keep_last = true;
    }
    while (s.first < count && skipped_at_start(line_cells[s.first].ch))
        ++s.first;
    if (line_end(line_cells[s.first].ch)) return;
    bool hard_end = false;
    if (!keep_last) {
        while (s.last > 0 && editor::is_blank(line_cells[s.last].ch))
            --s.last;
        if (line_end(line_cells[s.last].ch)) {
            hard_end = true;
            --s.last;
        }
    }
    const uint16_t right = editor::rulers.print_ruler.right;
    if (page.justify && !hard_end && s.last <= right && right != s.last) {
        uint16_t gaps = 0;
        for (uint16_t i = uint16_t(s.first + 1); i <= s.last; ++i)
            if (line_cells[i].ch == ' ' || line_cells[i].ch == ch_blank) ++gaps;
        if (gaps) {
            const uint16_t slack = uint16_t(right - s.last);
            s.extra = uint16_t((slack + gaps) / gaps);
            s.rem = uint16_t((slack + gaps) % gaps);
        }
    }
    const LineShape shape = s;
    blanks(int16_t(s.first));
    bool bold = false, undl = false;
    for (uint16_t i = s.first; i <= s.last; ++i) {
        const Cell& c = line_cells[i];
        if (c.ch == ' ') {
            for (uint16_t k = space_width(s); k > 0; --k)
                emit(ch_blank);
            undl = undl || has(c, text::attr_undl);
            bold = bold || has(c, text::attr_bold);
            continue;
        }
        if (c.ch == 0xFF) break;
        // A hard space prints as a space whatever glyph the display uses.
        const uint8_t glyph = c.ch == text::ch_hard_space ? ' ' : term::glyph_of(c.ch);
        for (int k = 0; k < 4; ++k)
            if (has(c, text::attr_user[k])) emit_codes(params.user[k].set_codes);
        emit(glyph);
        for (int k = 0; k < 4; ++k)
            if (has(c, text::attr_user[k])) emit_codes(params.user[k].reset_codes);
        undl = undl || has(c, text::attr_undl);
        bold = bold || has(c, text::attr_bold);
    }
    if (!job.to_display) {
        if (undl) overprint(shape, '_', text::attr_undl);
        if (bold) overprint(shape, 0xFF, text::attr_bold);
    }
}

// The top of the first page of a pass: three blank lines, then top_blank.
void first_top() {
    job.first_line_done = 1;
    page.page_used = 1;
    for (int i = 0; i < 3; ++i)
        new_line();
    less(page.form_left, 3);
    for (int16_t n = page.top_blank; n > 0; --n)
        new_line();
}

// line_pos moves past the hard end of the statement laid out last: one that
// the layout broke into several lines is passed as a whole.
void past_statement() {
    text::Cursor cur;
    for (unsigned guard = 0; guard < 64; ++guard) {
        const uint16_t count = editor::cell_count;
        const bool ended = count == 0 || line_end(line_cells[count - 1].ch);
        marks[text::line_pos] = marks[text::next_line];
        if (ended) return;
        editor::layout_line(editor::lay_print, 0, 0, cur);
    }
}

} // namespace

Stmt match_statement(const uint8_t* s) {
    for (const StmtName& e : stmt_names) {
        if (!e.name) {
            const uint8_t c0 = upper(s[0]);
            if (c0 == '-' || c0 == 'T' || (c0 == 'L' && upper(s[1]) != 'S')) return st_ruler;
            continue;
        }
        unsigned i = 0;
        while (e.name[i] && upper(s[i]) == uint8_t(e.name[i]))
            ++i;
        if (!e.name[i]) return e.kind;
    }
    return st_invalid;
}

int32_t numeric_arg(const uint8_t* s) {
    unsigned i = 0;
    while (i < 2 && !line_end(s[i]))
        ++i;
    if (s[i] != ':' && s[i] != ',') return 1;
    ++i;
    if (line_end(s[i])) return 0;
    int32_t n = 0;
    for (unsigned d = 0; d < 5; ++d, ++i) {
        if (s[i] == text::ch_cr) return n;
        if (s[i] == text::ch_end) return 0;
        if (!digit(s[i])) return 1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

uint16_t poll_key() {
    return term::key_ready() ? term::take_key() : 0;
}

void reset_copy() {
    page.page_no = 1;
    page.page_count = 1;
    page.header_on = page.footer_on = 0;
    page.justify = page.number_pages = page.number_copies = 0;
    page.spacing = 1;
    page.form_lines = int16_t(job.to_display ? params.page_size : params.form_size);
    page.form_left = page.form_lines;
    page.page_lines = int16_t(params.page_size);
    page.page_left = page.page_lines;
    page.disp_left = int16_t(text_rows());
    page.disp_col = 0;
    page.top_due = 0;
    page.page_used = 0;
    owed.codes.clear();
    if (job.copy_no <= 1) notes.text.clear(); // a new job
    notes.chain_stopped = 0;
    notes.chain.clear();
    notes.continuations = 0;
    notes.skip_rest = 0;
    if (settings.print_name[0]) notes.chain.push_back(doc_identity(settings.print_name));
}

void home_output() {
    page.disp_col = 0;
    term::goto_cell(0, uint16_t(settings.bottom_row - 3));
}

void send_byte(uint8_t ch) {
    if (ch == ch_blank || ch == text::ch_end || ch == text::ch_hard_space || ch == 0xFA) ch = ' ';
    if (job.to_disk)
        job.image.push_back(char(ch));
    else
        platform::printer_put(ch);
}

void emit(uint8_t ch) {
    if (!job.to_display) {
        if (in_range()) send_byte(ch);
        return;
    }
    if (ch == text::ch_lf || page.disp_col > settings.right_col || !in_range()) return;
    const uint8_t shown = ch == ' ' ? ch : term::glyph_of(ch);
    const uint16_t row = uint16_t(settings.bottom_row - 3);
    // The display pass reaches the terminal when the screen is full.
    const uint8_t keep = settings.cur_attr;
    settings.cur_attr = term::attr_of(0);
    term::stage_at(page.disp_col, row);
    term::stage_char(shown);
    settings.cur_attr = keep;
    ++page.disp_col;
}

void page_break(uint16_t last) {
    if (last && !page.page_used) { // nothing was printed on this page
        page.top_due = 0;
        send_owed_codes();
    } else {
        if (page.top_due) page_top();
        while (page.page_left > 0) {
            new_line();
            --page.form_left;
            --page.page_left;
        }
        end_page();
    }
    if (!last) return;
    page.top_due = 0;
    if (!notes.text.empty()) show_until_key(notes.text);
    notes.text.clear();
}

void print_line() {
    page.stmt_line = 0;
    text::Cursor cur;
    editor::layout_line(editor::lay_print, 0, 0, cur);
    const text::Pos line = marks[text::lay_pos];
    cur.pos = line;
    if (text::get_char(cur) == text::ch_format) {
        page.stmt_line = 1;
        do_statement(line);
        if (page.stmt_line && notes.skip_rest) {
            notes.skip_rest = 0;
            marks[text::line_pos] = doc_end(line);
            return;
        }
        if (page.stmt_line) {
            // The statement may have moved line_pos (a continuation): the
            // layout of this line is taken again to find its end.
            marks[text::line_pos] = line;
            editor::layout_line(editor::lay_print, 0, 0, cur);
            past_statement();
            return;
        }
        // A "C" line: its marker and the "C" print as blanks.
        for (uint16_t i = 0; i + 1 < editor::cell_count; ++i) {
            if (line_cells[i].ch == text::ch_format) {
                line_cells[i] = {0, ' '};
                line_cells[i + 1] = {0, ' '};
                break;
            }
        }
    }
    // A pass that begins on a page whose top is owed prints that top first.
    if (page.top_due) page_top();
    if (!job.first_line_done) first_top();
    print_cells();
    for (int16_t n = page.spacing; n > 0; --n)
        advance();
    marks[text::line_pos] = marks[text::next_line];
}

} // namespace print
