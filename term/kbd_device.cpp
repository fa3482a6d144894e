// The console keyboard. Terminal bytes wait in raw[] until decoded, decoded
// DOS bytes in queue[] until delivered; both keep their order, so keys come
// out exactly as typed. Raw mode is on only while raw_active is 1.
#include "term/kbd_device.h"

#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/key_decode.h"
#include "term/tty.h"
#include "term/video.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace term {

namespace {

// Idle pacing: the first pace_polls empty polls after a key are spread over
// pace_polls * pace_step_ns (about a second: the editor's 10,000-poll idle
// time), sleeping only once a wait of min_wait_ns is due so that the process
// wakes rarely; after that each wait grows by 1/grow_div up to max_wait_ns,
// which keeps a waiting clock within that of the minute.
constexpr uint32_t pace_polls = 10000;
constexpr int64_t pace_step_ns = 100'000;
constexpr int64_t min_wait_ns = 2'000'000;
constexpr int64_t max_wait_ns = 50'000'000;
constexpr int64_t grow_div = 25;

constexpr int in_fd = 0;
constexpr int out_fd = 1;

struct kbd_device {
    key_decoder dec;
    uint8_t queue[key_out_max];
    int q_head, q_len;
    uint8_t raw[256];
    int raw_pos, raw_len;
    int64_t last_byte_ns;  // arrival of the last terminal byte
    int64_t idle_start_ns; // time of the first empty poll since then
    uint32_t empty_polls;
    int64_t wait_ns; // the growing wait once paced polls are over
    bool closed;     // end of input or a read error: no more keys
};

kbd_device kbd;

termios saved_tio;
bool saved_valid = false;
volatile sig_atomic_t raw_active = 0;
bool out_tty = false;    // raw_on_seq was written, so raw_off_seq must be
bool other_keys = false; // modifyOtherKeys was asked for, so it must be reset

// Meta as an ESC prefix and bracketed paste: each is saved, set, and at the
// end cleared and restored (a terminal without the save keeps it cleared).
constexpr char raw_on_seq[] = "\x1b[?1036s\x1b[?1036h\x1b[?2004s\x1b[?2004h";
constexpr char raw_off_seq[] = "\x1b[?2004l\x1b[?2004r\x1b[?1036l\x1b[?1036r";
// xterm's modifyOtherKeys level 1 (Ctrl-Return, Ctrl-minus as keys), and its
// reset to the terminal's own setting.
constexpr char other_keys_on[] = "\x1b[>4;1m";
constexpr char other_keys_off[] = "\x1b[>4m";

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
    kbd.empty_polls = 0;
    return true;
}

// The next DOS byte from what has arrived, -1 when none is complete.
int take(bool read_input) {
    if (kbd.q_len) return pop();
    uint8_t out[key_out_max];
    for (;;) {
        while (kbd.raw_pos < kbd.raw_len) {
            int n = key_feed(kbd.dec, kbd.raw[kbd.raw_pos++], out);
            if (n) {
                push(out, n);
                return pop();
            }
        }
        if (!read_input || !fill(false)) break;
    }
    int deadline = key_deadline(kbd.dec);
    if (deadline < 0) return -1;
    int64_t silent_ms = (now_ns() - kbd.last_byte_ns) / 1'000'000;
    if (silent_ms < deadline) return -1;
    int n = key_silence(kbd.dec, int(silent_ms > 1'000'000 ? 1'000'000 : silent_ms), out);
    if (!n) return -1;
    push(out, n);
    return pop();
}

// Waits as long as the idle pace asks, or until input arrives or the decoder's
// deadline passes. Returns -1 when it did not wait, 1 when input is ready.
int idle_wait() {
    int64_t now = now_ns();
    if (kbd.empty_polls++ == 0) {
        kbd.idle_start_ns = now;
        kbd.wait_ns = 0;
    }
    int64_t wait;
    if (kbd.empty_polls <= pace_polls) {
        wait = kbd.idle_start_ns + int64_t(kbd.empty_polls) * pace_step_ns - now;
        if (wait < min_wait_ns) wait = 0;
    } else {
        kbd.wait_ns =
            kbd.wait_ns < min_wait_ns ? min_wait_ns : kbd.wait_ns + kbd.wait_ns / grow_div;
        if (kbd.wait_ns > max_wait_ns) kbd.wait_ns = max_wait_ns;
        wait = kbd.wait_ns;
    }
    int deadline = key_deadline(kbd.dec);
    if (deadline >= 0) {
        int64_t left = kbd.last_byte_ns + int64_t(deadline) * 1'000'000 - now;
        if (left < wait) wait = left < 0 ? 0 : left;
    }
    if (wait <= 0) return -1;
    timespec ts{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
    pollfd p{in_fd, POLLIN, 0};
    int r = ppoll(&p, kbd.closed ? 0 : 1, &ts, nullptr);
    return r > 0 ? 1 : 0;
}

} // namespace

int kbd_peek = 0;

int dos_key_in() {
    if (kbd_source) {
        int b = kbd_source();
        if (b < 0 && !kbd_peek) {
            present();
            ansi_flush();
        }
        return b;
    }
    int b = take(true);
    if (b >= 0 || kbd_peek) return b;
    present();
    ansi_flush();
    int r = idle_wait();
    if (r < 0) return -1;
    return take(r == 1);
}

void kbd_raw_on() {
    key_reset(kbd.dec); // a sequence cut off before a child program ran is void
    kbd.empty_polls = 0;
    if (raw_active || !isatty(in_fd)) return;
    const char* term_name = std::getenv("TERM");
    kbd.dec.terminal = tty_linux ? uint8_t(kt_linux) : key_terminal_of(term_name);
    // The modes found at the first start are the ones given back, also after a
    // child program that left the terminal otherwise.
    if (!saved_valid) {
        if (tcgetattr(in_fd, &saved_tio) != 0) return;
        saved_valid = true;
    }
    termios t = saved_tio;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(in_fd, TCSANOW, &t) != 0) return;
    raw_active = 1;
    out_tty = isatty(out_fd);
    if (!out_tty) return;
    write_all(raw_on_seq, sizeof raw_on_seq - 1);
    other_keys =
        kbd.dec.terminal == kt_xterm && key_modify_other_keys(term_name, std::getenv("TMUX"));
    if (other_keys) write_all(other_keys_on, sizeof other_keys_on - 1);
}

void kbd_raw_off() {
    if (!raw_active) return;
    if (out_tty && other_keys) write_all(other_keys_off, sizeof other_keys_off - 1);
    if (out_tty) write_all(raw_off_seq, sizeof raw_off_seq - 1);
    tcsetattr(in_fd, TCSANOW, &saved_tio);
    raw_active = 0;
}

} // namespace term
