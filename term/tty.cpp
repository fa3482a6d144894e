// tty_state.active is 1 exactly between a tty_start that found a terminal and the
// matching tty_restore or tty_suspend; only then do the sequences that undo
// the take-over have anything to undo.
#include "term/tty.h"

#include "core/settings.h"
#include "platform/rescue.h"
#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/output.h"
#include "term/presenter.h"
#include "term/std_io.h"
#include "term/video.h"
#include "text/rescue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace term {

TtyInfo tty_info;
TtyState tty_state;

namespace {

// Faults (and aborts): the text is rescued as far as it can be, then the
// signal ends the program as it would have.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Requests to end: the text is rescued, the terminal given back, and the
// signal delivered again. INT and QUIT only come from kill: the keyboard
// sends them as keys in raw mode. XCPU is the warning before the CPU limit.
constexpr int end_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU};
// Signals whose default would end the program for no reason of its own:
// caught and dropped (a handler rather than SIG_IGN, so that programs
// started from here get the defaults back). A write past a file-size limit
// then comes back short, as on a full disk, and the save reports it.
constexpr int idle_signals[] = {SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,   SIGVTALRM,
                                SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT, SIGXFSZ};
constexpr std::size_t crash_count = sizeof crash_signals / sizeof crash_signals[0];

// The signal handlers: installed (once, by the first tty_start) and, for
// the crash signals, the actions they replaced, which on_crash puts back
// before the signal is delivered again. Written by install_handlers only.
struct Handlers {
    int installed = 0;
    struct sigaction old_crash[crash_count];
};
Handlers handlers;

const char enter_console[] = "\033[?1049h\033[?7l\033[?25l";
const char enter_ansi[] = "\033[?1049h\033[?7l";
const char leave[] = "\033[0m\033[?25h\033[?7h\033[?1049l";

void raw_write_fd(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w > 0) {
            s += w;
            n -= std::size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            pollfd p = {fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return;
        } else {
            return;
        }
    }
}

void raw_write(const char* s, std::size_t n) {
    raw_write_fd(1, s, n);
}

bool has_utf8(const char* v) {
    if (!v) return false;
    for (const char* p = v; *p; ++p) {
        if ((p[0] == 'u' || p[0] == 'U') && (p[1] == 't' || p[1] == 'T') &&
            (p[2] == 'f' || p[2] == 'F') && (p[3] == '8' || (p[3] == '-' && p[4] == '8')))
            return true;
    }
    return false;
}

void deliver_default(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void on_end(int sig) {
    if (!tty_state.in_fatal) {
        tty_state.in_fatal = 1;
        rescue_text();
        tty_restore();
    }
    deliver_default(sig);
}

void on_idle(int) {}

void on_crash(int sig, siginfo_t* info, void*) {
    // Best effort: the store may be what is broken, so a second fault while
    // rescuing goes straight to the default action.
    if (!tty_state.in_fatal) {
        tty_state.in_fatal = 1;
        rescue_text();
    }
    tty_restore();
    for (std::size_t i = 0; i < crash_count; ++i) {
        if (crash_signals[i] != sig) continue;
        struct sigaction old = handlers.old_crash[i];
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) old.sa_handler = SIG_DFL;
        sigaction(sig, &old, nullptr);
    }
    // A fault returns to the faulting instruction, which now meets the
    // handler that was there before (the default, or a sanitizer's); a
    // signal that someone sent is delivered again at once.
    if (info->si_code <= 0) deliver_default(sig);
}

void on_winch(int) {
    tty_state.winch = 1;
}

// A stop asked for with kill (Ctrl-Z is a key in raw mode): the shell gets
// its terminal back while the program is stopped.
void on_tstp(int) {
    const int saved_errno = errno;
    if (tty_state.active && !tty_state.in_fatal) {
        tty_state.stopped = 1;
        tty_restore();
    }
    deliver_default(SIGTSTP); // stops here until SIGCONT
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_tstp;
    sigaction(SIGTSTP, &sa, nullptr);
    errno = saved_errno;
}

// Going on after any stop (also SIGSTOP, which cannot be caught): the next
// present takes the terminal back and repaints it, since the shell may have
// drawn over it and set its modes meanwhile.
void on_cont(int) {
    if (tty_state.active || tty_state.stopped) tty_state.continued = 1;
}

