// The screen: row 0 the title, rows 2-12 the lines around the word (its own
// line on row 7), row 14 the word, rows 16-18 the suggestions, row 22 the
// message line, row 24 the keys. Only the check loop changes the document.
#include "spell/checker.h"

#include "core/settings.h"
#include "platform/spell_dict.h"
#include "platform/spell_host.h"
#include "spell/dictionary.h"
#include "spell/document.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/shadow.h"
#include "term/std_io.h"
#include "term/tty.h"
#include "term/video.h"
#include "ui/message.h"
#include "ui/questions.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace spell {

namespace {

using core::settings;

constexpr const char usage_text[] =
    "usage: ririviv [-a] [-d DICTIONARY] [--] DOCUMENT [SPECIAL]\n"
    "Checks the spelling of a Quorvel document word by word with hunspell.\n"
    "  DOCUMENT       the document; it is rewritten only when a word was replaced\n"
    "  SPECIAL        the special dictionary, one word a line (default KWSSPEC.DIC),\n"
    "                 created when the first word is added\n"
    "  -a             ANSI mode: the screen as escape sequences on standard output\n"
    "  -d DICTIONARY  hunspell's dictionary: a language such as de_DE, or the path\n"
    "                 of its .dic file; by default the language of LC_ALL,\n"
    "                 LC_MESSAGES or LANG, else en_US (searched in DICPATH, then\n"
    "                 /usr/share/hunspell)\n"
    "  -h, --help     this text\n"
    "  --version      the program's name and version\n"
    "  --             the end of the options: the words after it are names\n"
    "Keys: 1-9 take a suggestion, R type a replacement, S or Space skip the word,\n"
    "A skip it everywhere, D add it to the special dictionary, Q quit keeping the\n"
    "changes, Esc quit without them.\n";

constexpr const char version_text[] = "ririviv (Quorvel) 3.1\n";

// Names the keys that decide handles, so the two change together. put_text shows at most 80
// characters of it.
constexpr const char help_line[] =
    " 1-9 Take  R Replace  S Skip  A Skip all  D Dictionary  Q Quit  Esc Abandon";

constexpr uint16_t title_row = 0;
constexpr uint16_t context_top = 2;
constexpr uint16_t context_rows = 11;
// 2 + 11 / 2 = 7, which leaves five rows of context above the word's line and five below.
constexpr uint16_t word_row = context_top + context_rows / 2;
constexpr uint16_t unknown_row = 14;
constexpr uint16_t suggest_row = 16;
constexpr uint16_t suggest_cols = 3;
constexpr uint16_t suggest_width = 26;
// One digit key for each offer, and just what three rows of suggest_cols hold.
constexpr std::size_t suggest_max = 9;
constexpr uint16_t message_row = 22;
constexpr uint16_t keys_row = 24;
constexpr uint8_t rule_char = 0xC4;

// Display classes of the output layer.
constexpr uint16_t cls_normal = 0, cls_underline = 1, cls_highlight = 6, cls_bright = 8;
// Reverse video in monochrome and in ANSI mode (as sent: SGR 7).
constexpr uint8_t mono_reverse = 0x70;
// Colour attributes for the word asked about, in order of choice: black on
// light grey first (the colour screen's reverse video).
constexpr uint8_t mark_colours[] = {0x70, 0x4F, 0x2F, 0x0E};
constexpr uint8_t bold_bit = 0x08, underline_bit = 0x01;

// Everything one run gathers. checker_main resets it before the command line is read, so the
// defaults here hold for whatever the user leaves out.
struct Run {
    std::string doc_name;
    std::string special = "KWSSPEC.DIC";
    std::string dict_choice;
    std::string lang;
    Document doc;
    // Words are kept exactly as spelled in the text: skipping "Foo" does not skip "foo".
    std::set<std::string> skip_all;
    // Serves the closing message only; whether the file is written depends on doc.changed.
    int replaced = 0;
};

Run run;

// Text that would pass column 79 is cut, not wrapped, so a long document name cannot spill into
// the next row. settings.cur_attr stays at cls afterwards.
void put_text(uint16_t col, uint16_t row, uint16_t cls, const std::string& s) {
    term::goto_cell(col, row);
    settings.cur_attr = term::attr_of(cls);
    for (char c : s) {
        if (col++ >= 80) break;
        term::put_char(uint8_t(c));
    }
}

void blank_row(uint16_t row, uint16_t cls = cls_normal) {
    term::goto_cell(0, row);
    settings.cur_attr = term::attr_of(cls);
    term::put_repeat(' ', 80);
}

void rule_row(uint16_t row) {
    term::goto_cell(0, row);
    settings.cur_attr = term::attr_of(cls_normal);
    term::put_repeat(rule_char, 80);
}

// The attribute of the word asked about: one that no text of the document
// is shown in (plain, bold or underlined), whatever the colours chosen.
uint8_t mark_attr() {
    if (settings.mono) return mono_reverse;
    const uint8_t taken[] = {term::attr_of(cls_normal), term::attr_of(cls_underline),
                             term::attr_of(cls_bright)};
    for (uint8_t a : mark_colours) {
        bool free = true;
        for (uint8_t t : taken)
            free = free && t != a;
        if (free) return a;
    }
    return mono_reverse; // not reached: four candidates, three taken at most
}

// The cells of the line [begin, end) from column shift on, on row; the
// bytes [mark_begin, mark_end) are marked (mark_attr).
void paint_line(uint16_t row, std::size_t begin, std::size_t end, std::size_t shift,
                std::size_t mark_begin, std::size_t mark_end) {
    blank_row(row);
    std::size_t col = 0;
    uint8_t attr = 0;
    for (std::size_t i = begin; i < end; ++i) {
        uint8_t b = run.doc.bytes[i];
        if (b >= 0x80) {
            attr = b;
            continue;
        }
        if (b == 0) continue;
        if (col >= shift && col - shift < 80) {
            uint16_t cls = cls_normal;
            if (attr & bold_bit)
                cls = cls_bright;
            else if (attr & underline_bit)
                cls = cls_underline;
            term::goto_cell(uint16_t(col - shift), row);
            settings.cur_attr = i >= mark_begin && i < mark_end ? mark_attr() : term::attr_of(cls);
            term::put_char(term::glyph_of(b));
        }
        ++col;
        attr = 0;
    }
}

// Columns of the line before byte at (attribute bytes take none).
std::size_t column_of(std::size_t begin, std::size_t at) {
    std::size_t col = 0;
    // Has to skip the same bytes as paint_line, or the shift worked out from it would not fit the
    // painted columns.
    for (std::size_t i = begin; i < at; ++i)
        if (run.doc.bytes[i] < 0x80 && run.doc.bytes[i] != 0) ++col;
    return col;
}

void paint_context(const Word& w) {
    std::size_t b, e;
    line_around(run.doc, w.begin, b, e);
    std::size_t end_col = column_of(b, w.end < e ? w.end : e);
    // A word ending at column 77 needs no shift. One ending at column 90 shifts the view by 30 and
    // so ends at screen column 60, with some text after it in sight. The rows around it use the
    // same shift, so columns stay aligned.
    std::size_t shift = end_col >= 78 ? end_col - 60 : 0;
    paint_line(word_row, b, e, shift, w.begin, w.end);
    std::size_t up = b;
    // The test sees the old value and the body the lowered one: from 7 the loop paints rows 6 down
    // to 2.
    for (uint16_t row = word_row; row-- > context_top;) {
        // At offset 0 there is no earlier line, and up - 1 would wrap; the rows left over are
        // blanked to remove the previous word's context.
        if (up == 0) {
            blank_row(row);
            continue;
        }
        std::size_t pb, pe;
        line_around(run.doc, up - 1, pb, pe);
        paint_line(row, pb, pe, shift, 0, 0);
        up = pb;
    }
    std::size_t down = e;
    for (uint16_t row = word_row + 1; row < context_top + context_rows; ++row) {
        // Another line follows only if this one stopped at a line feed. When that is the last
        // byte, down + 1 equals the size of the text, a position line_around has to accept.
        if (down >= run.doc.bytes.size() || run.doc.bytes[down] != 0x0A) {
            blank_row(row);
            continue;
        }
        std::size_t nb, ne;
        line_around(run.doc, down + 1, nb, ne);
        paint_line(row, nb, ne, shift, 0, 0);
        down = ne;
    }
}

// Wipes the whole screen, so the word's rows must be painted after it. The title needs
// run.doc_name and run.lang to be set already.
void paint_frame() {
    term::clear_screen();
    blank_row(title_row, cls_highlight);
    std::string title = " RIRIVIV spelling check of " + run.doc_name + "   dictionary " + run.lang;
    if (!run.special.empty()) title += " + " + run.special;
    put_text(0, title_row, cls_highlight, title);
    rule_row(title_row + 1);
    rule_row(context_top + context_rows);
    blank_row(keys_row, cls_highlight);
    put_text(0, keys_row, cls_highlight, help_line);
    term::move_cursor(0, 25);
}

void paint_word(const Word& w, const std::vector<std::string>& offers) {
    paint_context(w);
    blank_row(unknown_row);
    put_text(1, unknown_row, cls_normal, "Not in the dictionary:");
    // The label fills columns 1 to 22, so the word starts after one blank.
    put_text(24, unknown_row, cls_bright, w.text);
    for (uint16_t r = 0; r < 3; ++r)
        blank_row(uint16_t(suggest_row + r));
    if (offers.empty()) put_text(1, suggest_row, cls_normal, "No suggestions.");
    for (std::size_t i = 0; i < offers.size(); ++i) {
        // Offers run across, then down: the fifth (i = 4) goes to column 1 + 1 * 26 = 27 on row 16
        // + 1 = 17.
        uint16_t col = uint16_t(1 + (i % suggest_cols) * suggest_width);
        uint16_t row = uint16_t(suggest_row + i / suggest_cols);
        // Gives a single digit only up to i = 8, which the limit suggest_max passed to suggestions
        // provides for.
        char digit[3] = {char('1' + i), ' ', 0};
        put_text(col, row, cls_bright, digit);
        // Cut to 23 characters, which leaves one blank before the next column. Only the display is
        // shortened; taking the offer inserts it in full.
        put_text(uint16_t(col + 2), row, cls_normal, offers[i].substr(0, suggest_width - 3));
    }
    term::move_cursor(0, 25);
}

// The word just replaced: its line shows the new text marked, the word row
// both words, and the suggestions go; shown at once, before the next word's
// suggestions are looked for.
void paint_replaced(const Word& old, std::size_t new_end, const std::string& with) {
    Word now;
    now.begin = old.begin;
    now.end = new_end;
    now.text = with;
    paint_context(now);
    blank_row(unknown_row);
    put_text(1, unknown_row, cls_normal, "Not in the dictionary:");
    put_text(24, unknown_row, cls_bright, old.text);
    const uint16_t after = uint16_t(24 + old.text.size());
    put_text(after, unknown_row, cls_normal, ", replaced by ");
    put_text(uint16_t(after + 14), unknown_row, cls_bright, with);
    for (uint16_t r = 0; r < 3; ++r)
        blank_row(uint16_t(suggest_row + r));
    term::move_cursor(0, 25);
    term::present();
    term::ansi_flush();
}

// Replaces the word with with and shows it; where the check goes on.
std::size_t take_replacement(const Word& w, const std::string& with) {
    const std::size_t pos = replace_word(run.doc, w, with);
    ++run.replaced;
    paint_replaced(w, pos, with);
    return pos;
}

// Shows text on the message line and waits for a key.
void tell(const char* text) {
    ui::prompt(text);
    term::wait_key();
    ui::clear_msg();
}

// The replacement the user types, empty when the entry was left with Escape.
std::string ask_replacement() {
    blank_row(message_row);
    put_text(1, message_row, cls_normal, "Replace with:");
    put_text(1, message_row + 1, cls_normal, "Enter takes the word typed, Escape goes back.");
    term::goto_cell(15, message_row);
    // 60 characters and the terminating zero.
    char buf[61] = "";
    uint16_t ok = ui::edit_field(buf, 60, '\r', 0x20, 0x7E, 1);
    blank_row(message_row + 1);
    blank_row(message_row);
    std::string with = ok ? buf : "";
    // An entry of nothing but spaces ends up empty, and decide then treats it like Escape. Leading
    // spaces are kept.
    while (!with.empty() && with.back() == ' ')
        with.pop_back();
    return with;
}

// next and quit both let checker_main write a changed document; abandon leaves the file alone.
// After a whole check next also brings the closing message.
enum class Outcome { next, quit, abandon };

// One unknown word: the user's choices until one moves on. pos receives
// where the check goes on.
Outcome decide(const Word& w, std::size_t& pos) {
    std::vector<std::string> offers = suggestions(w.text, suggest_max);
    paint_word(w, offers);
    for (;;) {
        uint16_t key = term::wait_key();
        uint8_t c = uint8_t(key);
        if (c >= 'a' && c <= 'z' && !term::key_state.alt_flag) c = uint8_t(c - 'a' + 'A');
        if (c >= '1' && c <= '9' && std::size_t(c - '1') < offers.size()) {
            pos = take_replacement(w, offers[c - '1']);
            return Outcome::next;
        }
        switch (c) {
        case 'R': {
            std::string with = ask_replacement();
            if (with.empty()) break;
            if (with != w.text) {
                pos = take_replacement(w, with);
            } else {
                pos = w.end;
            }
            return Outcome::next;
        }
        case 'S':
        case ' ': pos = w.end; return Outcome::next;
        case 'A':
            run.skip_all.insert(w.text);
            pos = w.end;
            return Outcome::next;
        case 'D':
            if (!add_special(run.special.c_str(), w.text))
                tell("Cannot write the special dictionary: the word is accepted in this run only!");
            pos = w.end;
            return Outcome::next;
        case 'Q': return Outcome::quit;
        case 0x1B:
            if (!run.doc.changed) return Outcome::abandon;
            ui::prompt("Abandon the changes made? (Y/N): ");
            if (ui::ask_yes_no() == 1) return Outcome::abandon;
            ui::clear_msg();
            break;
        default: term::beep(); break;
        }
    }
}

// Checks from the start to the end or the user's quit; the outcome.
Outcome check_all() {
    std::size_t pos = 0;
    Word w;
    bool shown = false;
    // next_word starts at pos, so each round must move pos past the word, here for accepted words
    // and in decide for the others.
    while (next_word(run.doc, pos, w)) {
        if (known_word(w.text) || run.skip_all.count(w.text)) {
            pos = w.end;
            continue;
        }
        // Painted once, at the first unknown word; later words repaint just their own rows.
        if (!shown) paint_frame();
        shown = true;
        Outcome o = decide(w, pos);
        if (o != Outcome::next) return o;
    }
    // With no unknown word the frame is painted here, so the closing message has it as background.
    if (!shown) paint_frame();
    return Outcome::next;
}

void start_screen() {
    settings.glyph_space = ' ';
    settings.msg_row = message_row;
    settings.msg_col = 1;
    settings.msg_width = 78;
    settings.scr_cols = 80;
    if (settings.ansi_mode) {
        settings.mono = 1;
        if (term::alloc_shadow()) settings.shadow_made = 1;
    } else if ((term::equipment_word() & 0x30) == 0x30) {
        settings.mono = 1;
        term::set_video_seg(0xB000);
    } else {
        settings.mono = 0;
        term::set_video_seg(0xB800);
    }
    // A standing message goes at the next key; the key decoder's notices
    // are not shown here.
    term::hooks.message = [](const term::key_notice* notice) {
        if (!notice) ui::clear_msg();
    };
    // The word processor's program keys start nothing here.
    term::hooks.hot_key = [](uint8_t) { term::beep(); };
    term::tty_start();
    paint_frame();
}

void end_screen() {
    // The cleared screen is sent out by the last calls, so tty_restore has to stay at the end.
    settings.cur_attr = term::attr_of(cls_normal);
    term::clear_screen();
    term::move_cursor(0, 24);
    if (settings.shadow_made) {
        term::free_shadow();
        settings.shadow_made = 0;
    }
    term::present();
    term::ansi_flush();
    term::tty_restore();
}

// Shows a failure, waits for a key, gives the terminal back and says it on
// standard output too; 1.
int fail(const std::string& text) {
    // Needs the screen from start_screen. The second output waits until end_screen has restored
    // the terminal, so the clearing does not wipe it.
    tell(text.c_str());
    end_screen();
    term::std_out(("ririviv: " + text + "\n").c_str());
    return 1;
}

// Reads the command line into run; 0 to go on, else the exit status plus
// one (the usage or version text has been written). After "--" every word
// is a name, so a document whose name begins with "-" is no option.
int read_args(int argc, char** argv) {
    std::vector<std::string> names;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!options || a.size() < 2 || a[0] != '-') {
            names.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            term::std_out(usage_text);
            return 1;
        } else if (a == "--version") {
            term::std_out(version_text);
            return 1;
        } else if (a == "-a" || a == "-A") {
            settings.ansi_mode = 1;
        } else if ((a == "-d" || a == "-D") && i + 1 < argc) {
            run.dict_choice = argv[++i];
        } else if (a.size() > 2 && (a[1] == 'd' || a[1] == 'D')) {
            run.dict_choice = a.substr(2);
        } else {
            term::std_out(usage_text);
            return 3;
        }
    }
    if (names.empty() || names.size() > 2) {
        term::std_out(usage_text);
        return 3;
    }
    run.doc_name = names[0];
    if (names.size() == 2) run.special = names[1];
    return 0;
}

