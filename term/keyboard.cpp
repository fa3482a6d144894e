// Keyboard input through DOS function 06h: extended keys become one-byte
// codes, the Alt and Ctrl flags follow the scan code, two keys fold onto
// Ctrl-], a standing message goes at the next key, the decoder's notices
// reach the message line when a reader polls, and the hot keys are
// handed to the layer that runs their programs. Every key passes through
// pending_key's slot when a look-ahead parked it, so keys leave in the order
// they were typed whoever reads them.
#include "term/keyboard.h"

#include "core/settings.h"
#include "term/hooks.h"
#include "term/kbd_device.h"

namespace term {

KeyState key_state;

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

namespace {

// A key as the device delivered it, classified but not yet taken.
struct Key {
    uint8_t code, alt, ctrl;
};

// Reads one key from the device and classifies it; false when none waits.
bool read_key(Key& key) {
    uint8_t ch, extended;
    raw_key(ch, extended);
    if (ch == 0 && extended == 0) return false;
    key = {ch, 0, 0};
    if (extended) {
        key.alt = in_ranges(alt_scans, ch);
        key.ctrl = in_ranges(ctrl_scans, ch);
        key.code = uint8_t(ch | 0x80);
        if (key.code == keys::mouse_click || key.code == keys::mouse_wheel_up ||
            key.code == keys::mouse_wheel_down)
            kbd_mouse_cell(key_state.mouse_col, key_state.mouse_row);
    }
    if (key.code == keys::shift_f5 || key.code == keys::ctrl_caret) key.code = keys::ctrl_rbracket;
    return true;
}

// The decoder's notices go to the message line when a reader polls.
void hand_notices() {
    key_notice n;
    while (kbd_notice(n))
        if (hooks.message) hooks.message(&n);
}

// A reader takes the key: only now do the flags, last_key and a standing
// message change, and a hot key is carried out (0 is returned then).
uint16_t take(const Key& key) {
    key_state.alt_flag = key.alt;
    key_state.ctrl_flag = key.ctrl;
    if (settings.msg_shown && hooks.message) hooks.message(nullptr);
    key_state.last_key = key.code;
    if (is_hot_key(key.code)) {
        if (hooks.hot_key) hooks.hot_key(key.code);
        return 0;
    }
    return key.code;
}

} // namespace

void end_readers() {
    key_state.readers_end = 1;
    key_state.end_turn = 0;
    key_state.pending_key = 0;
    kbd_drop_input();
}

void end_readers_done() {
    key_state.readers_end = 0;
    key_state.pending_key = 0;
}

uint16_t get_key() {
    if (key_state.readers_end) {
        key_state.pending_key = 0;
        key_state.end_turn ^= 1;
        return key_state.end_turn ? keys::esc : 0;
    }
    Key key;
    if (key_state.pending_key) {
        key = {key_state.pending_key, key_state.pending_alt, key_state.pending_ctrl};
        key_state.pending_key = 0;
        hand_notices();
        return take(key);
    }
    const bool got = read_key(key);
    hand_notices();
    return got ? take(key) : 0;
}

uint16_t take_key() {
    return get_key();
}

uint16_t key_ready() {
    if (key_state.readers_end) {
        key_state.pending_key = keys::esc;
        key_state.pending_alt = key_state.pending_ctrl = 0;
        return 1;
    }
    if (key_state.look_ahead_held) return 0;
    if (key_state.pending_key) return 1;
    Key key;
    ++key_state.kbd_peek;
    const bool got = read_key(key);
    --key_state.kbd_peek;
    if (!got) return 0;
    key_state.pending_key = key.code;
    key_state.pending_alt = key.alt;
    key_state.pending_ctrl = key.ctrl;
    return 1;
}

uint16_t wait_key() {
    uint16_t k;
    while ((k = get_key()) == 0) {
    }
    return k;
}

void idle_due(uint32_t polls) {
    kbd_due_polls(polls);
}

uint32_t idle_credit() {
    return kbd_idle_credit();
}

} // namespace term
