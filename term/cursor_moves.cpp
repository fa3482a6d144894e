/*
 * Moves a terminal cursor with the cheapest, in bytes, of four forms: absolute position, relative
 * steps, carriage return and steps right, or column set. cursor_move first prices the forms with
 * the length helpers, then writes the chosen one with the put helpers, so a change to how a form
 * is written needs the same change in its price. Rows and columns count from 0 here, but from 1 in
 * the absolute forms. A negative from_row or from_col stands for an unknown position.
 */
#include "term/cursor_moves.h"

namespace term {

namespace {

// Holds for 0 to 999; put_num takes its field width from here.
int digits(int n) {
    return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

std::size_t put_num(char* out, std::size_t n, int v) {
    int len = digits(v);
    for (int i = len - 1; i >= 0; --i, v /= 10)
        out[n + std::size_t(i)] = char('0' + v % 10);
    return n + std::size_t(len);
}

// CSI v f, with v left out when it is 1.
std::size_t put_csi(char* out, std::size_t n, int v, char f) {
    out[n++] = '\033';
    out[n++] = '[';
    if (v != 1) n = put_num(out, n, v);
    out[n++] = f;
    return n;
}

int csi_len(int v) {
    return 3 + (v == 1 ? 0 : digits(v));
}

// Row 4, column 9 is ESC [ 5 ; 1 0 H, 7 bytes: 4 fixed, 1 and 2 digits. Column 0 drops the
// semicolon and the column, and the home position drops the row as well.
int cup_len(int row, int col, bool padded) {
    if (padded) return row + 1 >= 100 ? 9 : 8; // a tall screen's row 100 takes three digits
    if (col == 0) return row == 0 ? 3 : 3 + digits(row + 1);
    return 4 + digits(row + 1) + digits(col + 1);
}

// Keeps a leading zero, so 7 is written as 07; from 100 on all three digits are written.
std::size_t put_two(char* out, std::size_t n, int v) {
    if (v >= 100) return put_num(out, n, v);
    out[n++] = char('0' + v / 10 % 10);
    out[n++] = char('0' + v % 10);
    return n;
}

} // namespace

std::size_t cursor_move(int from_row, int from_col, int row, int col, char* out, bool padded) {
    if (from_row == row && from_col == col) return 0;
    enum { cup, rel, cr, cha } how = cup;
    int best = cup_len(row, col, padded);
    // Without a known row only the absolute form is possible; with the row but not the column, all
    // but the relative one are.
    if (from_row >= 0) {
        int dr = row - from_row;
        int vert = dr == 0 ? 0 : csi_len(dr < 0 ? -dr : dr);
        if (from_col >= 0) {
            int dc = col - from_col;
            // One or two columns left cost one backspace each, less than any CSI sequence. From
            // column 40 to 38 in row 5 that is 2 bytes, against 7 for the absolute form.
            int h = dc == 0 ? 0 : dc > 0 ? csi_len(dc) : (-dc <= 2 ? -dc : csi_len(-dc));
            // The strict comparison lets a tie keep the earlier form, here the absolute one, which
            // depends on no starting position.
            if (vert + h < best) best = vert + h, how = rel;
        }
        int via_cr = 1 + (col == 0 ? 0 : csi_len(col));
        if (vert + via_cr < best) best = vert + via_cr, how = cr;
        int via_cha = 3 + (col == 0 ? 0 : digits(col + 1));
        if (vert + via_cha < best) how = cha;
    }
    std::size_t n = 0;
    if (how == cup && padded) {
        out[n++] = '\033';
        out[n++] = '[';
        n = put_two(out, n, row + 1);
        out[n++] = ';';
        n = put_two(out, n, col + 1);
        out[n++] = 'H';
        return n;
    }
    if (how == cup) {
        out[n++] = '\033';
        out[n++] = '[';
        if (row != 0 || col != 0) n = put_num(out, n, row + 1);
        if (col != 0) {
            out[n++] = ';';
            n = put_num(out, n, col + 1);
        }
        out[n++] = 'H';
        return n;
    }
    // The other three forms share this vertical step, which leaves the column alone; from_row is
    // known here, or the absolute form would have been kept.
    int dr = row - from_row;
    if (dr != 0) n = put_csi(out, n, dr < 0 ? -dr : dr, dr < 0 ? 'A' : 'B');
    if (how == rel) {
        int dc = col - from_col;
        if (dc > 0) {
            n = put_csi(out, n, dc, 'C');
        } else if (dc < 0 && -dc <= 2) {
            for (int i = 0; i < -dc; ++i)
                out[n++] = '\b';
        } else if (dc < 0) {
            n = put_csi(out, n, -dc, 'D');
        }
    } else if (how == cr) {
        out[n++] = '\r';
        if (col != 0) n = put_csi(out, n, col, 'C');
    } else {
        n = put_csi(out, n, col + 1, 'G');
    }
    return n;
}

} // namespace term
