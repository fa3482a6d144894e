// Keyboard input: one-byte key codes (extended keys as scan code | 80h), the
// Alt and Ctrl flags, the one-key push-back slot, and the global hot keys
// that get_key carries out wherever a key is read.
// The four state bytes change only when a key arrives (get_key) or a reader
// empties pending_key; an empty poll leaves all of them as they were.
#pragma once

#include <cstdint>

#include "term/key_codes.h"

namespace term {

extern uint8_t alt_flag; // the last key was Alt with a letter, digit, minus, = or F-key
extern uint8_t
    ctrl_flag;           // the last key was Ctrl with an F-key, PrtSc, Left, Right, End, PgDn, Home
extern uint8_t last_key; // code of the last key read, after folding, hot keys included
extern uint8_t pending_key; // key_ready's push-back slot, 0 when empty

// Reads the console once without waiting; ch and extended are both 0 when
// no key is waiting. For an extended key ch is the scan code and extended 1.
void raw_key(uint8_t& ch, uint8_t& extended);

// The next key code, 0 when none waits (flags and last_key then unchanged)
// or when a hot key was carried out (hooks.hot_key) and its screen put back.
// A standing message goes first (hooks.clear_msg).
uint16_t get_key();

// The key left in pending_key (the slot is emptied), else get_key.
uint16_t take_key();

// 1 when a key waits in pending_key (reading one into it if need be).
uint16_t key_ready();

// Waits until get_key returns a key and returns it (pending_key is not read).
uint16_t wait_key();

} // namespace term
