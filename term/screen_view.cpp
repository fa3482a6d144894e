// ch/attr hold what rows 0-24 show where known[row] is set; in_step_total is
// the stream's byte count up to which every byte was recorded.
#include "term/screen_view.h"

#include "term/ansi_stream.h"

#include <cstddef>
#include <cstring>

namespace term {

namespace {

constexpr int rows = 25, cols = 80;
uint8_t ch[rows][cols];
uint8_t attr[rows][cols];
bool known[rows];
std::size_t in_step_total = 0;

bool inside(int row, int col) {
    return row >= 0 && row < rows && col >= 0 && col < cols;
}

} // namespace

void view_begin() {
    // An empty view_begin and view_end pair, as paint_row uses, runs just this check, so that
    // view_known then answers for the current stream.
    if (ansi_total != in_step_total) view_forget();
}

void view_end() {
    in_step_total = ansi_total;
}

// Leaves known alone: one character put into an unknown row does not settle its other 79 cells.
void view_put(int row, int col, uint8_t c, uint8_t a) {
    if (!inside(row, col)) return;
    ch[row][col] = c;
    attr[row][col] = a;
}

void view_erase(int row, int col) {
    if (!inside(row, col)) return;
    std::memset(ch[row] + col, ' ', std::size_t(cols - col));
    std::memset(attr[row] + col, 0x07, std::size_t(cols - col));
    // Only an erase from column 0 settles all 80 cells; one from column 5 says nothing of cells 0
    // to 4, so the flag keeps its value.
    if (col == 0) known[row] = true;
}

void view_clear() {
    for (int r = 0; r < rows; ++r)
        view_erase(r, 0);
}

void view_scroll(int top, int bottom, int n) {
    if (top < 0 || bottom >= rows || top > bottom || n == 0) return;
    int k = n < 0 ? -n : n;
    // Rows 5 to 10 with n = 9 give k = 6: no row is copied and all six are erased.
    if (k > bottom - top + 1) k = bottom - top + 1;
    if (n > 0) {
        // Ascending order reads each source row before it is overwritten; the other branch
        // descends for the same reason. known moves along, so an unknown row stays unknown.
        for (int r = top; r <= bottom - k; ++r) {
            std::memcpy(ch[r], ch[r + k], cols);
            std::memcpy(attr[r], attr[r + k], cols);
            known[r] = known[r + k];
        }
        for (int r = bottom - k + 1; r <= bottom; ++r)
            view_erase(r, 0);
    } else {
        for (int r = bottom; r >= top + k; --r) {
            std::memcpy(ch[r], ch[r - k], cols);
            std::memcpy(attr[r], attr[r - k], cols);
            known[r] = known[r - k];
        }
        for (int r = top; r < top + k; ++r)
            view_erase(r, 0);
    }
}

void view_shift(int row, int col, int n, uint8_t blank_attr) {
    if (!inside(row, col) || n == 0) return;
    int k = n < 0 ? -n : n;
    if (k > cols - col) k = cols - col;
    // At col 10, n = 2 keeps 68 cells: 10-77 move to 12-79 and 10-11 go blank; n = -2 moves 12-79
    // to 10-77 and blanks 78-79.
    int kept = cols - col - k;
    int blank_at = n > 0 ? col : cols - k;
    if (n > 0) {
        std::memmove(ch[row] + col + k, ch[row] + col, std::size_t(kept));
        std::memmove(attr[row] + col + k, attr[row] + col, std::size_t(kept));
    } else {
        std::memmove(ch[row] + col, ch[row] + col + k, std::size_t(kept));
        std::memmove(attr[row] + col, attr[row] + col + k, std::size_t(kept));
    }
    std::memset(ch[row] + blank_at, ' ', std::size_t(k));
    std::memset(attr[row] + blank_at, blank_attr, std::size_t(k));
}

void view_forget() {
    for (bool& k : known)
        k = false;
}

bool view_known(int row) {
    return row >= 0 && row < rows && known[row];
}

uint8_t view_ch(int row, int col) {
    return inside(row, col) ? ch[row][col] : ' ';
}

uint8_t view_attr(int row, int col) {
    return inside(row, col) ? attr[row][col] : 0x07;
}

} // namespace term
