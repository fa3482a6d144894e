// shown_ch/shown_attr hold exactly what the terminal displays in rows 0-24
// unless `full` is set; term_row/term_col are where the terminal's cursor
// is (-1: unknown) and cur_sgr the rendition it writes in ("" unknown).
#include "term/presenter.h"

#include "core/settings.h"
#include "term/cp437.h"
#include "term/tty.h"
#include "term/video.h"

#include <cstdio>
#include <cstring>

namespace term {

namespace {

constexpr int cells = 25 * 80;
uint8_t shown_ch[cells];
uint8_t shown_attr[cells];
bool full = true;
bool cursor_on = true;
bool bell = false;
int term_row = -1, term_col = -1;
char cur_sgr[24] = "";
int notice_cols = 0, notice_rows = 0;

char out[65536];
std::size_t used = 0;

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void add(const char* s, std::size_t n) {
    if (used + n > sizeof out) n = sizeof out - used;
    std::memcpy(out + used, s, n);
    used += n;
}

void add(const char* s) {
    add(s, std::strlen(s));
}

void add_cup(int row, int col) {
    char s[16];
    int n = std::snprintf(s, sizeof s, "\033[%d;%dH", row + 1, col + 1);
    add(s, std::size_t(n));
    term_row = row;
    term_col = col;
}

bool mono_invisible(uint8_t attr) {
    return (attr & 0x77) == 0;
}

void add_glyph(uint8_t ch) {
    if (tty_utf8) {
        char u[4];
        add(u, std::size_t(cp437_utf8(ch, u)));
    } else {
        char a = cp437_ascii(ch);
        add(&a, 1);
    }
}

void add_notice(int cols, int rows) {
    char line[2][96];
    std::snprintf(line[0], sizeof line[0], "Quorvel needs a terminal of at least 80 x 25.");
    std::snprintf(line[1], sizeof line[1], "This one is %d x %d: please make it larger.", cols,
                  rows);
    add("\033[0m\033[H\033[2J");
    for (int i = 0; i < 2 && i + 1 < rows; ++i) {
        add_cup(i + 1, 0);
        std::size_t n = std::strlen(line[i]);
        add(line[i], n < std::size_t(cols) ? n : std::size_t(cols));
    }
    std::strcpy(cur_sgr, "\033[0m");
    term_row = -1;
    notice_cols = cols;
    notice_rows = rows;
}

} // namespace

void presenter_reset() {
    full = true;
    cursor_on = true;
    term_row = -1;
    cur_sgr[0] = 0;
    notice_cols = notice_rows = 0;
}

void presenter_bell() {
    bell = true;
}

const char* sgr_of(uint8_t attr, int mono) {
    static char s[24];
    if (!mono) {
        int fg = pc_to_ansi[attr & 7];
        int bg = pc_to_ansi[(attr >> 4) & 7];
        const char* blink = (attr & 0x80) ? "5;" : "";
        if (!(attr & 8))
            std::snprintf(s, sizeof s, "\033[0;%s3%d;4%dm", blink, fg, bg);
        else if (tty_linux)
            std::snprintf(s, sizeof s, "\033[0;%s1;3%d;4%dm", blink, fg, bg);
        else
            std::snprintf(s, sizeof s, "\033[0;%s9%d;4%dm", blink, fg, bg);
        return s;
    }
    if (mono_invisible(attr)) return "\033[0m";
    bool reverse = (attr & 0x77) == 0x70;
    bool underline = (attr & 0x77) == 0x01;
    std::snprintf(s, sizeof s, "\033[0%s%s%s%sm", (attr & 8) ? ";1" : "", underline ? ";4" : "",
                  (attr & 0x80) ? ";5" : "", reverse ? ";7" : "");
    return s;
}

const char* present_frame(int cols, int rows, std::size_t& n) {
    used = 0;
    if (cols < 80 || rows < 25) {
        if (cols != notice_cols || rows != notice_rows) add_notice(cols, rows);
        full = true;
        cursor_on = false;
        n = used;
        return out;
    }
    notice_cols = notice_rows = 0;
    int mono = core::settings.vid_seg == 0xB000;
    bool drawing = false;
    if (full) {
        add("\033[0m\033[2J");
        std::strcpy(cur_sgr, "\033[0m");
        term_row = -1;
    }
    for (int i = 0; i < cells; ++i) {
        uint8_t ch = video_mem[2 * i];
        uint8_t attr = video_mem[2 * i + 1];
        if (!full && ch == shown_ch[i] && attr == shown_attr[i]) continue;
        if (!drawing) {
            drawing = true;
            if (cursor_on) add("\033[?25l");
            cursor_on = false;
        }
        int row = i / 80, col = i % 80;
        if (term_row != row || term_col != col) add_cup(row, col);
        const char* sgr = sgr_of(attr, mono);
        if (std::strcmp(sgr, cur_sgr) != 0) {
            add(sgr);
            std::strcpy(cur_sgr, sgr);
        }
        add_glyph(mono && mono_invisible(attr) ? ' ' : ch);
        shown_ch[i] = ch;
        shown_attr[i] = attr;
        // Past the last column the cursor waits in the margin: unknown.
        term_col = col + 1;
        if (term_col == 80) term_row = -1;
    }
    full = false;
    if (bell) {
        add("\a");
        bell = false;
    }
    if (cursor_row < 25 && cursor_col < 80) {
        if (term_row != cursor_row || term_col != cursor_col) add_cup(cursor_row, cursor_col);
        if (!cursor_on) add("\033[?25h");
        cursor_on = true;
    } else if (cursor_on) {
        add("\033[?25l");
        cursor_on = false;
    }
    n = used;
    return out;
}

} // namespace term
