// shadow is a near-heap block of (bottom_row + 1) * 80 bytes while
// shadow_made is set, 0 otherwise; shadow_cells is its size.
#include "term/hardware.h"

#include "app/settings.h"
#include "platform/near_heap.h"
#include "term/ansi_stream.h"
#include "term/keyboard.h"
#include "term/output.h"
#include "term/presenter.h"
#include "term/tty.h"

#include <cstring>
#include <linux/kd.h>
#include <sys/ioctl.h>

namespace term {

// Counts cells from the top left, row * 80 + column; shadow_put moves it on.
uint16_t shadow_index = 0;
uint16_t shadow_frozen = 0;
uint16_t redraw_pending = 0;
int16_t resume_row = -1;
void (*tone_hook)(uint16_t, uint16_t, uint16_t) = nullptr;

namespace {

using app::settings;

uint16_t shadow = 0;
uint16_t shadow_cells = 0;

// Checks nothing: the caller must have made sure that a shadow exists and holds the row.
uint8_t* row_ptr(uint16_t row) {
    return platform::seg_ptr(uint16_t(shadow + row * 80));
}

// high and low together make one cycle's length, so a larger sum gives a lower pitch.
struct ToneRow {
    uint16_t cycles, high, low;
    bool rings; // rings the bell where no real tone can be made
};

constexpr ToneRow attention = {140, 26, 60, false};
constexpr ToneRow quit = {350, 36, 26, true};
constexpr ToneRow start = {15, 55, 45, false};
constexpr ToneRow completion = {40, 65, 55, false};
constexpr ToneRow error = {200, 20, 15, true};
constexpr ToneRow click = {7, 10, 10, false};

constexpr ToneRow tones[] = {attention, quit, start, completion, error, click};

// Paints shadow row r; 1 when a key arrived (the row is then unfinished and
// the key waits in pending_key).
int paint_row(uint16_t r) {
    // The row is erased first, so spaces need not be sent: for "ab  cd" the two blanks are skipped
    // and a jump to column 5 precedes the c.
    ansi_printf("\033[%02d;1H", r + 1);
    ansi_puts("\033[0K");
    ansi_printf("\033[%02d;1H", r + 1);
    bool skipped = false;
    for (uint16_t c = 0; c < 80; ++c) {
        uint8_t ch = shadow_at(r, c);
        if (ch == ' ') {
            skipped = true;
        } else {
            if (skipped) ansi_printf("\033[%02d;%02dH", r + 1, c + 1);
            skipped = false;
            direct_out(ch);
        }
        // Asked after every cell, blank or not, so even a key seen at column 79 makes the row
        // count as unfinished.
        if (key_ready()) return 1;
    }
    return 0;
}

} // namespace

// With bottom_row 24 this asks for 25 * 80 = 2000 bytes. shadow and shadow_cells change only once
// the allocation has succeeded.
uint16_t alloc_shadow() {
    shadow_frozen = 0;
    uint16_t cells = uint16_t((settings.bottom_row + 1) * 80);
    uint16_t p = platform::near_alloc(cells);
    if (!p) return 0;
    shadow = p;
    shadow_cells = cells;
    clear_shadow();
    return 1;
}

// Zeroing both makes the other shadow functions do nothing, and shadow_at return spaces, until the
// next alloc_shadow.
void free_shadow() {
    if (shadow) platform::near_free(shadow);
    shadow = 0;
    shadow_cells = 0;
}

void clear_shadow() {
    if (shadow) std::memset(platform::seg_ptr(shadow), ' ', shadow_cells);
}

void shadow_put(uint8_t ch) {
    if (shadow_frozen || !shadow) return;
    if (shadow_index < shadow_cells) platform::seg_ptr(shadow)[shadow_index] = ch;
    // Moves on even when the character was dropped past the end; while frozen or without a shadow
    // it stands still.
    ++shadow_index;
}

uint8_t shadow_at(uint16_t row, uint16_t col) {
    uint32_t i = uint32_t(row) * 80 + col;
    // The column needs its own test: row 2, column 85 would otherwise read row 3, column 5. The
    // 32-bit index keeps a large row from wrapping back into the block.
    if (!shadow || col >= 80 || i >= shadow_cells) return ' ';
    return platform::seg_ptr(shadow)[i];
}

void shadow_scroll_up() {
    uint16_t top = settings.text_top, bottom = settings.text_bottom;
    if (!shadow || top > bottom || uint32_t(bottom + 1) * 80 > shadow_cells) return;
    // Goes downwards so that each row is copied up before it is overwritten itself. Rows outside
    // the text window stay as they are.
    for (uint16_t r = top; r < bottom; ++r)
        std::memcpy(row_ptr(r), row_ptr(uint16_t(r + 1)), 80);
    std::memset(row_ptr(bottom), ' ', 80);
}

void shadow_scroll_down() {
    uint16_t top = settings.text_top, bottom = settings.text_bottom;
    if (!shadow || top > bottom || uint32_t(bottom + 1) * 80 > shadow_cells) return;
    // Goes upwards from the bottom for the same reason; starting at the top would spread the top
    // row over the whole window.
    for (uint16_t r = bottom; r > top; --r)
        std::memcpy(row_ptr(r), row_ptr(uint16_t(r - 1)), 80);
    std::memset(row_ptr(top), ' ', 80);
}

void redraw_text() {
    if (!shadow) return;
    ansi_puts("\033[0m");
    // Set together with the reset just sent, so that the recorded rendition agrees with the
    // terminal's.
    last_sgr = 0x07;
    int16_t first = resume_row;
    // Taken and cleared before painting, so a pass that finishes leaves nothing to resume; an
    // interrupted one sets both again below.
    resume_row = -1;
    redraw_pending = 0;
    int top = settings.text_top, bottom = settings.text_bottom;
    if (!settings.bottom_up) {
        for (int r = first >= 0 ? first : top; r <= bottom; ++r)
            if (paint_row(uint16_t(r))) {
                redraw_pending = 1;
                // The interrupted row itself is stored, not the one after it, because its
                // remaining cells were not painted; the next call erases and repaints it from
                // column 0.
                resume_row = int16_t(r);
                return;
            }
    } else {
        // Paints from the bottom row upwards, and a resumed pass goes on in that direction.
        for (int r = first >= 0 ? first : bottom; r >= top; --r)
            if (paint_row(uint16_t(r))) {
                redraw_pending = 1;
                resume_row = int16_t(r);
                return;
            }
    }
}

// Stores no row to resume from: each call starts again at top_row.
void redraw_screen() {
    if (!shadow) return;
    ansi_puts("\033[0m");
    last_sgr = 0x07;
    redraw_pending = 0;
    for (int r = settings.top_row; r <= settings.bottom_row; ++r)
        if (paint_row(uint16_t(r))) {
            redraw_pending = 1;
            return;
        }
}

void speaker_tone(uint16_t cycles, uint16_t high, uint16_t low) {
    if (settings.ansi_mode || settings.audio_off) return;
    // Comes before the terminal test, so the hook also sees tones that no terminal will sound.
    if (tone_hook) tone_hook(cycles, high, low);
    if (!tty_active || cycles == 0) return;
    if (tty_linux) {
        // One busy-wait count stands for 1/35000 s of a cycle: the error
        // tone is 1 kHz for 0.2 s, the others keep their relative pitch
        // and length.
        unsigned period = unsigned(high) + low;
        if (period == 0) return;
        unsigned hz = 35000 / period;
        // Cycles divided by cycles per second: click has a period of 20, hence 1750 Hz, and its 7
        // cycles last 4 ms, which the next step raises to 10.
        unsigned ms = unsigned(cycles) * 1000 / hz;
        if (ms < 10) ms = 10;
        if (ms > 2000) ms = 2000;
        unsigned count = 1193180 / hz;
        // KDMKTONE takes the length in milliseconds in the upper 16 bits and the timer count in
        // the lower: start, at 350 Hz, gives 42 ms and 3409.
        ioctl(1, KDMKTONE, (ms << 16) | (count & 0xFFFF));
        return;
    }
    // A tone is recognised by its three numbers alone, so changed arguments that match no row stay
    // silent here.
    for (const ToneRow& t : tones)
        if (t.cycles == cycles && t.high == high && t.low == low && t.rings) presenter_bell();
}

void attention_tone() {
    speaker_tone(attention.cycles, attention.high, attention.low);
}
void quit_tone() {
    // Handled here because speaker_tone returns at once in ANSI mode; audio_off is not consulted
    // for this BEL.
    if (settings.ansi_mode) {
        ansi_putc(0x07);
        return;
    }
    speaker_tone(quit.cycles, quit.high, quit.low);
}
void start_tone() {
    speaker_tone(start.cycles, start.high, start.low);
}
void completion_tone() {
    speaker_tone(completion.cycles, completion.high, completion.low);
}
void error_tone() {
    speaker_tone(error.cycles, error.high, error.low);
}
void click_tone() {
    speaker_tone(click.cycles, click.high, click.low);
}

void wait_retrace() {}
void video_off() {}
void video_on() {}

void install_crit() {}

} // namespace term
