#include "term/row_shift.h"

namespace term {

namespace {

constexpr int width = 80;
constexpr int max_shift = 8;

// The bytes of the cells of want[from ...] that equal shown[from - d ...]
// and differ from what stands there now: what shifting by d at from saves
// writing. Only cells before end count.
int shift_gain(const uint32_t* want, const uint32_t* shown, int from, int d, int end,
               const uint8_t* cost, int pen_change) {
    int gain = 0;
    int c = d > 0 ? from + d : from;
    for (; c < end && c - d < width && want[c] == shown[c - d]; ++c) {
        if (want[c] == shown[c]) continue;
        gain += cost[want[c] >> 8];
        if (c > 0 && (want[c] & 0xFF) != (want[c - 1] & 0xFF)) gain += pen_change;
    }
    return gain;
}

} // namespace

int row_shift(const uint32_t* want, const uint32_t* shown, int col, int end, uint32_t blank,
              const uint8_t* cost, int pen_change) {
    int best = 0, best_d = 0;
    for (int d = 1; d <= max_shift; ++d)
        for (int s = -d; s <= d; s += 2 * d) {
            // The sequence costs CSI, the count and the final byte; a delete
            // also leaves cells at the end of the row to write again.
            int g = shift_gain(want, shown, col, s, end, cost, pen_change) - (d == 1 ? 3 : 4);
            if (s < 0)
                for (int c = width - d; c < width; ++c)
                    if (want[c] != blank) g -= cost[want[c] >> 8] + 1;
            if (s < 0 && g == 0) continue;
            if (g >= best && (best_d == 0 || g > best)) best = g, best_d = s;
        }
    return best < 0 ? 0 : best_d;
}

} // namespace term
