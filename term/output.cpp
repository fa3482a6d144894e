// In ANSI mode the terminal's cursor is known to be at (ansi_pen.col,
// ansi_pen.row) while ansi_pen.tracked_total equals ansi_stream.total: every
// byte these primitives send keeps that true, and a byte anyone else sends
// makes it unknown.
#include "term/output.h"

#include "core/params.h"
#include "core/settings.h"
#include "term/ansi_stream.h"
#include "term/cp437.h"
#include "term/cursor_moves.h"
#include "term/row_shift.h"
#include "term/screen_view.h"
#include "term/shadow.h"
#include "term/speaker.h"
#include "term/tty.h"
#include "term/video.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace term {

AnsiPen ansi_pen;

namespace {

using core::settings;

struct AttrClass {
    uint16_t cls;
    uint8_t mono;
    int8_t entry; // colors entry of the colour column, -1: fixed
    uint8_t fixed;
};

constexpr AttrClass classes[] = {
    {0, 0x07, 0, 0},     // normal text, frames, blanks
    {1, 0x01, 2, 0},     // underlined text
    {3, 0x87, 1, 0},     // blinking marks
    {5, 0xF0, -1, 0x74}, // the message line: red on white
    {6, 0x70, 2, 0},     // highlights
    {7, 0xF0, 3, 0},     // the selection digit
    {8, 0x0F, 4, 0},     // bright text
    {10, 0x8F, 5, 0},    // a text-window marker
    {11, 0x78, 6, 0},    // an indicator on in both states
    {0x80, 0x07, 0, 0},  // as class 0
};
constexpr AttrClass other_class = {0xFFFF, 0x70, 2, 0};

struct Rendition {
    uint8_t attr;
    const char* seq;
};

// Sent after "\e[0m"; any attribute not listed shows reverse.
constexpr Rendition renditions[] = {
    {0x0F, "\033[1m"}, {0x01, "\033[4m"}, {0x87, "\033[5m"}, {0x70, "\033[7m"}, {0x07, ""},
};

// Longest run of cells the terminal shows already that is written again
// instead of moved over.
constexpr uint16_t max_rewrite = 4;

bool ansi() {
    return settings.ansi_mode != 0;
}
bool known() {
    return ansi_pen.tracked_total == ansi_stream.total;
}
void keep(bool was_known) {
    ansi_pen.tracked_total = was_known ? ansi_stream.total : SIZE_MAX;
}

uint8_t flags_of(uint8_t attr);
void pay_move();

void owe_move(uint16_t col, uint16_t row) {
    ansi_pen.owed_col = col;
    ansi_pen.owed_row = row;
    ansi_pen.owed = true;
    ansi_stream.owed = pay_move;
}

// The bytes each character takes on the terminal, made for the UTF-8
// setting made_for (-1: not made yet); written by shown_len only.
struct ShownLens {
    uint8_t len[256];
    int made_for = -1;
};
ShownLens shown_lens;

// Bytes of a character on the terminal (every byte written into a cell
// shows as a glyph and moves the cursor one cell on).
uint8_t shown_len(uint8_t ch) {
    if (shown_lens.made_for != tty_info.utf8) {
        char u[4];
        for (int c = 0; c < 256; ++c) {
            bool passes = c >= 0x20 && c < 0x7F;
            shown_lens.len[c] = uint8_t(passes || !tty_info.utf8 ? 1 : cp437_utf8(uint8_t(c), u));
        }
        shown_lens.made_for = tty_info.utf8;
    }
    return shown_lens.len[ch];
}

// Bytes that write the cells from the cursor up to col on its row again as
// the terminal shows them (in the current rendition); -1 when that cannot be
// done. Valid while the cursor is known.
int rewrite_cost(uint16_t col, uint16_t row) {
    if (ansi_pen.row != row || col <= ansi_pen.col || col - ansi_pen.col > max_rewrite ||
        ansi_pen.sgr == 0)
        return -1;
    view_begin();
    view_end();
    if (!view_known(row)) return -1;
    int cost = 0;
    for (uint16_t c = ansi_pen.col; c < col; ++c) {
        uint8_t ch = view_ch(row, c);
        if (flags_of(view_attr(row, c)) != flags_of(ansi_pen.sgr)) return -1;
        cost += shown_len(ch);
    }
    return cost;
}

// Places the cursor stood at, with the rendition it wrote in, since the
// bytes still in the stream's buffer began (oldest first): a later move back
// to one of them may be a restore (ESC 8) of a save (ESC 7) put in there
// after the fact. Cleared when the cursor is lost and when a save is used.
// Written by pay_move and ansi_forget only.
struct Stands {
    struct Stand {
        std::size_t at; // the stream's mark where the cursor stood
        uint16_t col, row;
        uint8_t sgr;
    };
    Stand list[8];
    int n = 0;
};
Stands stands;

void note_stand() {
    if (!term_caps.save || ansi_pen.sgr == 0) return;
    if (stands.n == 8) {
        std::memmove(stands.list, stands.list + 1, 7 * sizeof stands.list[0]);
        stands.n = 7;
    }
    stands.list[stands.n++] = {ansi_mark(), ansi_pen.col, ansi_pen.row, ansi_pen.sgr};
}

// The latest stand at the cell whose save can still be put into the buffer.
const Stands::Stand* stand_at(uint16_t col, uint16_t row) {
    for (int i = stands.n - 1; i >= 0; --i) {
        const Stands::Stand& s = stands.list[i];
        if (s.col == col && s.row == row) return s.at >= ansi_stream.left ? &s : nullptr;
    }
    return nullptr;
}

// Sends the owed move the cheapest way: nothing when the cursor stands there,
// the cells in between written again, a relative move or a full position, or
// back to where the cursor stood before by restoring a save put in there.
void pay_move() {
    if (!ansi_pen.owed) return;
    ansi_pen.owed = false;
    ansi_stream.owed = nullptr;
    const uint16_t col = ansi_pen.owed_col, row = ansi_pen.owed_row;
    const bool was_known = known();
    if (!was_known) stands.n = 0;
    const bool k = was_known && row < screen_size.rows && col < 80;
    if (k && ansi_pen.col == col && ansi_pen.row == row) return;
    char s[24];
    const std::size_t n =
        k ? cursor_move(ansi_pen.row, ansi_pen.col, row, col, s) : cursor_move(-1, -1, row, col, s);
    const int again = k ? rewrite_cost(col, row) : -1;
    // A restore costs its save too, and a rendition the next write may
    // have to change back.
    const Stands::Stand* back = k ? stand_at(col, row) : nullptr;
    std::size_t back_cost = SIZE_MAX;
    if (back) back_cost = 4 + (back->sgr != ansi_pen.sgr ? 3 : 0);
    if (back && back_cost < n && (again < 0 || back_cost < std::size_t(again)) &&
        ansi_insert(back->at, "\0337", 2)) {
        const uint8_t sgr = back->sgr;
        stands.n = 0;
        view_begin();
        ansi_write("\0338", 2);
        view_end();
        ansi_pen.sgr = sgr;
        ansi_pen.col = col;
        ansi_pen.row = row;
        keep(true);
        return;
    }
    if (k) note_stand();
    view_begin();
    if (again >= 0 && std::size_t(again) <= n) {
        for (uint16_t c = ansi_pen.col; c < col; ++c)
            cell_out(view_ch(row, c));
    } else {
        ansi_write(s, n);
    }
    view_end();
    ansi_pen.col = col;
    ansi_pen.row = row;
    keep(row < screen_size.rows && col < 80);
}

// Sends a sequence that leaves the cursor where it was and changes no cell.
void send(const char* s) {
    pay_move();
    bool k = known();
    view_begin();
    ansi_puts(s);
    view_end();
    keep(k);
}

// Erase to the end of the line at the cursor.
void send_erase() {
    pay_move();
    bool k = known();
    view_begin();
    ansi_puts("\033[K");
    if (k)
        view_erase(ansi_pen.row, ansi_pen.col);
    else
        view_forget();
    view_end();
    keep(k);
}

// SGR flags of the ANSI renditions: 1 bold, 4 underline, 5 blink, 7 reverse.
uint8_t flags_of(uint8_t attr) {
    switch (attr) {
    case 0x07: return 0;
    case 0x0F: return 1;
    case 0x01: return 2;
    case 0x87: return 4;
    default: return 8;
    }
}

// The rendition of attr announced as the change from ansi_pen.sgr's (0: not
// known): only what is added, or a reset and what is wanted, in one SGR.
void send_rendition(uint8_t attr) {
    constexpr char param[4] = {'1', '4', '5', '7'};
    uint8_t want = flags_of(attr);
    uint8_t had = ansi_pen.sgr == 0 ? 0xFF : flags_of(ansi_pen.sgr);
    if (had == want) return;
    char s[16];
    std::size_t n = 0;
    s[n++] = '\033';
    s[n++] = '[';
    uint8_t add = want;
    if (had & ~want) {
        if (want) s[n++] = '0'; // "\e[m" alone resets
    } else {
        add = uint8_t(want & ~had);
    }
    for (int i = 0; i < 4; ++i) {
        if (!(add & (1 << i))) continue;
        if (n > 2) s[n++] = ';';
        s[n++] = param[i];
    }
    s[n++] = 'm';
    s[n] = 0;
    send(s);
}

// One character at the cursor, recorded in the shadow.
void send_char(uint8_t ch) {
    pay_move();
    bool k = known();
    view_begin();
    cell_out(ch);
    shadow_put(ch);
    if (k)
        view_put(ansi_pen.row, ansi_pen.col, ch, ansi_pen.sgr);
    else
        view_forget();
    view_end();
    ++ansi_pen.col;
    keep(k && ansi_pen.col < 80);
}

void store_cell(uint8_t ch, uint8_t attr) {
    uint16_t off = settings.vid_offset;
    video_mem[off & (video_bytes - 1)] = ch;
    video_mem[(off + 1) & (video_bytes - 1)] = attr;
    settings.vid_offset = uint16_t(off + 2);
}

} // namespace

