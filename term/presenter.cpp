// shown.look holds the look of every cell of rows 0-24 as the terminal shows
// it (look_of), or `unknown`; frame.want the look of screen memory for the
// frame being built. shown.row/shown.col are where the terminal's cursor
// stands (-1: unknown; past the last column only the row is known) and
// shown.pen the attribute byte whose rendition it writes in (-1: unknown).
// Blanks are told apart by what shows of them: the background (colour),
// reverse or underline (mono).
#include "term/presenter.h"

#include "core/settings.h"
#include "term/cp437.h"
#include "term/cursor_moves.h"
#include "term/rendition.h"
#include "term/row_shift.h"
#include "term/tty.h"
#include "term/video.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace term {

namespace {

constexpr int width = 80, min_rows = 25, cells_max = width * core::screen_rows_max;
// The rows presented (the screen's, cut to the terminal's) and their cells;
// written by present_frame only.
int height = min_rows, cells = width * min_rows;
constexpr uint32_t unknown = 0x10000;
// A frame larger than this hides the cursor while it draws; a small one
// (a typed character, a moved cursor) leaves it alone.
constexpr std::size_t hide_over = 160;
// Least number of cells a scroll must save.
constexpr int scroll_gain = 24;
// The longest run of unchanged cells written over instead of moved over.
constexpr int max_rewrite = 8;

constexpr std::size_t reserve = 6; // room for the cursor hide before a frame
constexpr std::size_t out_size = 1 << 18;

// What the terminal shows as far as the presenter knows (above), the
// adapter and palette its looks were made for, whether its cursor shows,
// and the size a notice was shown for (0: none); full: nothing of it is
// trusted, the next frame clears and draws all. Written by
// term/presenter.cpp only.
struct Shown {
    uint32_t look[cells_max];
    int row = -1, col = -1, pen = -1;
    bool full = true;
    bool cursor_on = true;
    int notice_cols = 0, notice_rows = 0;
    bool mono = false;
    Palette palette = Palette::ansi16;
};
Shown shown;

// The frame being built: the looks wanted, the bytes (used of out) and a
// bell asked for; screen memory and the cursor the last frame was built
// from, so an unchanged screen costs one compare; and what the terminal
// showed before draw_around_cursor's trials, too large for the stack.
// Written by term/presenter.cpp only.
struct Frame {
    uint32_t want[cells_max];
    char out[out_size];
    std::size_t used = 0;
    bool bell = false;
    uint8_t last_mem[cells_max * 2];
    int last_cursor = -1;
    uint32_t shown_before[cells_max];
};
Frame frame;

// The bytes that show each character on the terminal, made for the UTF-8
// setting utf8 (-1: not made yet); written by prepare_glyphs only.
struct Glyphs {
    char text[256][4];
    uint8_t len[256];
    int utf8 = -1;
};
Glyphs glyphs;

void add(const char* s, std::size_t n) {
    if (frame.used >= sizeof frame.out) return;
    if (n > sizeof frame.out - frame.used) n = sizeof frame.out - frame.used;
    std::memcpy(frame.out + frame.used, s, n);
    frame.used += n;
}

int digits(int n) {
    return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

void add_num(int n) {
    char s[4];
    int len = digits(n);
    for (int i = len - 1; i >= 0; --i, n /= 10)
        s[i] = char('0' + n % 10);
    add(s, std::size_t(len));
}

// CSI n f, with n left out when it is 1 (every sequence used here defaults
// to 1).
void add_csi(int n, char f) {
    add("\033[", 2);
    if (n != 1) add_num(n);
    add(&f, 1);
}

void prepare_glyphs() {
    if (glyphs.utf8 == tty_info.utf8) return;
    for (int c = 0; c < 256; ++c) {
        if (tty_info.utf8) {
            glyphs.len[c] = uint8_t(cp437_utf8(uint8_t(c), glyphs.text[c]));
        } else {
            glyphs.text[c][0] = cp437_ascii(uint8_t(c));
            glyphs.len[c] = 1;
        }
    }
    glyphs.utf8 = tty_info.utf8;
}

bool is_blank(uint32_t look) {
    return (look >> 8) == ' ';
}

// What shows of a cell: character and attribute, blanks by what shows.
uint32_t look_of(uint8_t ch, uint8_t attr) {
    if (shown.mono) {
        if ((attr & 0x77) == 0) ch = ' ';
        uint8_t m = mono_look(attr);
        if (ch == ' ' || ch == 0) return uint32_t(' ') << 8 | (m & 0x77);
        return uint32_t(ch) << 8 | m;
    }
    if (ch == ' ' || ch == 0) return uint32_t(' ') << 8 | (attr & 0x70);
    return uint32_t(ch) << 8 | attr;
}

// Whether the pen writes the cell as it should look.
bool fits(uint32_t look, int p) {
    if (p < 0) return false;
    if (!is_blank(look)) return (look & 0xFF) == uint32_t(p);
    if (shown.mono) return (mono_look(uint8_t(p)) & 0x77) == (look & 0x77);
    return (uint32_t(p) & 0x70) == (look & 0x70);
}

// The look of a cell erased (or scrolled in) while the pen is p: the pen's
// background where the terminal erases with it; never trusted under a
// reverse or underlined pen.
uint32_t erased(int p) {
    if (p < 0) return unknown;
    if (shown.mono) {
        if ((mono_look(uint8_t(p)) & 0x77) != 0x07) return unknown;
        return uint32_t(' ') << 8 | 0x07;
    }
    if (!tty_info.bce) return unknown;
    return uint32_t(' ') << 8 | (uint32_t(p) & 0x70);
}

void set_pen(uint8_t attr) {
    char s[96];
    std::size_t n = sgr_change(shown.pen, attr, s);
    add(s, n);
    shown.pen = attr;
}

// Whether some pen erases cells to blanks that look like look.
bool can_erase(uint32_t look) {
    return is_blank(look) && (shown.mono ? (look & 0x77) == 0x07 : tty_info.bce != 0);
}

// Makes the pen erase to blanks that look like look; false when no pen can.
bool pen_for_erase(uint32_t look) {
    if (!can_erase(look)) return false;
    if (erased(shown.pen) != look) set_pen(uint8_t(look & 0xFF));
    return true;
}

// Cost of writing the cells from the cursor up to col again (they are
// unchanged and in the pen's rendition), -1 when that cannot be done.
int rewrite_cost(int row, int col) {
    if (shown.row != row || shown.col < 0 || col <= shown.col || col - shown.col > max_rewrite)
        return -1;
    int cost = 0;
    for (int c = shown.col; c < col; ++c) {
        uint32_t s = shown.look[row * width + c];
        if (s == unknown || !fits(s, shown.pen)) return -1;
        cost += glyphs.len[s >> 8];
    }
    return cost;
}

void put_look(uint32_t look) {
    if (!fits(look, shown.pen)) set_pen(uint8_t(look & 0xFF));
    add(glyphs.text[look >> 8], glyphs.len[look >> 8]);
    ++shown.col;
    if (shown.col >= width) shown.col = -1; // waits in the margin: unknown
}

void move_to(int row, int col) {
    char s[24];
    std::size_t n = cursor_move(shown.row, shown.col, row, col, s);
    if (n == 0) return;
    int again = rewrite_cost(row, col);
    if (again >= 0 && std::size_t(again) <= n) {
        for (int c = shown.col; c < col; ++c)
            put_look(shown.look[row * width + c]);
        return;
    }
    add(s, n);
    shown.row = row;
    shown.col = col;
}

bool row_equal(const uint32_t* a, const uint32_t* b) {
    return std::memcmp(a, b, width * sizeof(uint32_t)) == 0;
}

uint32_t row_hash(const uint32_t* row) {
    uint32_t h = 2166136261u;
    for (int c = 0; c < width; ++c)
        h = (h ^ row[c]) * 16777619u;
    return h;
}

// Moves rows inside a scroll region when a block of screen memory rows is
// what the terminal shows some rows higher or lower; true when it did.
bool scroll_rows() {
    uint32_t hw[core::screen_rows_max], hs[core::screen_rows_max];
    int diff[core::screen_rows_max];
    for (int r = 0; r < height; ++r) {
        hw[r] = row_hash(frame.want + r * width);
        hs[r] = row_hash(shown.look + r * width);
        diff[r] = 0;
        for (int c = 0; c < width; ++c)
            diff[r] += frame.want[r * width + c] != shown.look[r * width + c];
        // A blank row costs one erase however much it covers.
        const uint32_t* w = frame.want + r * width;
        bool uniform = can_erase(w[0]);
        for (int c = 1; uniform && c < width; ++c)
            uniform = w[c] == w[0];
        if (uniform && diff[r] > 6) diff[r] = 6;
    }
    int best = 0, best_k = 0, best_a = 0, best_b = 0;
    for (int k = -(height - 1); k < height; ++k) {
        if (k == 0) continue;
        // Screen memory row r shows what terminal row r + k shows.
        int gain = 0, start = -1;
        for (int r = 0; r <= height; ++r) {
            int from = r + k;
            bool match = r < height && from >= 0 && from < height && hw[r] == hs[from] &&
                         row_equal(frame.want + r * width, shown.look + from * width);
            if (match) {
                if (start < 0) start = r, gain = 0;
                gain += diff[r];
                continue;
            }
            if (start >= 0 && gain > best) best = gain, best_k = k, best_a = start, best_b = r - 1;
            start = -1;
        }
    }
    if (best < scroll_gain) return false;
    int k = best_k < 0 ? -best_k : best_k;
    bool up = best_k > 0;
    int top = up ? best_a : best_a - k;
    int bottom = up ? best_b + k : best_b;
    int fresh = up ? best_b + 1 : top; // first row the move leaves blank
    pen_for_erase(frame.want[fresh * width]);
    bool region = top != 0 || bottom != height - 1;
    if (region) {
        add("\033[", 2);
        add_num(top + 1);
        add(";", 1);
        add_num(bottom + 1);
        add("r", 1);
        shown.row = shown.col = -1; // most terminals home the cursor here
    }
    move_to(top, 0);
    add_csi(k, up ? 'M' : 'L');
    shown.col = -1;
    if (region) {
        add("\033[r", 3);
        shown.row = shown.col = -1;
    }
    uint32_t blank = erased(shown.pen);
    if (up) {
        std::memmove(shown.look + top * width, shown.look + (top + k) * width,
                     std::size_t((bottom - top + 1 - k) * width) * sizeof(uint32_t));
        for (int i = (bottom + 1 - k) * width; i < (bottom + 1) * width; ++i)
            shown.look[i] = blank;
    } else {
        std::memmove(shown.look + (top + k) * width, shown.look + top * width,
                     std::size_t((bottom - top + 1 - k) * width) * sizeof(uint32_t));
        for (int i = top * width; i < (top + k) * width; ++i)
            shown.look[i] = blank;
    }
    return true;
}

// Inserts or deletes characters at col when the row's tail moved sideways
// (up to end, where a blank tail begins).
void shift_tail(int row, int col, int end) {
    if (!term_caps.insert) return;
    int base = row * width;
    int best_d =
        row_shift(frame.want + base, shown.look + base, col, end, erased(shown.pen), glyphs.len);
    if (best_d == 0) return;
    int d = best_d < 0 ? -best_d : best_d;
    uint32_t* r = shown.look + base;
    // On a terminal wider than the screen an insertion pushes the row's last
    // cells into columns nobody paints: only plain blanks may go there.
    if (best_d > 0 && tty_info.cols > width)
        for (int c = width - d; c < width; ++c)
            if (r[c] != erased(0x07)) return;
    move_to(row, col);
    if (best_d > 0) {
        add_csi(d, '@');
        std::memmove(r + col + d, r + col, std::size_t(width - col - d) * sizeof(uint32_t));
        for (int c = col; c < col + d; ++c)
            r[c] = erased(shown.pen);
    } else {
        add_csi(d, 'P');
        std::memmove(r + col, r + col + d, std::size_t(width - col - d) * sizeof(uint32_t));
        for (int c = width - d; c < width; ++c)
            r[c] = erased(shown.pen);
    }
}

void draw_row(int row) {
    int base = row * width;
    int first = 0;
    while (first < width && frame.want[base + first] == shown.look[base + first])
        ++first;
    if (first == width) return;
    // The tail of equal blanks goes as one erase when that is cheaper.
    uint32_t tail_look = frame.want[base + width - 1];
    int tail = width;
    if (can_erase(tail_look)) {
        tail = width - 1;
        while (tail > 0 && frame.want[base + tail - 1] == tail_look)
            --tail;
    }
    shift_tail(row, first, tail);
    if (tail < width) {
        int changed = 0;
        for (int c = tail; c < width; ++c)
            changed += frame.want[base + c] != shown.look[base + c];
        if (changed < 3) tail = width;
    }
    for (int c = first; c < width; ++c) {
        if (frame.want[base + c] == shown.look[base + c]) continue;
        if (c >= tail) {
            move_to(row, c);
            pen_for_erase(tail_look);
            add("\033[K", 3);
            for (int e = c; e < width; ++e)
                shown.look[base + e] = tail_look;
            return;
        }
        move_to(row, c);
        put_look(frame.want[base + c]);
        shown.look[base + c] = frame.want[base + c];
    }
}

// Most rows besides the cursor row that a frame tries more than one order
// of drawing for; a larger frame draws them top to bottom.
constexpr int max_ordered = 4;

// The rows besides row `cursor` in the order a trial draws them: top to
// bottom, or outward from the cursor row (the nearest first); their count.
int row_order(int cursor, bool outward, int* order) {
    int n = 0;
    if (!outward) {
        for (int r = 0; r < height; ++r)
            if (r != cursor) order[n++] = r;
        return n;
    }
    for (int d = 1; d < height; ++d) {
        if (cursor + d < height) order[n++] = cursor + d;
        if (cursor - d >= 0) order[n++] = cursor - d;
    }
    return n;
}

// Draws the rows of order and brings the cursor back to where the BIOS put
// it: by a move, or (save) by restoring the place and rendition saved there.
void draw_others(const int* order, int n, bool save) {
    if (save) {
        move_to(video.cursor_row, video.cursor_col);
        add("\0337", 2);
    }
    const int saved_pen = shown.pen;
    for (int i = 0; i < n; ++i)
        draw_row(order[i]);
    if (!save) {
        move_to(video.cursor_row, video.cursor_col);
        return;
    }
    add("\0338", 2);
    shown.row = video.cursor_row;
    shown.col = video.cursor_col;
    shown.pen = saved_pen;
}

// The rows other than the cursor row, drawn with the cursor left where the
// BIOS put it: top to bottom or, for a few rows, outward from the cursor
// row; the cursor moved back or saved at its place (its rendition too) and
// restored after. A small frame tries each way and sends the shortest,
// counting the rendition the next frame would need to get back.
void draw_around_cursor() {
    int changed = 0;
    for (int r = 0; r < height; ++r)
        if (r != video.cursor_row && !row_equal(frame.want + r * width, shown.look + r * width))
            ++changed;
    if (changed == 0) return;
    std::memcpy(frame.shown_before, shown.look, std::size_t(cells) * sizeof(uint32_t));
    const std::size_t from = frame.used;
    const int row0 = shown.row, col0 = shown.col, pen0 = shown.pen;
    const int ways = changed <= max_ordered ? 4 : 2;
    // Way w draws outward when w >= 2 and restores a saved place when w is odd.
    auto draw_way = [&](int way) {
        std::memcpy(shown.look, frame.shown_before, std::size_t(cells) * sizeof(uint32_t));
        frame.used = from;
        shown.row = row0;
        shown.col = col0;
        shown.pen = pen0;
        int order[core::screen_rows_max];
        const int n = row_order(video.cursor_row, way >= 2, order);
        draw_others(order, n, way % 2 != 0);
        return frame.used - from + (shown.pen != pen0 ? 5 : 0);
    };
    int best = 0;
    std::size_t best_cost = SIZE_MAX;
    const int step = term_caps.save ? 1 : 2;
    for (int way = 0; way < ways; way += step) {
        const std::size_t cost = draw_way(way);
        if (cost < best_cost) best_cost = cost, best = way;
    }
    if (best != ways - step) draw_way(best); // else the last way tried stands
}

// A full frame also drops any scroll region a child program or a cut-off
// frame may have left, as the row moves assume none.
void start_full() {
    set_pen(0x07);
    add("\033[r\033[2J", 7);
    shown.row = shown.col = -1;
    uint32_t blank = erased(shown.pen);
    for (int i = 0; i < cells; ++i)
        shown.look[i] = blank;
    shown.full = false;
}

Palette colour_palette() {
    if (tty_info.linux_console) return Palette::ansi16;
    if (tty_info.colours >= 0x1000000) return Palette::rgb;
    if (tty_info.colours >= 256) return Palette::xterm256;
    return Palette::ansi16;
}

} // namespace

void presenter_reset() {
    shown.full = true;
    shown.cursor_on = true;
    shown.row = shown.col = -1;
    shown.pen = -1;
    shown.notice_cols = shown.notice_rows = 0;
}

void presenter_bell() {
    frame.bell = true;
}

const char* sgr_of(uint8_t attr, int mono_adapter) {
    // Not a record: the text returned, which outlives the rendition table
    // it is copied from until the next call; written here only.
    static char s[64];
    renditions_use(mono_adapter ? Palette::mono : colour_palette(), tty_info.linux_console);
    std::snprintf(s, sizeof s, "%s", sgr_full(attr));
    return s;
}

std::size_t small_notice(int cols, int rows, char* buf, std::size_t size) {
    char line[2][96];
    std::snprintf(line[0], sizeof line[0], "Quorvel needs a terminal of at least 80 x 25.");
    std::snprintf(line[1], sizeof line[1], "This one is %d x %d: please make it larger.", cols,
                  rows);
    int n = std::snprintf(buf, size, "\033[0m\033[H\033[2J");
    for (int i = 0; i < 2 && i + 1 < rows; ++i) {
        int len = int(std::strlen(line[i]));
        if (len > cols) len = cols;
        n += std::snprintf(buf + n, size - std::size_t(n), "\033[%d;1H%.*s", i + 2, len, line[i]);
    }
    return std::size_t(n);
}

const char* present_frame(int cols, int rows, std::size_t& n) {
    frame.used = 0;
    const int want_rows = rows < screen_size.rows ? rows : screen_size.rows;
    if (want_rows != height) shown.full = true;
    height = want_rows < min_rows ? min_rows : want_rows;
    cells = width * height;
    if (cols < width || rows < min_rows) {
        if (cols != shown.notice_cols || rows != shown.notice_rows) {
            frame.used = small_notice(cols, rows, frame.out, sizeof frame.out);
            shown.notice_cols = cols;
            shown.notice_rows = rows;
        }
        shown.full = true;
        shown.cursor_on = false;
        shown.pen = -1;
        shown.row = shown.col = -1;
        n = frame.used;
        return frame.out;
    }
    shown.notice_cols = shown.notice_rows = 0;
    bool now_mono = core::settings.vid_seg == 0xB000;
    Palette now_palette = now_mono ? Palette::mono : colour_palette();
    if (now_mono != shown.mono || now_palette != shown.palette ||
        renditions_palette() != now_palette)
        shown.full = true;
    shown.mono = now_mono;
    shown.palette = now_palette;
    renditions_use(shown.palette, tty_info.linux_console);
    prepare_glyphs();

    bool visible = !video_cursor_hidden() && video.cursor_row < height;
    int cursor = visible ? video.cursor_row * width + video.cursor_col : -2;
    if (!shown.full && !frame.bell && cursor == frame.last_cursor &&
        std::memcmp(video_mem, frame.last_mem, std::size_t(cells) * 2) == 0) {
        n = 0;
        return frame.out;
    }
    std::memcpy(frame.last_mem, video_mem, std::size_t(cells) * 2);
    frame.last_cursor = cursor;
    for (int i = 0; i < cells; ++i)
        frame.want[i] = look_of(video_mem[2 * i], video_mem[2 * i + 1]);

    frame.used = reserve;
    if (shown.full) start_full();
    for (int pass = 0; pass < 3 && scroll_rows(); ++pass) {
    }
    if (visible) {
        draw_row(video.cursor_row);
        draw_around_cursor();
    } else {
        for (int r = 0; r < height; ++r)
            draw_row(r);
    }

    std::size_t start = reserve;
    if (shown.cursor_on && frame.used - reserve > hide_over) {
        std::memcpy(frame.out, "\033[?25l", reserve);
        start = 0;
        shown.cursor_on = false;
    }
    if (frame.bell) {
        add("\a", 1);
        frame.bell = false;
    }
    if (visible) {
        move_to(video.cursor_row, video.cursor_col);
        if (!shown.cursor_on) add("\033[?25h", 6);
        shown.cursor_on = true;
    } else if (shown.cursor_on) {
        add("\033[?25l", 6);
        shown.cursor_on = false;
    }
    n = frame.used - start;
    return frame.out + start;
}

} // namespace term
