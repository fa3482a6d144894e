// ANSI mode's standard-output stream: the program's bytes go out as written
// (LF as CR LF; with a UTF-8 locale, bytes 80h-FFh and control characters as
// their code page 437 glyphs), buffered until the program waits for a key.
#pragma once

#include <cstddef>

namespace term {

void ansi_write(const char* s, std::size_t n);
void ansi_puts(const char* s);
void ansi_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ansi_putc(unsigned char ch);
// DOS function 06h output: one character straight to the console.
void direct_out(unsigned char ch);
void ansi_flush();

} // namespace term