// Why the document is not one to check: it is the special dictionary or a
// file of hunspell's dictionary (whose rewrite would lose the words); "" when
// it may be checked.
std::string not_a_document(const std::string& aff, const std::string& dic) {
    const char* doc = run.doc_name.c_str();
    if (platform::same_dos_file(doc, run.special.c_str()))
        return run.doc_name + " is the special dictionary, not a document: not checked!";
    if (platform::same_file(doc, aff) || platform::same_file(doc, dic))
        return run.doc_name + " is hunspell's dictionary, not a document: not checked!";
    return "";
}

// The terminal the checker needs: when standard input or output is none, it
// says so on standard error; 1 then, else 0. A checker whose caller ends
// ends too.
int need_terminal() {
    if (term::backend.tty_disabled) return 0;
    if (int which = platform::std_streams_not_terminal()) {
        platform::say_on_stderr(which == 1 ? "ririviv: standard input is not a terminal\n"
                                           : "ririviv: standard output is not a terminal\n");
        return 1;
    }
    platform::hang_up_with_parent();
    return 0;
}

// The failure of the rewrite, on the message line.
std::string write_failure(int result) {
    switch (result) {
    case write_full: return "Cannot write " + run.doc_name + ": the disk is full; it is as it was!";
    case write_read_only:
        return "Cannot write " + run.doc_name + ": it is read-only; it is as it was!";
    default: return "Cannot write " + run.doc_name + ": it is as it was!";
    }
}

} // namespace

