// The console keyboard as DOS function 06h sees it: a byte when one waits,
// 00h followed by the scan code for an extended key, nothing otherwise.
// Terminal bytes are decoded into (character, scan code) pairs; an empty
// poll may sleep briefly (growing with idleness) so polling costs no CPU.
#pragma once

#include <cstdint>

namespace term {

// -1 when no key waits; else the next byte (00h, then the scan code, for an
// extended key).
int dos_key_in();

// The headless backend installs a source of DOS bytes here; while it is set
// the terminal is not read.
extern int (*kbd_source)();

// Raw mode: no echo, no signals, no flow control; bracketed paste on.
// kbd_raw_off is async-signal-safe.
void kbd_raw_on();
void kbd_raw_off();

} // namespace term
