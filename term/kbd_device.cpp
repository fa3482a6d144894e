// The console keyboard. Terminal bytes wait in raw[] until decoded, decoded
// DOS bytes in queue[] until delivered; both keep their order, so keys come
// out exactly as typed. Raw mode is on only while raw_active is 1.
#include "term/kbd_device.h"

#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/key_decode.h"
#include "term/keyboard.h"
#include "term/tty.h"
#include "term/video.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace term {

namespace {

// Idle pacing: an empty poll stands for poll_ns of the user's time (the
// editor's 10,000 idle polls are about a second). A waiting poll blocks in one
// ppoll until input, the due moment its reader named or the decoder's
// deadline, and credits the time it waited as polls.
constexpr int64_t poll_ns = 100'000;
// A look-ahead (a repaint or compaction asking between two steps) reads the
// terminal at most once a millisecond; bytes already read are seen at once.
constexpr int64_t peek_gap_ns = 1'000'000;

constexpr int in_fd = 0;
constexpr int out_fd = 1;

// The device: the decoder, the bytes read and decoded but not delivered, and
// the idle pacing. Written by term/kbd_device.cpp only.
struct kbd_device {
    key_decoder dec;
    uint8_t queue[key_out_max];
    int q_head, q_len;
    uint8_t raw[256];
    int raw_pos, raw_len;
    int64_t last_byte_ns; // arrival of the last terminal byte
    int64_t due_ns = -1;  // the next waiting poll returns by then; -1 none
    bool last_empty;      // the last waiting poll found no key
    uint64_t credit;      // polls' worth of time waited since idle_credit
    int64_t peek_ns;      // when a look-ahead last read the terminal
    bool closed;          // end of input or a read error: no more keys
    uint8_t mux;          // kbd_mux of the environment, set by kbd_raw_on
    uint8_t hint_letter;  // the Alt key of a refused Latin-1 form, 0 none
    char32_t hint_char;   // that form
    bool hint_given;      // kbd_alt_hint has handed its one hint out
    // The cells of mouse keys delivered into queue, oldest first.
    uint8_t mouse_cells[key_out_max][2];
    int mouse_head, mouse_len;
};

kbd_device kbd;

// The decoder's notices, oldest first, until get_key takes them (count of
// them from head); fresh: one came since the last empty poll, which then
// returns without waiting. Written by kbd_keep_notice, kbd_notice and
// dos_key_in only.
constexpr int notices_max = 8;
struct NoticeQueue {
    key_notice items[notices_max];
    int head = 0, count = 0;
    bool fresh = false;
};
NoticeQueue notice_queue;

// The modes raw mode changed and must give back: the terminal's modes found
// at the first kbd_raw_on (saved_tio, once saved_valid), whether raw_on_seq
// was written (out_tty: so raw_off_seq must be) and whether modifyOtherKeys
// was asked for (other_keys: so it must be reset). Written by kbd_raw_on only,
// never inside a signal handler; kbd_raw_off, which may run in one, reads it.
struct RawModes {
    termios saved_tio;
    bool saved_valid = false;
    bool out_tty = false;
    bool other_keys = false;
    bool mouse = false; // mouse reporting was asked for
};
RawModes raw_modes;

// 1 while raw mode is on: set by kbd_raw_on, cleared by kbd_raw_off, which
// runs inside the end, crash and stop handlers (tty_restore), so it stays a
// lone volatile sig_atomic_t, the one kind of object a handler may write.
volatile sig_atomic_t raw_active = 0;

// Meta as an ESC prefix and bracketed paste: each is saved, set, and at the
// end cleared and restored (a terminal without the save keeps it cleared).
constexpr char raw_on_seq[] = "\x1b[?1036s\x1b[?1036h\x1b[?2004s\x1b[?2004h";
constexpr char raw_off_seq[] = "\x1b[?2004l\x1b[?2004r\x1b[?1036l\x1b[?1036r";
// xterm's modifyOtherKeys level 1 (Ctrl-Return, Ctrl-minus as keys), and its
// reset to the terminal's own setting.
constexpr char other_keys_on[] = "\x1b[>4;1m";
constexpr char other_keys_off[] = "\x1b[>4m";
// Mouse presses and the wheel reported in xterm's SGR form, each mode saved
// and restored at the end.
constexpr char mouse_on[] = "\x1b[?1000s\x1b[?1006s\x1b[?1000h\x1b[?1006h";
constexpr char mouse_off_seq[] = "\x1b[?1006l\x1b[?1000l\x1b[?1006r\x1b[?1000r";

int64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void write_all(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = write(out_fd, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

void push(const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i)
        kbd.queue[(kbd.q_head + kbd.q_len++) % key_out_max] = b[i];
}

int pop() {
    int b = kbd.queue[kbd.q_head];
    kbd.q_head = (kbd.q_head + 1) % key_out_max;
    --kbd.q_len;
    return b;
}

// The cell of a mouse key the decoder just delivered, kept for its reader.
void keep_mouse_cell() {
    if (!kbd.dec.mouse_new) return;
    kbd.dec.mouse_new = 0;
    if (kbd.mouse_len == key_out_max) return; // more clicks than keys queued: cannot be
    uint8_t* cell = kbd.mouse_cells[(kbd.mouse_head + kbd.mouse_len++) % key_out_max];
    cell[0] = kbd.dec.mouse_col;
    cell[1] = kbd.dec.mouse_row;
}

// Reads what the terminal holds, without waiting. Any byte ends idleness.
bool fill(bool known_ready) {
    if (kbd.closed) return false;
    if (!known_ready) {
        pollfd p{in_fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
    }
    ssize_t n = read(in_fd, kbd.raw, sizeof kbd.raw);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {
        kbd.closed = true;
        return false;
    }
    kbd.raw_pos = 0;
    kbd.raw_len = int(n);
    kbd.last_byte_ns = now_ns();
    return true;
}

// The next DOS byte from what has arrived, -1 when none is complete.
// known_ready: a ppoll has just said input waits, so the first read needs
// no poll of its own.
int take(bool read_input, bool known_ready = false) {
    if (kbd.q_len) return pop();
    uint8_t out[key_out_max];
    for (;;) {
        while (kbd.raw_pos < kbd.raw_len) {
            int n = key_feed(kbd.dec, kbd.raw[kbd.raw_pos++], out);
            kbd_keep_notice(kbd.dec);
            keep_mouse_cell();
            if (n) {
                push(out, n);
                return pop();
            }
        }
        if (!read_input || !fill(known_ready)) break;
        known_ready = false;
    }
    int deadline = key_deadline(kbd.dec);
    if (deadline < 0) return -1;
    int64_t silent_ms = (now_ns() - kbd.last_byte_ns) / 1'000'000;
    if (silent_ms < deadline) return -1;
    int n = key_silence(kbd.dec, int(silent_ms > 1'000'000 ? 1'000'000 : silent_ms), out);
    kbd_keep_notice(kbd.dec);
    if (!n) return -1;
    push(out, n);
    return pop();
}

// A waiting poll found no key: it blocks until input, the due moment or the
// decoder's deadline. Without a due moment the first empty poll after a key
// returns at once (a reader emptying the keyboard sees the end) and the next
// ones block until input. Returns 1 when input is ready.
int idle_wait() {
    const int64_t now = now_ns();
    int64_t wait = -1; // forever
    if (kbd.due_ns >= 0)
        wait = kbd.due_ns > now ? kbd.due_ns - now : 0;
    else if (!kbd.last_empty)
        wait = 0;
    kbd.due_ns = -1;
    kbd.last_empty = true;
    const int deadline = key_deadline(kbd.dec);
    if (deadline >= 0) {
        int64_t left = kbd.last_byte_ns + int64_t(deadline) * 1'000'000 - now;
        if (left < 0) left = 0;
        if (wait < 0 || left < wait) wait = left;
    }
    if (wait == 0) {
        ++kbd.credit;
        return -1;
    }
    timespec ts{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
    pollfd p{in_fd, POLLIN, 0};
    const int r = ppoll(&p, kbd.closed ? 0 : 1, wait < 0 ? nullptr : &ts, nullptr);
    const int64_t waited = (now_ns() - now) / poll_ns;
    kbd.credit += uint64_t(waited > 1 ? waited : 1);
    return r > 0 ? 1 : 0;
}

} // namespace

KbdOptions kbd_options;

int dos_key_in() {
    if (backend.kbd_source) {
        int b = backend.kbd_source();
        if (b < 0 && !key_state.kbd_peek) {
            present();
            ansi_flush();
            ++kbd.credit;
            kbd.due_ns = -1;
        }
        return b;
    }
    if (key_state.kbd_peek) {
        const int64_t now = now_ns();
        const bool look = now - kbd.peek_ns >= peek_gap_ns;
        if (look) kbd.peek_ns = now;
        const int b = take(look);
        if (b >= 0) kbd.last_empty = false;
        return b;
    }
    int b = take(true);
    if (b >= 0) {
        kbd.last_empty = false;
        return b;
    }
    if (notice_queue.fresh) { // the reader shows it before anything waits
        notice_queue.fresh = false;
        return -1;
    }
    present();
    ansi_flush();
    int r = idle_wait();
    if (r < 0) return -1;
    b = take(r == 1, r == 1);
    if (b >= 0) kbd.last_empty = false;
    return b;
}

void kbd_keep_notice(key_decoder& d) {
    key_notice n;
    if (!key_notice_take(d, n)) return;
    if (n.refused && !kbd.hint_given && !kbd.hint_letter) {
        kbd.hint_letter = key_alt_form(n.refused);
        kbd.hint_char = n.refused;
    }
    if (notice_queue.count == notices_max) { // the oldest goes
        notice_queue.head = (notice_queue.head + 1) % notices_max;
        --notice_queue.count;
    }
    notice_queue.items[(notice_queue.head + notice_queue.count++) % notices_max] = n;
    notice_queue.fresh = true;
}

bool kbd_notice(key_notice& n) {
    if (!notice_queue.count) return false;
    n = notice_queue.items[notice_queue.head];
    notice_queue.head = (notice_queue.head + 1) % notices_max;
    --notice_queue.count;
    return true;
}

uint8_t kbd_alt_hint(char32_t& refused, uint8_t& letter) {
    if (kbd.hint_given || !kbd.hint_letter || kbd.mux == mux_none) return mux_none;
    kbd.hint_given = true;
    refused = kbd.hint_char;
    letter = kbd.hint_letter;
    return kbd.mux;
}

uint8_t kbd_mux_of(const char* tmux, const char* sty, const char* term) {
    if (tmux && *tmux) return mux_tmux;
    if (sty && *sty) return mux_screen;
    return term && std::strncmp(term, "screen", 6) == 0 ? mux_screen : mux_none;
}

void kbd_mouse_cell(uint8_t& col, uint8_t& row) {
    col = row = 0;
    if (!kbd.mouse_len) return;
    col = kbd.mouse_cells[kbd.mouse_head][0];
    row = kbd.mouse_cells[kbd.mouse_head][1];
    kbd.mouse_head = (kbd.mouse_head + 1) % key_out_max;
    --kbd.mouse_len;
}

void kbd_drop_input() {
    kbd.mouse_len = 0;
    kbd.q_len = 0;
    kbd.raw_pos = kbd.raw_len;
    key_reset(kbd.dec);
}

void kbd_due_polls(uint32_t polls) {
    if (polls == 0xFFFFFFFF) return;
    const int64_t due = now_ns() + int64_t(polls) * poll_ns;
    if (kbd.due_ns < 0 || due < kbd.due_ns) kbd.due_ns = due;
}

uint32_t kbd_idle_credit() {
    const uint64_t c = kbd.credit;
    kbd.credit = 0;
    return c > 0xFFFFFFFF ? 0xFFFFFFFF : uint32_t(c);
}

void kbd_raw_on() {
    key_reset(kbd.dec); // a sequence cut off before a child program ran is void
    kbd.last_empty = false;
    if (raw_active || !isatty(in_fd)) return;
    const char* term_name = std::getenv("TERM");
    kbd.dec.terminal = tty_info.linux_console ? uint8_t(kt_linux) : key_terminal_of(term_name);
    kbd.dec.esc_ms = uint16_t(key_esc_delay(std::getenv("ESCDELAY")));
    kbd.mux = kbd_mux_of(std::getenv("TMUX"), std::getenv("STY"), term_name);
    // The modes found at the first start are the ones given back, also after a
    // child program that left the terminal otherwise.
    if (!raw_modes.saved_valid) {
        if (tcgetattr(in_fd, &raw_modes.saved_tio) != 0) return;
        raw_modes.saved_valid = true;
    }
    termios t = raw_modes.saved_tio;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(in_fd, TCSANOW, &t) != 0) return;
    raw_active = 1;
    raw_modes.out_tty = isatty(out_fd);
    if (!raw_modes.out_tty) return;
    write_all(raw_on_seq, sizeof raw_on_seq - 1);
    raw_modes.other_keys =
        kbd.dec.terminal == kt_xterm && key_modify_other_keys(term_name, std::getenv("TMUX"));
    if (raw_modes.other_keys) write_all(other_keys_on, sizeof other_keys_on - 1);
    // GNU screen (STY) lacks the SGR form, also when tmux runs around it.
    const char* sty = std::getenv("STY");
    raw_modes.mouse = !kbd_options.mouse_off && kbd.dec.terminal != kt_linux && !(sty && *sty) &&
                      key_mouse_terminal(term_name, std::getenv("TMUX"));
    if (raw_modes.mouse) write_all(mouse_on, sizeof mouse_on - 1);
}

void kbd_raw_off() {
    if (!raw_active) return;
    if (raw_modes.out_tty && raw_modes.other_keys)
        write_all(other_keys_off, sizeof other_keys_off - 1);
    if (raw_modes.out_tty && raw_modes.mouse) write_all(mouse_off_seq, sizeof mouse_off_seq - 1);
    if (raw_modes.out_tty) write_all(raw_off_seq, sizeof raw_off_seq - 1);
    tcsetattr(in_fd, TCSANOW, &raw_modes.saved_tio);
    raw_active = 0;
}

} // namespace term
