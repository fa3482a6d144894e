// Search and replace. The scan moves the cursor (edit_pos) one character at a
// time; where it passes a line end the window follows by one line, so the
// cursor is always on the editing line and never on a line end.
#include "commands/search.h"

#include <cstdio>
#include <cstring>

#include "commands/undo.h"
#include "core/settings.h"
#include "editor/editor.h"
#include "editor/layout.h"
#include "editor/render.h"
#include "editor/status.h"
#include "editor/window.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "text/history.h"
#include "ui/message.h"
#include "ui/store_messages.h"

namespace commands {

uint8_t search_any_case = 0;

namespace {

using core::settings;
using text::marks;
using text::Pos;

constexpr uint16_t field_width = 39;
constexpr uint16_t prompt_rows_width = 60;
constexpr uint16_t prompt_rows_any_case = 62; // "ANY case: " is longer than "for: "
constexpr const char* not_found = "SEARCH Pattern NOT Found!";
constexpr const char* interrupted = "SEARCH Interrupted!";

// Letters compare without their case when the search ignores it.
constexpr uint8_t fold(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + ('a' - 'A')) : c;
}

// How the scan compares, for this command: exactly, or ignoring case.
// Written by run and replace_all_cmd at the start of each command.
bool fold_case = false;

bool same_char(uint8_t text_ch, uint8_t pat_ch) {
    return text_ch == pat_ch || (fold_case && fold(text_ch) == fold(pat_ch));
}

// The byte where the cell that p designates begins (free bytes before it
// are passed).
Pos cell_of(Pos p) {
    while (text::byte_at(p) == text::ch_free) {
        Pos q = p;
        text::next_byte(q);
        if (q == p) break;
        p = q;
    }
    return p;
}

void clear_prompt_rows() {
    settings.cur_attr = term::attr_of(0);
    for (uint16_t r = 1; r <= 2; ++r) {
        term::goto_cell(0, static_cast<uint16_t>(settings.top_row + r));
        term::put_repeat(' ', fold_case ? prompt_rows_any_case : prompt_rows_width);
    }
}

uint16_t fail(const char* message) {
    clear_prompt_rows();
    ui::prompt(message);
    term::beep();
    return 0;
}

// What the replacement field asks for: one occurrence or all of them.
enum class Asking : uint8_t { find, replace, replace_all };

// The prompts and the two fields; 0 when the command ends there.
uint16_t ask(bool forward, Asking what, uint16_t key) {
    const uint16_t replace = what != Asking::find;
    term::move_cursor(0, 25);
    settings.cur_attr = term::attr_of(0);
    if (!editor::render.ext_mode && editor::status.marker_col <= settings.right_col)
        term::put_char_at(settings.plain_chars ? '-' : 0xC4, editor::status.marker_col,
                          static_cast<uint16_t>(settings.win_bottom + 1));
    term::goto_cell(1, static_cast<uint16_t>(settings.top_row + 1));
    if (term::arrow_glyphs())
        term::put_plain(forward ? "Search \xAF\x2D\x10 " : "Search \x11\x2D\xAE ");
    else
        term::put_plain(forward ? "Search ==> " : "Search <== ");
    term::put_plain(fold_case ? "ANY case: " : "for: ");
    if (!ui::edit_field(settings.find_default, field_width, key, 0x00, 0xFF, 0) ||
        !settings.find_default[0]) {
        clear_prompt_rows();
        return 0;
    }
    if (replace) {
        settings.cur_attr = term::attr_of(0);
        term::goto_cell(1, static_cast<uint16_t>(settings.top_row + 2));
        term::put_plain(what == Asking::replace_all ? "and REPLACE ALL by: " : "and REPLACE by: ");
        if (!ui::edit_field(settings.repl_default, field_width, key, 0x00, 0xFF, 0)) {
            clear_prompt_rows();
            return 0;
        }
    }
    ui::prompt("Searching...");
    return 1;
}

// The keyboard polls of one scan: the calls left before the next look, and
// whether a key was waiting when the scan began. Written by begin_polls,
// escape_pressed, pass_plain and pass_plain_back only.
struct Polls {
    uint16_t left = 0;
    bool typed_ahead = false;
};
Polls polls;

// Once every search_poll_every calls a look at the keyboard: true for
// Escape, which is taken. Any other key typed during a scan stays parked
// and acts after the command, as it would have if typed a moment later.
// A key already waiting when the scan began was typed ahead of it: it is
// the command's next key, never its interrupt, as when typed a moment later.
void begin_polls() {
    polls.left = 0;
    polls.typed_ahead = term::key_ready() != 0;
}
bool escape_pressed() {
    if (polls.typed_ahead) return false;
    if (polls.left) {
        --polls.left;
        return false;
    }
    polls.left = search_poll_every ? static_cast<uint16_t>(search_poll_every - 1) : 0;
    if (!term::key_ready() || term::key_state.pending_key != term::keys::esc) return false;
    term::take_key();
    return true;
}

// One character back from the cursor, over a line end the window following
// (false at the first line).
bool cursor_back() {
    const Pos was = marks[text::edit_pos];
    text::Cursor cur{was};
    text::prev_char(cur);
    if (cur.pos == was) return false;
    const bool line_end = cur.ch == text::ch_lf;
    if (line_end) text::prev_char(cur);
    marks[text::edit_pos] = cur.pos;
    return !line_end || editor::dn_window();
}

// The rest of the pattern (rest_len characters) in the characters after
// the cell at c, line ends stepped over.
bool rest_after(text::Cursor c, const uint8_t* rest, uint16_t rest_len) {
    for (uint16_t i = 0; i < rest_len; ++i) {
        uint8_t ch;
        do
            ch = text::next_char(c);
        while (ch == text::ch_lf);
        if (ch == text::ch_end || !same_char(ch, rest[i])) return false;
    }
    return true;
}

// The pattern in the characters before the cursor; start receives the
// position of its first character.
bool match_before(const uint8_t* pat, uint16_t len, Pos first, Pos& start) {
    text::Cursor cur{marks[text::edit_pos]};
    for (uint16_t i = len; i-- > 0;) {
        uint8_t c;
        do {
            if (cell_of(cur.pos) == first) return false;
            c = text::prev_char(cur);
        } while (c == text::ch_lf);
        if (!same_char(c, pat[i])) return false;
    }
    start = cur.pos;
    return true;
}

// The bytes a scan passes without a closer look: a character alone in its
// cell that is no line end, no end byte and cannot begin the pattern (going
// forward) or end it (going back). Written by fill_passes for each scan.
uint8_t passes[256];

void fill_passes(uint8_t first) {
    for (unsigned b = 0; b < 256; ++b) {
        const auto ch = uint8_t(b);
        passes[b] = ch != text::ch_free && !(ch & text::attr_flag) && ch != text::ch_lf &&
                    ch != text::ch_end && !same_char(ch, first);
    }
}

// The steps of the scan that would only pass such characters inside the
// cursor's block, taken at once: each is one call of escape_pressed that
// does not look, so no more are taken than the calls left before a look.
void pass_plain(text::Cursor& cur) {
    const uint8_t* const bytes = text::store_bytes();
    const Pos p = cur.pos;
    if (!passes[bytes[p]]) return;
    unsigned limit = text::block_last - text::offset_of(p);
    if (!polls.typed_ahead && polls.left < limit) limit = polls.left;
    unsigned k = 0;
    while (k < limit && passes[bytes[p + 1 + k]])
        ++k;
    if (!k) return;
    if (!polls.typed_ahead) polls.left = uint16_t(polls.left - k);
    cur.pos = Pos(p + k);
    cur.ch = bytes[cur.pos];
    cur.attr = 0;
    marks[text::edit_pos] = cur.pos;
}

// The same for the backward scan, from the cursor towards first: steps onto
// a character alone in its cell, in the cursor's block, that cannot end the
// pattern.
void pass_plain_back(Pos first) {
    const uint8_t* const bytes = text::store_bytes();
    Pos x = marks[text::edit_pos];
    if (bytes[x] == text::ch_free) return;
    const unsigned limit = polls.typed_ahead ? ~0u : polls.left;
    unsigned k = 0;
    while (k < limit && x != first && text::offset_of(x) >= text::block_first + 2 &&
           passes[bytes[x - 1]] && bytes[x - 2] != text::ch_free &&
           !(bytes[x - 2] & text::attr_flag)) {
        --x;
        ++k;
    }
    if (!k) return;
    if (!polls.typed_ahead) polls.left = uint16_t(polls.left - k);
    marks[text::edit_pos] = x;
}

// The forward scan looks for the pattern in the characters after the
// cursor and stops one character before it, then steps onto it. Each step
// is read once: the character after the cursor is both the pattern's first
// candidate and the next cursor position. The store moves bytes only when
// the window moves; the cursor is read again from its mark then.
uint16_t scan_fwd(const uint8_t* pat, uint16_t len) {
    begin_polls();
    fill_passes(pat[0]);
    text::Cursor cur{marks[text::edit_pos]};
    text::get_char(cur);
    for (;;) {
        pass_plain(cur);
        if (escape_pressed()) return fail(interrupted);
        text::Cursor next = cur;
        text::next_char(next);
        const bool line_end = next.ch == text::ch_lf;
        if (same_char(next.ch, pat[0]) || line_end) {
            // The first candidate, over line ends as the comparison steps.
            text::Cursor cand = next;
            while (cand.ch == text::ch_lf)
                text::next_char(cand);
            if (cand.ch != text::ch_end && same_char(cand.ch, pat[0]) &&
                rest_after(cand, pat + 1, uint16_t(len - 1))) {
                if (line_end) text::next_char(next);
                marks[text::edit_pos] = next.pos;
                if (line_end) editor::up_window();
                return 1;
            }
        }
        if (cur.ch == text::ch_end) return fail(not_found);
        if (!line_end) {
            cur = next;
            marks[text::edit_pos] = cur.pos;
            continue;
        }
        text::next_char(next);
        marks[text::edit_pos] = next.pos;
        if (!editor::up_window()) return fail(not_found);
        cur.pos = marks[text::edit_pos];
        text::get_char(cur);
    }
}

// The backward scan tests the character before the cursor against the
// pattern's last one before it compares the rest.
uint16_t scan_back(const uint8_t* pat, uint16_t len) {
    const Pos first = cell_of(marks[text::doc_start]);
    begin_polls();
    fill_passes(pat[len - 1]);
    for (;;) {
        pass_plain_back(first);
        if (cell_of(marks[text::edit_pos]) == first) return fail(not_found);
        if (escape_pressed()) return fail(interrupted);
        text::Cursor before{marks[text::edit_pos]};
        uint8_t c = text::prev_char(before);
        if (c == text::ch_lf && cell_of(before.pos) != first) c = text::prev_char(before);
        Pos start = 0;
        if ((c == text::ch_lf || same_char(c, pat[len - 1])) &&
            match_before(pat, len, first, start)) {
            start = cell_of(start);
            while (cell_of(marks[text::edit_pos]) != start)
                if (!cursor_back()) break;
            return 1;
        }
        if (!cursor_back()) return fail(not_found);
    }
}

// The field takes every byte, but a byte with bit 7 set would read as an
// attribute byte and the end byte would end the text: those are left out.
// Returns how many went to repl.
uint16_t replacement(uint8_t (&repl)[sizeof settings.repl_default]) {
    uint16_t repl_len = 0;
    for (const char* c = settings.repl_default; *c && repl_len < sizeof repl; ++c) {
        const auto b = static_cast<uint8_t>(*c);
        if (b < 0x80 && b != text::ch_end) repl[repl_len++] = b;
    }
    return repl_len;
}

// The occurrence at the cursor gives way to the replacement. Exactly the
// characters that matched are deleted: a line end inside the occurrence is
// stepped over as the comparison did, and the layout joins the lines again.
void replace_occurrence(uint16_t pat_len) {
    editor::work.pos = marks[text::edit_pos];
    for (uint16_t n = 0; n < pat_len;) {
        const uint8_t c = text::get_char(editor::work);
        if (c == text::ch_end) break;
        if (c == text::ch_lf) {
            text::next_char(editor::work);
            continue;
        }
        text::delete_cell(editor::work);
        ++n;
    }
    // The cell before the occurrence, kept as a mark while the insertion
    // moves bytes: the replacement begins after it.
    editor::work.pos = marks[text::edit_pos];
    text::prev_char(editor::work);
    marks[text::save_pos] = editor::work.pos;
    uint8_t repl[sizeof settings.repl_default];
    const uint16_t repl_len = replacement(repl);
    editor::insert_text(0, repl, repl_len);
    editor::work.pos = marks[text::edit_pos];
    if (repl_len) {
        editor::work.pos = marks[text::save_pos];
        text::next_char(editor::work);
    } else if (text::get_char(editor::work) == text::ch_lf) {
        text::next_char(editor::work);
    }
    marks[text::edit_pos] = editor::work.pos;
    // The change may reach the line above (a shorter first word fits there).
    editor::first_break = 0;
    editor::after_edit();
}

uint16_t run(bool forward, uint16_t replace, uint16_t key) {
    // One occurrence at a time is replaced as the exact search finds it.
    fold_case = !replace && search_any_case;
    if (!ask(forward, replace ? Asking::replace : Asking::find, key)) return 0;
    // The scan follows the line ends the layout has placed.
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    const auto* pat = reinterpret_cast<const uint8_t*>(settings.find_default);
    const uint16_t len = static_cast<uint16_t>(std::strlen(settings.find_default));
    if (!(forward ? scan_fwd(pat, len) : scan_back(pat, len))) return 0;
    if (replace) replace_occurrence(len);
    editor::render.full_redraw = 1;
    clear_prompt_rows();
    return 1;
}

// The occurrence beginning at the cell c stands on (soft line ends inside
// it skipped); with stop, it must end before the cell at stop.
bool match_at(text::Cursor c, const uint8_t* pat, uint16_t len, bool stop_at, Pos stop) {
    for (uint16_t i = 0; i < len;) {
        const uint8_t ch = c.ch;
        if (ch == text::ch_end) return false;
        if (ch != text::ch_lf) {
            if (stop_at && same_cell(c.pos, stop)) return false;
            if (!same_char(ch, pat[i])) return false;
            ++i;
        }
        text::next_char(c);
    }
    return true;
}

// The first occurrence from the cell at from; 0 when there is none.
Pos first_occurrence(Pos from, const uint8_t* pat, uint16_t len, bool stop_at, Pos stop) {
    text::Cursor c{from};
    text::get_char(c);
    for (;;) {
        if (c.ch == text::ch_end || (stop_at && same_cell(c.pos, stop))) return 0;
        if (c.ch != text::ch_lf && same_char(c.ch, pat[0]) && match_at(c, pat, len, stop_at, stop))
            return c.pos;
        text::next_char(c);
    }
}

// "12 occurrences replaced." and the like; a full store that ended the
// replacing says so first.
void say_replaced(uint32_t n, bool full) {
    char text[80];
    std::snprintf(text, sizeof text, "%s%lu occurrence%s replaced.",
                  full ? "Text buffer full -- " : "", static_cast<unsigned long>(n),
                  n == 1 ? "" : "s");
    ui::prompt(text);
}

} // namespace

