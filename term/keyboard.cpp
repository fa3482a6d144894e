// Keyboard input through DOS function 06h: extended keys become one-byte
// codes, the Alt and Ctrl flags follow the scan code, two keys fold onto
// Ctrl-], a standing message goes at the next key, and the hot keys are
// handed to the layer that runs their programs.
#include "term/keyboard.h"

#include "core/settings.h"
#include "term/hooks.h"
#include "term/kbd_device.h"

namespace term {

uint8_t alt_flag = 0;
uint8_t ctrl_flag = 0;
uint8_t last_key = 0;
uint8_t pending_key = 0;

namespace {

using core::settings;

// Scan-code ranges that raise a flag, both ends included.
struct scan_range {
    uint8_t low, high;
};
constexpr scan_range alt_scans[] = {
    {0x10, 0x19}, // Alt-Q ... Alt-P
    {0x1E, 0x26}, // Alt-A ... Alt-L
    {0x2C, 0x32}, // Alt-Z ... Alt-M
    {0x68, 0x71}, // Alt-F1 ... Alt-F10
    {0x78, 0x83}, // Alt-1 ... Alt-0, Alt-minus, Alt-=
};
constexpr scan_range ctrl_scans[] = {
    {0x5E, 0x67}, // Ctrl-F1 ... Ctrl-F10
    {0x72, 0x77}, // Ctrl-PrtSc, Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home
};

template <unsigned N> uint8_t in_ranges(const scan_range (&table)[N], uint8_t scan) {
    for (const scan_range& r : table)
        if (scan >= r.low && scan <= r.high) return 1;
    return 0;
}

bool is_hot_key(uint8_t code) {
    return code == keys::alt_e || code == keys::ctrl_w || code == keys::alt_z ||
           code == keys::ctrl_o || code == keys::shift_f2;
}

} // namespace

void raw_key(uint8_t& ch, uint8_t& extended) {
    ch = 0;
    extended = 0;
    int b = dos_key_in();
    if (b < 0) return;
    if (b != 0) {
        ch = uint8_t(b);
        return;
    }
    // DOS keeps the scan code for the second call; should it be missing the
    // key is dropped rather than taken for Alt-9 (scan code 0).
    int scan = dos_key_in();
    if (scan < 0) return;
    ch = uint8_t(scan);
    extended = 1;
}

uint16_t get_key() {
    uint8_t ch, extended;
    raw_key(ch, extended);
    if (ch == 0 && extended == 0) return 0;

    alt_flag = 0;
    ctrl_flag = 0;
    uint8_t code = ch;
    if (extended) {
        alt_flag = in_ranges(alt_scans, ch);
        ctrl_flag = in_ranges(ctrl_scans, ch);
        code = uint8_t(ch | 0x80);
    }
    if (settings.msg_shown && hooks.clear_msg) hooks.clear_msg();
    if (code == keys::shift_f5 || code == keys::ctrl_caret) code = keys::ctrl_rbracket;
    last_key = code;

    if (is_hot_key(code)) {
        if (hooks.hot_key) hooks.hot_key(code);
        return 0;
    }
    return code;
}

uint16_t take_key() {
    if (pending_key) {
        uint16_t key = pending_key;
        pending_key = 0;
        return key;
    }
    return get_key();
}

uint16_t key_ready() {
    if (pending_key) return 1;
    ++kbd_peek;
    pending_key = uint8_t(get_key());
    --kbd_peek;
    return pending_key != 0;
}

uint16_t wait_key() {
    uint16_t k;
    while ((k = get_key()) == 0) {
    }
    return k;
}

} // namespace term