const char* ansi_rendition(uint8_t attr) {
    for (const Rendition& r : renditions)
        if (r.attr == attr) return r.seq;
    return "\033[7m";
}

uint8_t attr_of(uint16_t cls) {
    const AttrClass* c = &other_class;
    for (const AttrClass& row : classes)
        if (row.cls == cls) c = &row;
    if (settings.mono || core::params.black_white == 1) return c->mono;
    return c->entry < 0 ? c->fixed : settings.colors[c->entry];
}

void goto_cell(uint16_t col, uint16_t row) {
    settings.vid_offset = uint16_t((row * settings.scr_cols + col) * 2);
    shadow_state.index = uint16_t(row * settings.scr_cols + col);
    if (!ansi()) return;
    owe_move(col, row);
    settings.ansi_col = col;
    settings.ansi_row = row;
}

void move_cursor(uint16_t col, uint16_t row) {
    if (!ansi()) {
        bios_set_cursor(uint8_t(col), uint8_t(row > 255 ? 255 : row));
        return;
    }
    // A taller screen's hidden cursor stands on the last row, as at 25 rows.
    if (screen_size.rows > 25 &&
        (row >= screen_size.rows || (row == 25 && settings.win_bottom != 25)))
        row = settings.bottom_row;
    owe_move(col, row);
}

