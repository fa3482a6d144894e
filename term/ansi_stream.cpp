// The stream buffer holds translated bytes only; nothing else writes to
// standard output between two flushes except through std_out, which flushes
// the stream first.
#include "term/ansi_stream.h"

#include "term/cp437.h"
#include "term/hooks.h"
#include "term/tty.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace term {

namespace {

void send_buffer() {
    if (ansi_stream.used == 0) return;
    std::size_t n = ansi_stream.used;
    ansi_stream.used = 0;
    ansi_stream.left += n;
    if (ansi_stream.hold) return;
    if (backend.ansi_sink)
        backend.ansi_sink(ansi_stream.buf, n);
    else
        tty_write(ansi_stream.buf, n);
}

void put_byte(char b) {
    if (ansi_stream.used == sizeof ansi_stream.buf) send_buffer();
    ansi_stream.buf[ansi_stream.used++] = b;
}

void pay_owed() {
    void (*owed)() = ansi_stream.owed;
    ansi_stream.owed = nullptr;
    if (owed) owed();
}

// A character as the console would show it: ESC, BEL, BS, LF, CR (unless
// as_glyph) and the printable ASCII pass; the rest become their glyphs
// (nearest ASCII without UTF-8, so no raw control byte ever reaches the
// terminal).
void put_shown(unsigned char ch, bool as_glyph = false) {
    const bool control = ch == 0x1B || ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D;
    bool passes = (ch >= 0x20 && ch < 0x7F) || (control && !as_glyph);
    if (passes) {
        put_byte(char(ch));
    } else if (tty_info.utf8) {
        char u[4];
        int n = cp437_utf8(ch, u);
        for (int i = 0; i < n; ++i)
            put_byte(u[i]);
    } else {
        put_byte(cp437_ascii(ch));
    }
}

} // namespace

AnsiStream ansi_stream;

void ansi_putc(unsigned char ch) {
    if (ansi_stream.owed) pay_owed();
    ++ansi_stream.total;
    if (ch == '\n') put_byte('\r');
    put_shown(ch);
}

void direct_out(unsigned char ch) {
    if (ansi_stream.owed) pay_owed();
    ++ansi_stream.total;
    put_shown(ch);
}

void cell_out(unsigned char ch) {
    if (ansi_stream.owed) pay_owed();
    ++ansi_stream.total;
    put_shown(ch, true);
}

void ansi_write(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        ansi_putc(static_cast<unsigned char>(s[i]));
}

void ansi_puts(const char* s) {
    while (*s)
        ansi_putc(static_cast<unsigned char>(*s++));
}

void ansi_printf(const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    ansi_write(text, std::size_t(n) < sizeof text ? std::size_t(n) : sizeof text - 1);
}

std::size_t ansi_mark() {
    return ansi_stream.left + ansi_stream.used;
}

bool ansi_insert(std::size_t at, const char* s, std::size_t n) {
    if (at < ansi_stream.left || at > ansi_mark()) return false;
    if (n > sizeof ansi_stream.buf - ansi_stream.used) return false;
    char* p = ansi_stream.buf + (at - ansi_stream.left);
    std::memmove(p + n, p, ansi_stream.used - (at - ansi_stream.left));
    std::memcpy(p, s, n);
    ansi_stream.used += n;
    return true;
}

void ansi_flush() {
    if (ansi_stream.due) {
        void (*due)() = ansi_stream.due;
        ansi_stream.due = nullptr;
        due();
    }
    if (ansi_stream.owed) pay_owed();
    send_buffer();
}

} // namespace term