int checker_main(int argc, char** argv) {
    term::tty_detect();
    settings = core::Settings{};
    run = Run{};
    if (int status = read_args(argc, argv)) return status - 1;
    if (need_terminal()) return 1;

    std::string aff, dic;
    int have_dict = platform::find_dictionary(run.dict_choice, aff, dic, run.lang);
    start_screen();
    if (!have_dict)
        return fail("No hunspell dictionary " + run.lang + " (Debian: hunspell-" + run.lang + ")!");
    if (std::string why = not_a_document(aff, dic); !why.empty()) return fail(why);
    if (!read_document(run.doc_name.c_str(), run.doc))
        return fail("Cannot read " + run.doc_name + "!");
    open_dictionary(aff, dic);
    load_special(run.special.c_str());

    Outcome o = check_all();
    if (o != Outcome::abandon && run.doc.changed) {
        const int written = write_document(run.doc_name.c_str(), run.doc);
        if (written != write_done) {
            close_dictionary();
            return fail(write_failure(written));
        }
    }
    if (o == Outcome::next) {
        char done[80];
        std::snprintf(done, sizeof done,
                      "Spelling check complete: %d word%s replaced. Press a key.", run.replaced,
                      run.replaced == 1 ? "" : "s");
        tell(done);
    }
    close_dictionary();
    end_screen();
    return 0;
}

} // namespace spell
