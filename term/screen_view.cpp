// view.ch/attr hold what the screen's rows show where view.known[row] is set;
// view.in_step_total is the stream's byte count up to which every byte was
// recorded.
#include "term/screen_view.h"

#include "core/settings.h"
#include "term/ansi_stream.h"

#include <cstddef>
#include <cstring>

namespace term {

namespace {

// Room for the tallest screen; rows a shorter one lacks stay unknown.
constexpr int rows = core::screen_rows_max, cols = 80;
// What the terminal shows as far as it is known; written by the view_
// functions of term/screen_view.cpp only.
struct View {
    uint8_t ch[rows][cols];
    uint8_t attr[rows][cols];
    // Set only by an erase from column 0 or by scrolling in a known row; false at start, so no
    // row's cells count until then.
    bool known[rows];
    std::size_t in_step_total = 0;
};
View view;

bool inside(int row, int col) {
    return row >= 0 && row < rows && col >= 0 && col < cols;
}

} // namespace

void view_begin() {
    // Bytes sent outside a view_begin/view_end pair move the stream's total past the recorded one,
    // and since their effect is unknown, every row becomes unknown.
    if (ansi_stream.total != view.in_step_total) view_forget();
}

void view_end() {
    view.in_step_total = ansi_stream.total;
}

// Leaves known alone: one cell says nothing about the other 79 of an unknown row.
void view_put(int row, int col, uint8_t c, uint8_t a) {
    if (!inside(row, col)) return;
    view.ch[row][col] = c;
    view.attr[row][col] = a;
}

void view_erase(int row, int col) {
    if (!inside(row, col)) return;
    std::memset(view.ch[row] + col, ' ', std::size_t(cols - col));
    std::memset(view.attr[row] + col, 0x07, std::size_t(cols - col));
    // Only a whole-row erase settles all 80 cells; a partial one leaves the flag as it was.
    if (col == 0) view.known[row] = true;
}

void view_clear() {
    for (int r = 0; r < rows; ++r)
        view_erase(r, 0);
}

// Positive n moves rows top to bottom up, negative n down. Known flags travel with their rows, and
// the rows left free become known blanks. With rows 0-24 and n = 2, row 0 takes row 2 and rows
// 23-24 are erased.
void view_scroll(int top, int bottom, int n) {
    if (top < 0 || bottom >= rows || top > bottom || n == 0) return;
    int k = n < 0 ? -n : n;
    if (k > bottom - top + 1) k = bottom - top + 1;
    if (n > 0) {
        for (int r = top; r <= bottom - k; ++r) {
            std::memcpy(view.ch[r], view.ch[r + k], cols);
            std::memcpy(view.attr[r], view.attr[r + k], cols);
            view.known[r] = view.known[r + k];
        }
        for (int r = bottom - k + 1; r <= bottom; ++r)
            view_erase(r, 0);
    } else {
        // Runs from the bottom up so that each source row is read before it is overwritten.
        for (int r = bottom; r >= top + k; --r) {
            std::memcpy(view.ch[r], view.ch[r - k], cols);
            std::memcpy(view.attr[r], view.attr[r - k], cols);
            view.known[r] = view.known[r - k];
        }
        for (int r = top; r < top + k; ++r)
            view_erase(r, 0);
    }
}

// Positive n inserts k blanks at col, negative n deletes k cells there. With col 10 and n = -3,
// kept is 67: cells 13-79 move to 10-76 and 77-79 turn blank.
void view_shift(int row, int col, int n, uint8_t blank_attr) {
    if (!inside(row, col) || n == 0) return;
    int k = n < 0 ? -n : n;
    if (k > cols - col) k = cols - col;
    int kept = cols - col - k;
    int blank_at = n > 0 ? col : cols - k;
    if (n > 0) {
        std::memmove(view.ch[row] + col + k, view.ch[row] + col, std::size_t(kept));
        std::memmove(view.attr[row] + col + k, view.attr[row] + col, std::size_t(kept));
    } else {
        std::memmove(view.ch[row] + col, view.ch[row] + col + k, std::size_t(kept));
        std::memmove(view.attr[row] + col, view.attr[row] + col + k, std::size_t(kept));
    }
    std::memset(view.ch[row] + blank_at, ' ', std::size_t(k));
    std::memset(view.attr[row] + blank_at, blank_attr, std::size_t(k));
}

void view_forget() {
    // The cells keep their old contents, so view_ch and view_attr mean something only while
    // view_known holds for the row.
    for (bool& k : view.known)
        k = false;
}

bool view_known(int row) {
    return row >= 0 && row < rows && view.known[row];
}

uint8_t view_ch(int row, int col) {
    return inside(row, col) ? view.ch[row][col] : ' ';
}

uint8_t view_attr(int row, int col) {
    return inside(row, col) ? view.attr[row][col] : 0x07;
}

} // namespace term
