#include "term/video.h"

#include "core/settings.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/output.h"
#include "term/presenter.h"
#include "term/screen_view.h"
#include "term/shadow.h"
#include "term/tty.h"

#include <cstdlib>
#include <cstring>

namespace term {

uint8_t video_mem[video_bytes];
Video video;
ScreenSize screen_size;

static_assert(core::screen_rows_max * 80u * 2u <= video_bytes,
              "screen memory holds the tallest screen");

namespace {

bool starts(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool ends(const char* s, const char* suffix) {
    // Without the test n >= m, a short s would make s + n - m point before its start.
    std::size_t n = std::strlen(s), m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// Terminal types known to show fewer than 8 colours; every other named
// type (xterm, screen, tmux, linux, rxvt, ...) has at least 8.
bool term_is_mono(const char* t) {
    if (!t || !*t) return true;
    constexpr const char* mono_names[] = {"dumb",  "vt52",  "vt100", "vt102",   "vt220",
                                          "vt320", "vt420", "vt510", "unknown", "cons25-m"};
    // The dash test lets "vt100-w" match "vt100" while "vt1000" does not.
    for (const char* m : mono_names)
        if (std::strcmp(t, m) == 0 || (starts(t, m) && t[std::strlen(m)] == '-')) return true;
    return ends(t, "-mono") || ends(t, "-m") || ends(t, "-2color");
}

} // namespace

void bios_set_cursor(uint8_t col, uint8_t row) {
    video.cursor_col = col;
    video.cursor_row = row;
}

namespace {

// A resize signalled: the terminal's new size, and a presenter that trusts
// nothing it showed.
void take_resize() {
    if (!tty_state.winch) return;
    tty_state.winch = 0;
    tty_size(tty_info.cols, tty_info.rows);
    presenter_reset();
}

} // namespace

int screen_rows_for(int term_rows) {
    if (screen_size.fixed || term_rows <= 25) return 25;
    return term_rows < core::screen_rows_max ? term_rows : core::screen_rows_max;
}

int follow_rows() {
    int cols = 0, term_rows = 0;
    if (backend.term_size) {
        backend.term_size(cols, term_rows);
    } else {
        if (!tty_state.active || backend.tty_disabled) return 0;
        // ANSI mode: a notice when too small, or the shadow repainted at the
        // old height; console mode: the presenter trusts nothing it showed.
        if (core::settings.ansi_mode)
            ansi_follow_size();
        else
            take_resize();
        cols = tty_info.cols;
        term_rows = tty_info.rows;
    }
    if (cols < 80 || term_rows < 25) return 0;
    return set_screen_rows(screen_rows_for(term_rows));
}

int set_screen_rows(int rows) {
    if (rows < 25) rows = 25;
    if (rows > core::screen_rows_max) rows = core::screen_rows_max;
    if (rows == screen_size.rows) return 0;
    const int d = rows - screen_size.rows;
    auto& s = core::settings;
    s.bottom_row = uint8_t(s.bottom_row + d);
    s.text_bottom = uint8_t(s.text_bottom + d);
    s.win_bottom = uint8_t(s.win_bottom + d);
    s.win_penult = uint8_t(s.win_penult + d);
    screen_size.rows = uint8_t(rows);
    // The rows a shorter screen gave back are blank when it grows again.
    for (unsigned i = unsigned(rows) * 80u; i < core::screen_rows_max * 80u; ++i) {
        video_mem[2 * i] = ' ';
        video_mem[2 * i + 1] = 0x07;
    }
    shadow_fit_rows();
    // The terminal may have moved its cursor and cells as it changed height.
    if (core::settings.ansi_mode) ansi_forget();
    return 1;
}

namespace {

// The taller screen's rows that keep_tall_rows keeps; written by it only.
struct TallKeep {
    uint8_t cells[(core::screen_rows_max - 25) * 160];
};
TallKeep tall_keep;

} // namespace

void keep_tall_rows(int dir) {
    const int extra = screen_size.rows - 25;
    if (extra <= 0) return;
    uint8_t* rows = video_mem + (core::settings.bottom_row + 1 - extra) * 160;
    if (dir == 0)
        std::memcpy(tall_keep.cells, rows, std::size_t(extra) * 160);
    else
        std::memcpy(rows, tall_keep.cells, std::size_t(extra) * 160);
}

bool video_cursor_hidden() {
    const uint8_t row = video.cursor_row;
    return row >= screen_size.rows || video.cursor_col >= 80 ||
           (row == 25 && core::settings.win_bottom != 25);
}

void bios_scroll(bool up, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr) {
    if (right > 79) right = 79;
    if (bottom >= screen_size.rows) bottom = uint8_t(screen_size.rows - 1);
    if (left > right || top > bottom) return;
    if (core::settings.ansi_mode) {
        // The terminal scrolls its rows inside a scrolling region; its
        // margins always span the full width.
        view_begin();
        ansi_puts("\033[0m");
        ansi_pen.sgr = 0x07;
        ansi_printf("\033[%d;%dr", top + 1, bottom + 1);
        if (up)
            ansi_printf("\033[%d;1H\033D", bottom + 1);
        else
            ansi_printf("\033[%d;1H\033M", top + 1);
        ansi_puts("\033[r");
        view_scroll(top, bottom, up ? 1 : -1);
        view_end();
        return;
    }
    unsigned width = unsigned(right - left + 1) * 2u;
    if (up) {
        for (unsigned r = top; r < bottom; ++r)
            std::memmove(video_mem + (r * 80 + left) * 2, video_mem + ((r + 1) * 80 + left) * 2,
                         width);
    } else {
        for (unsigned r = bottom; r > top; --r)
            std::memmove(video_mem + (r * 80 + left) * 2, video_mem + ((r - 1) * 80 + left) * 2,
                         width);
    }
    unsigned fill = up ? bottom : top;
    for (unsigned c = left; c <= right; ++c) {
        video_mem[(fill * 80 + c) * 2] = ' ';
        video_mem[(fill * 80 + c) * 2 + 1] = attr;
    }
}

void wait_retrace() {}
void video_off() {}
void video_on() {}

uint16_t equipment_word() {
    // Bits 4-5: initial video mode, 10b colour 80x25, 11b monochrome 80x25.
    const char* no_color = std::getenv("NO_COLOR");
    const char* colorterm = std::getenv("COLORTERM");
    bool mono;
    // NO_COLOR outranks COLORTERM, which outranks TERM; empty variables count as unset.
    if (no_color && *no_color)
        mono = true;
    else if (colorterm && *colorterm)
        mono = false;
    else
        mono = term_is_mono(std::getenv("TERM"));
    return mono ? 0x0030 : 0x0020;
}

void present() {
    if (tty_state.continued) tty_continue();
    if (!tty_state.active || backend.tty_disabled) return;
    if (core::settings.ansi_mode) {
        ansi_follow_size();
        return;
    }
    ansi_flush();
    // Bytes that went to the terminal beside the presenter may have moved
    // the cursor or drawn over cells: repaint everything.
    if (ansi_stream.total != video.presented_total) {
        video.presented_total = ansi_stream.total;
        presenter_reset();
    }
    take_resize();
    std::size_t n;
    const char* frame = present_frame(tty_info.cols, tty_info.rows, n);
    if (n) tty_write(frame, n);
}

} // namespace term
