// The terminal the program runs in: taken over at start-up (raw keyboard,
// alternate screen, autowrap off) and always given back as it was found, on
// a normal end, on SIGTERM, SIGHUP, SIGINT, SIGQUIT and after a crash signal,
// and while the program is stopped by SIGTSTP.
// Nothing here touches the terminal unless standard output is one.
#pragma once

#include <csignal>
#include <cstddef>

namespace term {

// What the terminal is and can do. Written by tty_detect at start-up, and
// the size by take_over, present and ansi_follow_size (at the take-over and
// after each resize); tests set them to stand for the terminal they mean.
struct TtyInfo {
    int utf8 = 0;          // 1 when the locale's character set is UTF-8
    int linux_console = 0; // 1 on the Linux console (KDMKTONE tones, bright as bold)
    int colours = 16;      // 16, 256, or 0x1000000 (24-bit): what the terminal says it shows
    int bce = 1;           // 1 when an erase fills with the current background colour
    int cols = 80, rows = 25;
};
extern TtyInfo tty_info;

// What the signal handlers and the program tell each other. Every field is
// a volatile sig_atomic_t, each its own object, read and written one at a
// time and never the record whole, so a handler writes each as safely as a
// lone one.
struct TtyState {
    // 1 while the terminal is taken over: set by take_over; cleared by
    // tty_restore (also inside the end, crash and stop handlers) and by
    // tty_continue.
    volatile std::sig_atomic_t active = 0;
    // A resize to follow: set by SIGWINCH and tty_continue, cleared by
    // present and ansi_follow_size.
    volatile std::sig_atomic_t winch = 0;
    // The program goes on after a stop: set by SIGCONT; present then calls
    // tty_continue, which clears it.
    volatile std::sig_atomic_t continued = 0;
    // The terminal was given back for a stop: set by the SIGTSTP handler,
    // cleared by tty_continue.
    volatile std::sig_atomic_t stopped = 0;
    // A signal that ends the program is being handled: set by the end and
    // crash handlers, so the rescue runs once and a stop no longer restores.
    volatile std::sig_atomic_t in_fatal = 0;
};
extern TtyState tty_state;

// Reads the locale, the terminal's type and colours and what standard
// output is; sends nothing.
void tty_detect();
// Whether a terminal of this type (TERM) can be driven: false for none, for
// "dumb" and for the other types that cannot place the cursor.
bool tty_type_usable(const char* term_type);
// Takes the terminal over for console or ANSI mode (settings.ansi_mode). A
// terminal that cannot be driven gets a one-line error on standard error,
// and the program ends with status 1.
void tty_start();
// The rescue when the program is ended by a signal: removes the in-use
// markers this copy made (platform/rescue.h); when the store holds changed
// text, writes it in the document format to a rescue file (text/rescue.h),
// gives the terminal back and says on standard error where the text went or
// why it could not. Async-signal-safe; the end and crash handlers run it.
void rescue_text();
// Gives the terminal back: renditions reset, cursor shown, autowrap on, the
// shell's screen back, cooked mode. Async-signal-safe; a second call does
// nothing.
void tty_restore();
// Around a child program: hand the terminal over, and take it back (the
// next present repaints everything).
void tty_suspend();
void tty_resume();
// After a stop (SIGTSTP, which gives the terminal back, or SIGSTOP): takes
// the terminal over again; the next present repaints everything.
void tty_continue();

// Writes all of s to standard output, waiting while it is full; errors are
// ignored.
void tty_write(const char* s, std::size_t n);
// The terminal's size; 0 when standard output is not a terminal.
int tty_size(int& cols, int& rows);

} // namespace term