uint32_t replace_every(const Every& e, Pos& last, bool* filled) {
    fold_case = e.any_case;
    const Pos stop = marks[text::save_pos];
    if (!e.len) return 0;
    const Pos first = first_occurrence(e.from, e.pat, e.len, e.up_to_cursor, stop);
    if (!first) return 0;
    text::history_bulk_begin(first);
    text::Cursor c{first};
    text::get_char(c);
    uint32_t count = 0;
    last = first;
    for (;;) {
        if (c.ch == text::ch_end || (e.up_to_cursor && same_cell(c.pos, stop))) break;
        if (c.ch == text::ch_lf || !same_char(c.ch, e.pat[0]) ||
            !match_at(c, e.pat, e.len, e.up_to_cursor, stop)) {
            text::next_char(c);
            continue;
        }
        // Marks on the occurrence's first cell (a line start, the document
        // start) go to the replacement's first cell, as typing leaves them.
        bool on_first[text::mark_count];
        for (uint8_t m = 0; m < text::mark_count; ++m)
            on_first[m] = same_cell(marks[m], c.pos);
        // Exactly the characters that matched go; a soft line end among
        // them stays for the layout to join the lines again.
        for (uint16_t n = 0; n < e.len;) {
            const uint8_t ch = text::get_char(c);
            if (ch == text::ch_lf) {
                text::next_char(c);
                continue;
            }
            text::delete_cell(c);
            ++n;
        }
        bool full = false;
        for (uint16_t i = 0; i < e.repl_len && !full; ++i)
            full = !ui::report(text::insert_cell(c, 0, e.repl[i]));
        ++count;
        // The replacement's first cell: repl_len cells back from the cell
        // after it. The last one's is kept as a mark while later ones move
        // bytes.
        text::Cursor back{c.pos};
        text::get_char(back);
        for (uint16_t i = 0; i < e.repl_len; ++i)
            text::prev_char(back);
        for (uint8_t m = 0; m < text::mark_count; ++m)
            if (on_first[m]) marks[m] = back.pos;
        if (!e.up_to_cursor || count == 1) marks[text::block_end] = back.pos;
        if (full) {
            if (filled) *filled = true;
            break;
        }
        text::get_char(c);
    }
    last = marks[text::block_end];
    text::history_bulk_end();
    return count;
}

