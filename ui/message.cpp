// The message line (row msg_row from column msg_col) and the field editor.
// Inside edit_field the working text is always contiguous from index 0 and
// NUL-filled after it, and the cursor never stands beyond its end.
#include "ui/message.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "term/keyboard.h"
#include "term/output.h"

namespace ui {

namespace {

using core::settings;

constexpr uint16_t field_max = 60;
constexpr uint8_t rule_char = 0xCD;

// Cells the standing message covers: msg_width, or more for a longer text
// (up to the row end), so that clear_msg takes all of it away. Written by
// ui/message.cpp only; the message line keeps nothing else, so no record.
uint16_t msg_cells = 0;

// Puts the output position back; in ANSI mode the terminal's cursor follows.
void restore_pos(uint16_t offset) {
    term::set_output_pos(offset);
}

// One cell of the field as it should look: its character (text cells) or a
// blank (cells after the text), and whether the cursor stands on it.
uint16_t cell_view(const char* work, unsigned len, unsigned cur, uint16_t i) {
    uint16_t v = i < len ? uint16_t(0x100 | uint8_t(work[i])) : 0;
    if (i == cur) v |= 0x200;
    return v;
}

// Brings the screen cells of the field up to date with the working text,
// writing only the cells that differ from what `shown` says is there.
void paint_field(uint16_t* shown, const char* work, unsigned len, unsigned cur, uint16_t width,
                 uint16_t col, uint16_t row) {
    for (uint16_t i = 0; i < width; ++i) {
        uint16_t v = cell_view(work, len, cur, i);
        if (v == shown[i]) continue;
        shown[i] = v;
        term::goto_cell(uint16_t(col + i), row);
        settings.cur_attr = term::attr_of((v & 0x200) ? 8 : 6);
        if (v & 0x100) {
            char one[2] = {char(v & 0xFF), 0};
            term::put_str_shown(one);
        } else {
            term::put_char(' ');
        }
    }
}

void set_case(char* work, unsigned len, unsigned cur, bool upper) {
    unsigned from = cur < len ? cur : 0;
    unsigned to = cur < len ? cur + 1 : len;
    for (unsigned i = from; i < to; ++i) {
        char& c = work[i];
        if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
}

} // namespace

namespace {

// The message line already shows text, word for word and with nothing after
// it, as the standing message.
bool already_shown(const char* text, uint16_t len) {
    if (!settings.msg_shown || msg_cells < len) return false;
    return term::row_shows(settings.msg_col, settings.msg_row, text, len, msg_cells,
                           term::attr_of(5));
}

} // namespace

uint16_t msg_room() {
    // Outside a document command the line ends before the blank that comes
    // before the banner's version text (column 59).
    const unsigned line = settings.in_doc ? settings.msg_width + 20u : settings.msg_width + 2u;
    const unsigned row = 80u - settings.msg_col;
    return uint16_t(line < row ? line : row);
}

void prompt(const char* text) {
    // A message never reaches the frame's right side nor the next row: a
    // longer one keeps its start and its end (a path, a status), "..." between.
    char shown[81];
    const size_t whole = std::strlen(text);
    const uint16_t row_room = uint16_t(80 - settings.msg_col - 1);
    uint16_t len = uint16_t(whole);
    if (whole > row_room) {
        const uint16_t tail = uint16_t((row_room - 3) / 2), head = uint16_t(row_room - 3 - tail);
        std::memcpy(shown, text, head);
        std::memcpy(shown + head, "...", 3);
        std::memcpy(shown + head + 3, text + whole - tail, tail);
        len = row_room;
    } else {
        std::memcpy(shown, text, len);
    }
    shown[len] = 0;
    text = shown;
    // A message repeated while it stands (the full-store message at every
    // line of a long walk) is not sent to the terminal again.
    if (already_shown(text, len)) return;
    uint8_t keep_attr = settings.cur_attr;
    uint16_t keep_pos = settings.vid_offset;
    // A longer message still standing is blanked along with the 40 cells.
    uint16_t blank =
        settings.msg_shown && msg_cells > settings.msg_width ? msg_cells : settings.msg_width;
    msg_cells = len > blank ? len : blank;
    settings.msg_shown = 1;
    settings.cur_attr = term::attr_of(5);
    term::goto_cell(settings.msg_col, settings.msg_row);
    term::put_repeat(' ', blank);
    term::goto_cell(settings.msg_col, settings.msg_row);
    term::put_str(text);
    settings.cur_attr = keep_attr;
    restore_pos(keep_pos);
}

void clear_msg() {
    uint8_t keep_attr = settings.cur_attr;
    uint16_t keep_pos = settings.vid_offset;
    settings.cur_attr = term::attr_of(0);
    term::goto_cell(settings.msg_col, settings.msg_row);
    uint16_t n = settings.in_doc ? uint16_t(settings.msg_width + 20) : settings.msg_width;
    if (msg_cells > n) n = msg_cells;
    msg_cells = 0;
    if (settings.in_doc)
        term::put_repeat(settings.plain_chars ? '_' : rule_char, n);
    else
        term::put_repeat(' ', n);
    settings.cur_attr = keep_attr;
    restore_pos(keep_pos);
    settings.msg_shown = 0;
}

namespace {

// The text being edited in a field: work holds len characters (NUL after
// them), the cursor stands at cur (at most len), cap characters fit.
struct FieldText {
    char work[core::path_size + 1] = {};
    unsigned len = 0, cur = 0, cap = 0;
};

// The field's editing keys (moving, deleting, inserting a blank, letter
// case); false for a key that is none of them.
bool edit_key(FieldText& f, uint16_t key) {
    switch (key) {
    case term::keys::home: f.cur = 0; return true;
    case term::keys::end: f.cur = f.len; return true;
    case term::keys::left:
    case term::keys::ctrl_s:
        if (f.cur == 0)
            term::beep();
        else
            --f.cur;
        return true;
    case term::keys::right:
    case term::keys::ctrl_d:
        if (f.cur >= f.len)
            term::beep();
        else
            ++f.cur;
        return true;
    case term::keys::backspace:
        if (f.cur == 0) {
            term::beep();
            return true;
        }
        --f.cur;
        std::memmove(f.work + f.cur, f.work + f.cur + 1, f.len - f.cur);
        --f.len;
        return true;
    case term::keys::del:
    case term::keys::ctrl_g:
        if (f.cur >= f.len) {
            std::memset(f.work, 0, sizeof f.work);
            f.len = 0;
            f.cur = 0;
            return true;
        }
        std::memmove(f.work + f.cur, f.work + f.cur + 1, f.len - f.cur);
        --f.len;
        return true;
    case term::keys::ins:
    case term::keys::tab:
        if (f.cur >= f.len) {
            term::beep();
            return true;
        }
        if (f.len >= f.cap) return true;
        std::memmove(f.work + f.cur + 1, f.work + f.cur, f.len - f.cur);
        f.work[f.cur] = ' ';
        ++f.len;
        return true;
    case term::keys::up:
    case term::keys::ctrl_z: set_case(f.work, f.len, f.cur, true); return true;
    case term::keys::down:
    case term::keys::ctrl_x: set_case(f.work, f.len, f.cur, false); return true;
    default: return false;
    }
}

} // namespace

uint16_t edit_text(char* buf, unsigned size, uint16_t width, uint16_t terminator, uint16_t low,
                   uint16_t high, uint16_t show_full) {
    if (width > field_max) width = field_max;
    if (size > core::path_size) size = core::path_size;
    uint8_t keep_attr = settings.cur_attr;
    uint16_t start = settings.vid_offset;
    uint16_t cols = settings.scr_cols ? settings.scr_cols : 80;
    uint16_t col = uint16_t(start / 2 % cols), row = uint16_t(start / 2 / cols);

    // cap characters fit in buf; the window shows width of them from first.
    FieldText f;
    f.cap = size ? size - 1 : 0;
    while (f.len < f.cap && buf[f.len]) {
        f.work[f.len] = buf[f.len];
        ++f.len;
    }
    f.cur = f.len;
    unsigned first = 0;
    uint16_t shown[field_max];
    for (uint16_t& s : shown)
        s = 0xFFFF;

    for (;;) {
        if (f.len == 0) f.cur = 0;
        // A field on the message line loses its cells to every message.
        if (row == settings.msg_row)
            for (uint16_t& s : shown)
                s = 0xFFFF;
        // A text longer than the window scrolls so that the cursor shows.
        if (f.cap > width) {
            if (f.cur < first) first = f.cur;
            if (f.cur >= first + width) first = f.cur - width + 1;
        }
        paint_field(shown, f.work + first, f.len - (f.len < first ? f.len : first),
                    f.cur >= first ? f.cur - first : width, width, col, row);
        uint16_t key = term::wait_key();

        if (key == term::keys::esc || key == terminator) {
            if (key == terminator) {
                std::memcpy(buf, f.work, f.cap);
                buf[f.cap] = 0;
            }
            settings.cur_attr = keep_attr;
            restore_pos(start);
            return key == terminator ? 1 : 0;
        }
        if (edit_key(f, key)) continue;

        // A typed character, in type-over; F9 stands for the format marker.
        if (key < low || key > high) {
            term::beep();
            prompt("INVALID character entered.");
            continue;
        }
        if (f.cur >= f.cap) {
            term::beep();
            // The whole message where the line has room for it (the editor's).
            if (show_full)
                prompt(msg_room() >= 51 ? "TEXT field is filled; Requires terminator, or 'ESC'"
                                        : "TEXT field is filled; Return, or 'ESC'");
            continue;
        }
        f.work[f.cur] = key == term::keys::f9 ? char(0x0B) : char(key);
        if (f.cur == f.len) ++f.len;
        ++f.cur;
    }
}

uint16_t edit_field(char* buf, uint16_t width, uint16_t terminator, uint16_t low, uint16_t high,
                    uint16_t show_full) {
    if (width > field_max) width = field_max;
    return edit_text(buf, width + 1u, width, terminator, low, high, show_full);
}

} // namespace ui