void put_char(uint8_t ch) {
    if (!ansi()) {
        wait_retrace();
        uint16_t off = settings.vid_offset;
        video_mem[off & (video_bytes - 1)] = ch;
        wait_retrace();
        video_mem[(off + 1) & (video_bytes - 1)] = settings.cur_attr;
        settings.vid_offset = uint16_t(off + 2);
        return;
    }
    pay_move();
    if (settings.cur_attr != ansi_pen.sgr) {
        send_rendition(settings.cur_attr);
        ansi_pen.sgr = settings.cur_attr;
    }
    send_char(ch);
    settings.vid_offset = uint16_t(settings.vid_offset + 2);
}

void put_char_at(uint8_t ch, uint16_t col, uint16_t row) {
    goto_cell(col, row);
    put_char(ch);
}

void put_chars(uint16_t n, const uint8_t* p) {
    if (!ansi()) wait_retrace();
    for (uint16_t i = 0; i < n; ++i)
        put_char(p[i]);
}

void put_plain(const char* s) {
    if (!ansi()) {
        uint8_t attr = attr_of(0);
        for (; *s; ++s) {
            wait_retrace();
            store_cell(uint8_t(*s), attr);
        }
        return;
    }
    pay_move();
    if (ansi_pen.sgr != 0x07) {
        send("\033[m");
        ansi_pen.sgr = 0x07;
    }
    for (; *s; ++s) {
        send_char(uint8_t(*s));
        settings.vid_offset = uint16_t(settings.vid_offset + 2);
    }
}

