/*
 * Turns a tone's three counts into a console beep, a terminal bell or silence. Each named tone
 * hands its table entry to speaker_tone, which chooses by the settings and the terminal's state.
 * Only the quit tone has a second path, for ANSI mode.
 */
#include "term/speaker.h"

#include "core/settings.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/presenter.h"
#include "term/tty.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace term {

namespace {

using core::settings;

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

} // namespace

void speaker_tone(uint16_t cycles, uint16_t high, uint16_t low) {
    if (settings.ansi_mode || settings.audio_off) return;
    // The hook gets the tone even when no terminal is active or cycles is 0.
    if (backend.tone_hook) backend.tone_hook(cycles, high, low);
    if (!tty_state.active || cycles == 0) return;
    if (tty_info.linux_console) {
        // One busy-wait count stands for 1/35000 s of a cycle: the error
        // tone is 1 kHz for 0.2 s, the others keep their relative pitch
        // and length.
        unsigned period = unsigned(high) + low;
        if (period == 0) return;
        unsigned hz = 35000 / period;
        unsigned ms = unsigned(cycles) * 1000 / hz;
        // The click comes to 35000 / 20 = 1750 Hz and 7000 / 1750 = 4 ms, raised here to 10.
        if (ms < 10) ms = 10;
        if (ms > 2000) ms = 2000;
        unsigned count = 1193180 / hz;
        // Length in milliseconds in the upper 16 bits, period in 1193180 Hz clock ticks in the
        // lower.
        ioctl(1, KDMKTONE, (ms << 16) | (count & 0xFFFF));
        return;
    }
    // Counts that match no ringing entry exactly stay silent.
    for (const ToneRow& t : tones)
        if (t.cycles == cycles && t.high == high && t.low == low && t.rings) presenter_bell();
}

void attention_tone() {
    speaker_tone(attention.cycles, attention.high, attention.low);
}
void quit_tone() {
    // Sent from here because speaker_tone returns at once in ANSI mode.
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

} // namespace term
