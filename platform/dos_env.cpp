#include "platform/dos_env.h"

#include "platform/headless.h"
#include "term/ansi_stream.h"
#include "term/tty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace platform {

const char* dos_getenv(const char* name) {
    return std::getenv(name);
}

void std_out(const char* s, std::size_t n) {
    term::ansi_flush();
    term::tty_write(s, n);
}

void std_out(const char* s) {
    std_out(s, std::strlen(s));
}

int std_in_char() {
    term::ansi_flush();
    unsigned char c;
    ssize_t n;
    do
        n = read(0, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1 && c != '\n' && isatty(0)) tcflush(0, TCIFLUSH);
    return n == 1 ? c : -1;
}

void dos_exit(int status) {
    term::ansi_flush();
    term::tty_restore();
    headless_finish(status);
    std::exit(status);
}

} // namespace platform

namespace platform {

void net_call() {}

} // namespace platform
