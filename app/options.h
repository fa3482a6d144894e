// The command line: the option letters, read word by word into settings,
// and the usage text for a character that is not an option letter.
#pragma once

#include <cstdint>

namespace app {

// Reads the words from argv[1] on; options take effect in the order given.
// The first word without "-" (or any word after "--") names the document to
// edit when no -e or -p did. Returns 0, or the first character that is
// not a letter, as typed (the caller then calls usage with it). A -j that
// would leave fewer rows than the menu frame needs is cut short, and a -w
// that does not fit above what -j left moves the window top up to fit.
char read_options(int argc, char** argv);

// Sets the seven colours from background b and foreground f (0 to 9).
void set_colors(uint8_t b, uint8_t f);

// Prints the illegal-option message and the usage text for c, waits for one
// character of standard input (end of input counts) and ends the program
// with status 1.
[[noreturn]] void usage(char c);

// --help (the usage text, without a pause) or --version (the name and
// version) on standard output: 1 when one of them was given, else 0.
int long_option(int argc, char** argv);

} // namespace app
