// The console keyboard as DOS function 06h sees it: a byte when one waits,
// 00h followed by the scan code for an extended key, nothing otherwise.
// Terminal bytes are decoded into (character, scan code) pairs; an empty
// poll may sleep briefly (growing with idleness) so polling costs no CPU.
#pragma once

#include <cstdint>

namespace term {

// -1 when no key waits; else the next byte (00h, then the scan code, for an
// extended key). An empty poll first brings the screen up to date (present,
// ansi_flush), then may wait in poll() on the terminal: the first 10,000
// empty polls after a key take about a second, later ones up to 50 ms each.
// Input ends any wait at once. After end of input no key ever comes.
int dos_key_in();

// Non-zero while a look-ahead poll runs (a repaint or compaction checking for
// a key between two steps): the poll then neither brings the screen up to
// date nor waits, and does not count towards idleness.
extern int kbd_peek;

// Raw mode (only when standard input is a terminal): no echo, no line
// editing, no signals, no flow control, Return as 0Dh; bracketed paste and
// xterm's ESC-prefixed Alt are asked for. A second call does nothing.
// kbd_raw_off gives back the modes found at the first kbd_raw_on and is
// async-signal-safe.
void kbd_raw_on();
void kbd_raw_off();

} // namespace term
