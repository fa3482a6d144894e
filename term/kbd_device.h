// The console keyboard as DOS function 06h sees it: a byte when one waits,
// 00h followed by the scan code for an extended key, nothing otherwise.
// Terminal bytes are decoded into (character, scan code) pairs; an empty
// poll of a waiting reader blocks until input or its next due moment, so
// waiting costs no CPU and no wake-ups.
#pragma once

#include <cstdint>

#include "term/key_decode.h"

namespace term {

// -1 when no key waits; else the next byte (00h, then the scan code, for an
// extended key). An empty poll first brings the screen up to date (present,
// ansi_flush), then may block in ppoll on the terminal until input, the
// moment set by kbd_due_polls or the decoder's Escape timeout; without a due
// moment only the second empty poll in a row blocks. Input ends any wait at
// once. After end of input no key ever comes.
int dos_key_in();

// The oldest notice of the key decoder not yet taken (key_notice), false
// when none waits. An empty poll after a new notice returns at once, so
// that its reader shows the notice before it waits.
bool kbd_notice(key_notice& n);
// Takes the notice the decoder's last byte left, if any, into that queue
// (called after every decoded byte, also by a stand-in for the terminal).
void kbd_keep_notice(key_decoder& d);

// Inside tmux or GNU screen a terminal that sends Alt as the eighth bit
// reaches the program as Latin-1 letters, which cannot be told from typed
// ones. After the first refused character that is such a form (key_alt_form)
// this gives that character and its Alt key (the letter) once and returns
// the multiplexer (mux_tmux, mux_screen), so the reader can name the setting
// that fixes it; mux_none otherwise, and always once it has given one.
enum kbd_mux : uint8_t { mux_none, mux_tmux, mux_screen };
uint8_t kbd_alt_hint(char32_t& refused, uint8_t& letter);
// The multiplexer the environment names: TMUX set for tmux; STY set, or a
// TERM of "screen..." without TMUX, for GNU screen.
uint8_t kbd_mux_of(const char* tmux, const char* sty, const char* term);

// The cell of the oldest mouse key delivered and not yet asked about (the
// reader of a mouse key asks once for each); 0, 0 when none waits.
void kbd_mouse_cell(uint8_t& col, uint8_t& row);
// Mouse reporting is asked of the terminal while raw mode is on, unless
// off is set (an option, before the terminal is taken over) or the terminal
// does not report it (key_mouse_terminal). Written by the options reader.
struct KbdOptions {
    uint8_t mouse_off = 0;
};
extern KbdOptions kbd_options;

// Drops every key typed and not yet delivered (bytes read, a sequence begun).
void kbd_drop_input();

// The next waiting poll returns after at most polls * 100 us (FFFFFFFFh:
// no limit); the earliest of several calls counts. Used up by that poll.
void kbd_due_polls(uint32_t polls);
// The time the waiting polls stood for since the last call, in polls of
// 100 us; every empty poll counts at least one.
uint32_t kbd_idle_credit();

// While key_state.kbd_peek (term/keyboard.h) is non-zero a look-ahead poll
// runs (a repaint or compaction checking for a key between two steps): the
// poll then neither brings the screen up to date nor waits, and does not
// count towards idleness.

// Raw mode (only when standard input is a terminal): no echo, no line
// editing, no signals, no flow control, Return as 0Dh; bracketed paste and
// xterm's ESC-prefixed Alt are asked for. A second call does nothing.
// kbd_raw_off gives back the modes found at the first kbd_raw_on and is
// async-signal-safe.
void kbd_raw_on();
void kbd_raw_off();

} // namespace term
