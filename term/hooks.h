// Every function pointer through which the terminal layer calls out. The
// upcalls into the layers above are set once at start-up (app::install_hooks)
// and are skipped while null; the backends let a test or a tool stand in for
// the terminal and are null in the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "term/key_decode.h"

namespace term {

struct Hooks {
    // get_key and the message line: nullptr when a key arrived while a message
    // stands (it goes), else a notice of the key decoder to show there.
    void (*message)(const key_notice* notice);
    // get_key: carries out a global hot key; get_key then returns 0.
    void (*hot_key)(uint8_t code);
};
extern Hooks hooks;

// Stand-ins for the terminal, through which the program's test and
// measuring tools (tests/support, tests/tools, bench, fuzz) put a substitute
// terminal layer in place. The program never sets them: all are null or 0.
struct Backend {
    // A source of DOS key bytes (-1 when none waits): while it is set the
    // terminal is not read and an empty poll never waits.
    int (*kbd_source)();
    // Sees every speaker tone (before any sound is made; not in ANSI mode or -o).
    void (*tone_hook)(uint16_t cycles, uint16_t high, uint16_t low);
    // Receives the ANSI stream's flushed bytes instead of standard output.
    void (*ansi_sink)(const char* s, std::size_t n);
    // Called by dos_exit with the exit status, before the program ends.
    void (*exit_hook)(int status);
    // 1 while a backend stands in for the terminal: it is never touched then.
    int tty_disabled;
    // A stand-in terminal's size, columns and rows: follow_rows follows it
    // (at every call) instead of the terminal's.
    void (*term_size)(int& cols, int& rows);
};
extern Backend backend;

} // namespace term