void put_str(const char* s) {
    if (!ansi()) {
        for (; *s; ++s) {
            wait_retrace();
            store_cell(uint8_t(*s), settings.cur_attr);
        }
        return;
    }
    for (; *s; ++s)
        put_char(uint8_t(*s));
}

uint8_t glyph_of(uint8_t ch) {
    switch (ch) {
    case 0x02: return ' ';
    case 0x09: return settings.glyph_tab;
    case 0x0B:
    case 0xC3: return settings.plain_chars ? 'F' : 0x9F;
    case 0x0D: return settings.glyph_return;
    case 0x1A: return settings.glyph_end;
    case 0x1D:
        if (!settings.ansi_mode) return 0x1D;
        return settings.plain_chars ? '~' : 0xF7;
    case 0x20: return settings.glyph_space;
    default: return ch;
    }
}

void put_str_shown(const char* s) {
    char shown[83];
    unsigned n = 0;
    for (; *s && n < 82; ++s)
        shown[n++] = char(glyph_of(uint8_t(*s)));
    shown[n] = 0;
    put_str(shown);
}

void put_repeat(uint8_t ch, uint16_t n) {
    if (n > 80) n = 80;
    if (ansi() && n == 80 && ch == ' ') {
        send("\033[m");
        ansi_pen.sgr = 0x07;
        sync_cursor();
        send_erase();
        return;
    }
    char run[81];
    std::memset(run, ch, n);
    run[n] = 0;
    put_str(run);
}

void clear_screen() {
    if (ansi() && std::strcmp(settings.top_text, "0") == 0) {
        send("\033[m");
        view_begin();
        ansi_puts("\033[2J"); // some consoles home the cursor, some do not
        view_clear();
        view_end();
        keep(false);
        clear_shadow();
        send("\033[m");
        ansi_pen.sgr = 0x0F;
        send("\033[1m");
        return;
    }
    settings.cur_attr = attr_of(0);
    video_off();
    for (uint16_t row = settings.top_row; row <= settings.bottom_row; ++row) {
        goto_cell(settings.left_col, row);
        if (ansi())
            send_erase();
        else
            put_repeat(' ', uint16_t(settings.right_col + 1));
    }
    if (!ansi()) {
        video_on();
        return;
    }
    send("\033[m");
    ansi_pen.sgr = 0x07;
    clear_shadow();
}

void beep() {
    if (ansi())
        send("\a");
    else
        error_tone();
}

void set_video_seg(uint16_t seg) {
    settings.vid_seg = seg;
}

