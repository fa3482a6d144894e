/*
 * Flushes the ANSI stream before each direct read, write or exit, so that output keeps its order.
 */
#include "term/std_io.h"

#include "term/ansi_stream.h"
#include "term/hooks.h"
#include "term/tty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace term {

void std_out(const char* s, std::size_t n) {
    ansi_flush();
    tty_write(s, n);
}

void std_out(const char* s) {
    std_out(s, std::strlen(s));
}

int std_in_char() {
    ansi_flush();
    unsigned char c;
    ssize_t n;
    // A resize can interrupt the read, as on_winch is installed without SA_RESTART.
    do
        n = read(0, &c, 1);
    while (n < 0 && errno == EINTR);
    // After a newline the line is already used up.
    if (n == 1 && c != '\n' && isatty(0)) tcflush(0, TCIFLUSH);
    return n == 1 ? c : -1;
}

void dos_exit(int status) {
    ansi_flush();
    tty_restore();
    if (backend.exit_hook) backend.exit_hook(status);
    std::exit(status);
}

} // namespace term
