#include "term/cursor_moves.h"

#include <cstring>

namespace term {

TermCaps term_caps;

namespace {

struct NamedCaps {
    const char* prefix; // TERM begins with it
    TermCaps caps;
};

// The first entry whose prefix TERM begins with applies. The VT100 has no
// column move and no character insertion; the VT220 family no column move.
constexpr NamedCaps named_caps[] = {
    {"dumb", {false, false, false, false, false}}, {"vt100", {true, false, true, true, false}},
    {"vt102", {true, false, true, true, true}},    {"vt2", {true, false, true, true, true}},
    {"vt3", {true, false, true, true, true}},      {"vt4", {true, false, true, true, true}},
    {"vt5", {true, true, true, true, true}},       {"linux", {true, true, true, true, true}},
};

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

int cup_len(int row, int col) {
    if (col == 0) return row == 0 ? 3 : 3 + digits(row + 1);
    return 4 + digits(row + 1) + digits(col + 1);
}

// Bytes of a move dr rows down (up when negative), 0 when none; one row by
// index or reverse index when the column is known (they keep it, and
// inside the screen without a scrolling region they never scroll).
int vert_len(int dr, bool col_known) {
    if (dr == 0) return 0;
    if ((dr == 1 || dr == -1) && col_known && term_caps.index) return 2;
    return csi_len(dr < 0 ? -dr : dr);
}

std::size_t put_vert(char* out, std::size_t n, int dr, bool col_known) {
    if (dr == 0) return n;
    if ((dr == 1 || dr == -1) && col_known && term_caps.index) {
        out[n++] = '\033';
        out[n++] = dr > 0 ? 'D' : 'M';
        return n;
    }
    return put_csi(out, n, dr < 0 ? -dr : dr, dr < 0 ? 'A' : 'B');
}

} // namespace

void term_caps_use(const char* term_name) {
    term_caps = TermCaps{};
    if (!term_name) return;
    for (const NamedCaps& e : named_caps)
        if (std::strncmp(term_name, e.prefix, std::strlen(e.prefix)) == 0) {
            term_caps = e.caps;
            return;
        }
}

std::size_t cursor_move(int from_row, int from_col, int row, int col, char* out) {
    if (from_row == row && from_col == col) return 0;
    enum { cup, rel, cr, cha } how = cup;
    int best = cup_len(row, col);
    if (from_row >= 0 && term_caps.relative) {
        const int dr = row - from_row;
        if (from_col >= 0) {
            int dc = col - from_col;
            int h = dc == 0 ? 0 : dc > 0 ? csi_len(dc) : (-dc <= 2 ? -dc : csi_len(-dc));
            int cost = vert_len(dr, true) + h;
            if (cost < best) best = cost, how = rel;
        }
        // The return comes first: after it the column is known.
        int via_cr = 1 + vert_len(dr, true) + (col == 0 ? 0 : csi_len(col));
        if (via_cr < best) best = via_cr, how = cr;
        int via_cha = vert_len(dr, from_col >= 0) + 3 + (col == 0 ? 0 : digits(col + 1));
        if (term_caps.column && via_cha < best) how = cha;
    }
    std::size_t n = 0;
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
    const int dr = row - from_row;
    if (how == rel) {
        n = put_vert(out, n, dr, true);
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
        n = put_vert(out, n, dr, true);
        if (col != 0) n = put_csi(out, n, col, 'C');
    } else {
        n = put_vert(out, n, dr, from_col >= 0);
        n = put_csi(out, n, col + 1, 'G');
    }
    return n;
}

} // namespace term