void install_handlers() {
    if (handlers.installed) return;
    handlers.installed = 1;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigfillset(&sa.sa_mask);
    sa.sa_handler = on_end;
    for (int sig : end_signals)
        sigaction(sig, &sa, nullptr);

    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = on_crash;
    sa.sa_flags = SA_SIGINFO;
    for (std::size_t i = 0; i < crash_count; ++i)
        sigaction(crash_signals[i], &sa, &handlers.old_crash[i]);

    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_winch;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_tstp;
    sigaction(SIGTSTP, &sa, nullptr);
    sa.sa_handler = on_cont;
    sigaction(SIGCONT, &sa, nullptr);

    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_idle;
    sa.sa_flags = SA_RESTART;
    for (int sig : idle_signals)
        sigaction(sig, &sa, nullptr);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        sigaction(sig, &sa, nullptr);
}

void take_over() {
    kbd_raw_on();
    if (core::settings.ansi_mode) {
        raw_write(enter_ansi, sizeof enter_ansi - 1);
        ansi_forget(); // the terminal was someone else's until now
    } else
        raw_write(enter_console, sizeof enter_console - 1);
    tty_state.active = 1;
    tty_size(tty_info.cols, tty_info.rows);
    presenter_reset();
}

bool has_word(const char* s, const char* w) {
    return s && std::strstr(s, w) != nullptr;
}

// Colours the terminal says it shows: COLORTERM names 24-bit colour, a
// terminal type names 256 colours or direct colour.
int colours_of(const char* term_type, const char* colorterm) {
    if (colorterm &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return 0x1000000;
    if (has_word(term_type, "-direct")) return 0x1000000;
    if (has_word(term_type, "256color") || has_word(term_type, "-256")) return 256;
    return 16;
}

} // namespace

bool tty_type_usable(const char* t) {
    if (!t || !*t) return false;
    constexpr const char* cannot[] = {"dumb", "unknown", "glasstty", "lpr", "printer"};
    for (const char* name : cannot)
        if (std::strncmp(t, name, std::strlen(name)) == 0) return false;
    return true;
}

void tty_detect() {
    const char* lc = std::getenv("LC_ALL");
    if (!lc || !*lc) lc = std::getenv("LC_CTYPE");
    if (!lc || !*lc) lc = std::getenv("LANG");
    tty_info.utf8 = has_utf8(lc);
    char kb = 0;
    tty_info.linux_console = isatty(1) && ioctl(1, KDGKBTYPE, &kb) == 0;
    const char* t = std::getenv("TERM");
    tty_info.colours = colours_of(t, std::getenv("COLORTERM"));
    // GNU screen erases with the default colours unless told otherwise; tmux,
    // which may also call itself "screen", erases with the current ones.
    tty_info.bce =
        !(t && std::strncmp(t, "screen", 6) == 0 && !has_word(t, "bce") && !std::getenv("TMUX"));
}

void tty_start() {
    if (backend.tty_disabled) return;
    const char* t = std::getenv("TERM");
    if (isatty(1) && !tty_type_usable(t)) {
        char line[160];
        int n = std::snprintf(line, sizeof line,
                              "qe: this terminal (TERM=%.40s) cannot place the cursor; run qe in a "
                              "full-screen terminal such as xterm\n",
                              t ? t : "");
        raw_write_fd(2, line, std::size_t(n));
        dos_exit(1);
    }
    install_handlers();
    if (!isatty(1)) return;
    take_over();
    follow_rows(); // a taller terminal gives the text window its rows from the start
}

void rescue_text() {
    platform::rescue_unlock();
    char where[platform::rescue_path_size];
    if (!text::rescue_store(where, sizeof where)) return;
    tty_restore();
    platform::rescue_say(where);
}

void tty_restore() {
    if (!tty_state.active) return;
    tty_state.active = 0;
    raw_write(leave, sizeof leave - 1);
    kbd_raw_off();
}

void tty_suspend() {
    if (!tty_state.active) return;
    present();
    ansi_flush();
    tty_restore();
}

void tty_resume() {
    if (tty_state.active || backend.tty_disabled || !isatty(1)) return;
    take_over();
}

void tty_continue() {
    tty_state.continued = 0;
    const bool stopped = tty_state.stopped != 0;
    tty_state.stopped = 0;
    if (backend.tty_disabled || !isatty(1)) return;
    if (!stopped) {
        if (!tty_state.active) return; // handed to a child program meanwhile
        tty_state.active = 0;
        kbd_raw_off();
    }
    uint16_t col = 0, row = 0;
    const bool cursor_known = core::settings.ansi_mode && ansi_cursor(col, row);
    take_over();
    // The shadow is painted again, the cursor put back where it stood.
    if (cursor_known) move_cursor(col, row);
    tty_state.winch = 1;
}

void tty_write(const char* s, std::size_t n) {
    raw_write(s, n);
}

int tty_size(int& cols, int& rows) {
    winsize ws;
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return 0;
    cols = ws.ws_col;
    rows = ws.ws_row;
    return 1;
}

} // namespace term
