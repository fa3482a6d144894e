// The program's entry: settings from the defaults and the command line, the
// screen and the DOS environment prepared, the menu loop, and the exit
// sequence that restores what start-up changed.
#pragma once

namespace app {

// Runs the whole program; returns the exit status (0, or 1 after the usage
// text or a failed shadow-screen allocation, which end the program at once).
// The terminal is given back before it returns.
int qe_main(int argc, char** argv);

// 1 when standard input and output are a terminal; else 0, after saying so on
// standard error: a full-screen program would wait there for keys for ever.
int on_terminal();

// Start-up step 1: settings as stored, shell_path from COMSPEC, drive from DOS, the geometry of W =
// 0.
void initial_settings();

// The word tables: arg_count and arg_list hold the first 15 words, file_args
// the first 15 words that do not begin with "-" (options are read from all).
void keep_words(int argc, char** argv);

// Prints the illegal-option message and the usage text for c, waits for one
// character of standard input and ends the program with status 1.
[[noreturn]] void usage(char c);

} // namespace app