uint16_t replace_all_cmd(uint16_t forward, uint16_t key) {
    fold_case = search_any_case != 0;
    if (!ask(forward != 0, Asking::replace_all, key)) return 0;
    editor::layout_line(editor::lay_row, settings.win_bottom, 0);
    uint8_t repl[sizeof settings.repl_default];
    Every e;
    e.pat = reinterpret_cast<const uint8_t*>(settings.find_default);
    e.len = static_cast<uint16_t>(std::strlen(settings.find_default));
    e.repl = repl;
    e.repl_len = replacement(repl);
    e.any_case = fold_case;
    e.up_to_cursor = forward == 0;
    e.from = forward ? marks[text::edit_pos] : marks[text::doc_start];
    marks[text::save_pos] = marks[text::edit_pos];
    const Pos first = first_occurrence(e.from, e.pat, e.len, e.up_to_cursor, marks[text::save_pos]);
    if (!first) return fail(not_found);
    // The window's lines lie before every change; then it walks to the
    // cursor on the last replacement made. The mark keeps the occurrence
    // while the window's layout moves bytes.
    marks[text::block_end] = first;
    window_before(text::doc_offset(first));
    e.from = marks[text::block_end];
    Pos last = 0;
    bool full = false;
    const uint32_t n = replace_every(e, last, &full);
    marks[text::edit_pos] = last;
    clear_prompt_rows();
    window_to_cursor();
    say_replaced(n, full);
    term::completion_tone();
    return 1;
}

void toggle_search_case() {
    search_any_case = search_any_case ? 0 : 1;
    ui::prompt(search_any_case ? "SEARCH Ignores Letter Case: Alt-K for Exact Case."
                               : "SEARCH Exact: Letter Case Matters.");
    term::completion_tone();
}

bool same_cell(Pos a, Pos b) {
    return cell_of(a) == cell_of(b);
}

uint16_t search_fwd(uint16_t replace, uint16_t key) {
    return run(true, replace, key);
}

uint16_t search_back(uint16_t replace, uint16_t key) {
    return run(false, replace, key);
}

} // namespace commands