bool ansi_shift_row(uint16_t row, const uint8_t* chars, const uint8_t* attrs, uint16_t n) {
    if (!ansi() || !term_caps.insert || row >= screen_size.rows || n > 80) return false;
    view_begin();
    view_end();
    if (!view_known(row)) return false;
    uint32_t want[80], shown[80];
    uint8_t cost[256];
    for (int c = 0; c < 256; ++c)
        cost[c] = shown_len(uint8_t(c));
    for (uint16_t c = 0; c < 80; ++c) {
        const uint8_t ch = view_ch(row, c);
        // The painter compares with the shadow: both must tell the same.
        if (shadow_at(row, c) != ch) return false;
        shown[c] = uint32_t(ch) << 8 | flags_of(view_attr(row, c));
        want[c] = c < n ? uint32_t(chars[c]) << 8 | flags_of(attrs[c]) : shown[c];
    }
    const uint32_t blank = uint32_t(' ') << 8 | flags_of(0x07);
    // Cells past the painted ones would move too, and nobody paints them.
    for (uint16_t c = n; c < 80; ++c)
        if (shown[c] != blank) return false;
    uint16_t first = 0;
    while (first < 80 && want[first] == shown[first])
        ++first;
    if (first >= 79) return false;
    uint16_t end = 80;
    while (end > first && want[end - 1] == blank)
        --end;
    // A rendition change costs about "\e[1m".
    const int d = row_shift(want, shown, first, end, blank, cost, 4);
    if (d == 0) return false;
    // On a terminal wider than the screen an insertion pushes the row's last
    // cells into columns nobody paints: only blanks may go there.
    if (d > 0 && tty_info.cols > 80)
        for (int c = 80 - d; c < 80; ++c)
            if (shown[c] != blank) return false;
    // Inserted and vacated cells are blanks of the rendition in use: make
    // it plain, so they are the blanks the shadow records.
    if (ansi_pen.sgr != 0x07 && (ansi_pen.sgr == 0 || flags_of(ansi_pen.sgr) != 0)) {
        send("\033[m");
        ansi_pen.sgr = 0x07;
    }
    owe_move(first, row);
    pay_move();
    const bool k = known();
    const int count = d < 0 ? -d : d;
    const char final = d < 0 ? 'P' : '@';
    char s[16];
    if (count == 1)
        std::snprintf(s, sizeof s, "\033[%c", final);
    else
        std::snprintf(s, sizeof s, "\033[%d%c", count, final);
    view_begin();
    ansi_puts(s);
    view_shift(row, first, d, 0x07);
    view_end();
    keep(k);
    shadow_shift(row, first, d);
    return true;
}

bool ansi_shows(uint16_t col, uint16_t row, uint8_t ch, uint8_t attr) {
    if (!ansi() || row >= screen_size.rows || col >= 80) return false;
    view_begin();
    view_end();
    return view_known(row) && view_ch(row, col) == ch && view_attr(row, col) == attr &&
           shadow_at(row, col) == ch && shadow_attr_at(row, col) == attr;
}

bool screen_readable() {
    return !ansi();
}

bool repaint_interruptible() {
    return ansi();
}

bool arrow_glyphs() {
    return !ansi();
}

uint8_t arrow_glyph(uint8_t pc) {
    if (!ansi()) return pc;
    switch (pc) {
    case 0x1A: return '>';
    case 0x12: return '^';
    case 0x13: return '!';
    default: return pc;
    }
}

void set_special_glyphs(bool shown) {
    if (!shown) {
        settings.glyph_space = settings.glyph_tab = ' ';
        settings.glyph_return = settings.glyph_end = ' ';
    } else if (!ansi()) {
        settings.glyph_space = 0xFA;
        settings.glyph_tab = 0x1A;
        settings.glyph_return = 0x14;
        settings.glyph_end = 0x11;
    } else {
        settings.glyph_space = settings.plain_chars ? ' ' : 0xFA;
        settings.glyph_tab = ' ';
        settings.glyph_return = settings.plain_chars ? '<' : 0xFE;
        settings.glyph_end = settings.plain_chars ? '#' : 0xB1;
    }
}

void stage_at(uint16_t col, uint16_t row) {
    if (ansi())
        shadow_state.index = uint16_t(row * 80 + col);
    else
        goto_cell(col, row);
}

void stage_char(uint8_t ch) {
    if (ansi())
        shadow_put(ch);
    else
        put_char(ch);
}

void show_staged() {
    if (ansi()) redraw_screen();
}

void scroll_window(bool up, uint16_t top, uint16_t last, uint8_t attr) {
    if (settings.bios_scroll) {
        bios_scroll(up, 0, uint8_t(top), 79, uint8_t(last), attr);
        if (!ansi()) return;
    }
    if (ansi()) {
        if (up)
            shadow_scroll_up();
        else
            shadow_scroll_down();
        shadow_repaint.pending = 1;
        shadow_repaint.resume_row = -1;
        return;
    }
    constexpr uint16_t row_bytes = 160;
    uint8_t* mem = video_mem;
    if (up) {
        std::memmove(mem + top * row_bytes, mem + (top + 1) * row_bytes,
                     std::size_t(last - top) * row_bytes);
    } else {
        for (uint16_t r = uint16_t(last - 1); r + 1 > top; --r)
            std::memcpy(mem + (r + 1) * row_bytes, mem + r * row_bytes, row_bytes);
    }
}

