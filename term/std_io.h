// The DOS standard handles as plain byte streams, and the end of the program:
// what the usage text, the rescue notice and the exit path use.
#pragma once

#include <cstddef>

namespace term {

// Function 40h on handle 1: the bytes exactly as given (no LF to CR LF),
// after whatever the ANSI stream still holds. Errors are ignored.
void std_out(const char* s, std::size_t n);
void std_out(const char* s);

// Function 3Fh on handle 0 for one byte: the byte, or -1 at end of input.
// On a terminal the rest of the typed line is thrown away, so nothing the
// user typed is left over for the shell.
int std_in_char();

// Function 4Ch: gives the terminal back and ends the program with status.
[[noreturn]] void dos_exit(int status);

} // namespace term
