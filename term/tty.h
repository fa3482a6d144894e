// The terminal the program runs in: taken over at start-up (raw keyboard,
// alternate screen, autowrap off) and always given back as it was found, on
// a normal end, on SIGTERM, SIGHUP, SIGINT, SIGQUIT and after a crash signal,
// and while the program is stopped by SIGTSTP.
// Nothing here touches the terminal unless standard output is one.
#pragma once

#include <csignal>
#include <cstddef>

namespace term {

extern int tty_active;  // 1 while the terminal is taken over
extern int tty_utf8;    // 1 when the locale's character set is UTF-8
extern int tty_linux;   // 1 on the Linux console (KDMKTONE tones, bright as bold)
extern int tty_colours; // 16, 256, or 0x1000000 (24-bit): what the terminal says it shows
extern int tty_bce;     // 1 when an erase fills with the current background colour
extern int tty_cols, tty_rows;
extern volatile std::sig_atomic_t tty_winch; // set by SIGWINCH, cleared by present
// Set when the program goes on after a stop; present then calls tty_continue.
extern volatile std::sig_atomic_t tty_continued;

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