void blank_scrolled_row(uint16_t row) {
    if (ansi()) return;
    settings.cur_attr = attr_of(0);
    goto_cell(0, row);
    put_repeat(' ', settings.scr_cols);
}

void blank_cells(uint16_t col, uint16_t row, uint16_t n) {
    goto_cell(col, row);
    put_repeat(' ', n);
    if (!ansi()) return;
    goto_cell(col, row);
    for (uint16_t c = 0; c < n; ++c)
        shadow_put(' ');
}

void blank_frame_inside(uint16_t top, uint16_t bottom, uint8_t side) {
    for (uint16_t row = uint16_t(top + 1); row < bottom; ++row) {
        if (!ansi()) {
            goto_cell(1, row);
            put_repeat(' ', 78);
            continue;
        }
        const uint16_t left = settings.left_col, right = settings.right_col;
        goto_cell(left, row);
        put_repeat(' ', 80); // erase to the end of the row
        goto_cell(left, row);
        for (uint16_t c = left; c <= right; ++c)
            shadow_put(' ');
        put_char_at(side, left, row);
        put_char_at(side, right, row);
    }
}

bool sent_already(uint16_t col, uint16_t row, uint8_t ch, uint8_t attr) {
    return ansi() && shadow_at(row, col) == ch && shadow_attr_at(row, col) == attr;
}

bool row_shows(uint16_t col, uint16_t row, const char* text, uint16_t len, uint16_t cells,
               uint8_t attr) {
    if (ansi()) {
        const uint8_t* shown = shadow_row(row);
        if (!shown || col + cells > 80) return false;
        shown += col;
        if (std::memcmp(shown, text, len) != 0) return false;
        for (uint16_t i = len; i < cells; ++i)
            if (shown[i] != ' ') return false;
        return true;
    }
    const unsigned at = unsigned(row * settings.scr_cols + col) * 2u;
    if (at + cells * 2u > video_bytes) return false;
    const uint8_t* cell = video_mem + at;
    for (uint16_t i = 0; i < cells; ++i, cell += 2)
        if (cell[0] != (i < len ? uint8_t(text[i]) : ' ') || cell[1] != attr) return false;
    return true;
}

void clear_for_program() {
    if (ansi())
        ansi_puts("\x1b[2J");
    else
        clear_screen();
}

void set_output_pos(uint16_t offset) {
    settings.vid_offset = offset;
    if (ansi()) sync_cursor();
}

void move_cursor_now(uint16_t col, uint16_t row) {
    move_cursor(col, row);
    if (!ansi()) present();
}

bool start_output() {
    term_caps_use(std::getenv("TERM"));
    if (ansi()) {
        if (!alloc_shadow()) return false;
        settings.shadow_made = 1;
    }
    settings.scr_cols = 80;
    if (ansi()) {
        settings.mono = 1;
    } else if ((equipment_word() & 0x30) == 0x30) {
        settings.mono = 1;
        set_video_seg(0xB000);
    } else {
        settings.mono = 0;
        set_video_seg(0xB800);
    }
    return true;
}

bool ansi_cursor(uint16_t& col, uint16_t& row) {
    if (ansi_pen.owed) {
        col = ansi_pen.owed_col;
        row = ansi_pen.owed_row;
        return true;
    }
    if (!known()) return false;
    col = ansi_pen.col;
    row = ansi_pen.row;
    return true;
}

void ansi_forget() {
    stands.n = 0;
    ansi_pen.owed = false;
    ansi_stream.owed = nullptr;
    ansi_pen.tracked_total = SIZE_MAX;
    view_forget();
}

void sync_cursor() {
    uint16_t cell = settings.vid_offset / 2;
    goto_cell(cell % 80, cell / 80);
}

} // namespace term
