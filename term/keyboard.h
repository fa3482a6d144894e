// Keyboard input: one-byte key codes (extended keys as scan code | 80h), the
// Alt and Ctrl flags, the one-key push-back slot, and the global hot keys
// that get_key carries out wherever a key is read.
// Keys leave in the order typed: a look-ahead (key_ready) parks the next key
// in pending_key and every reader's get_key takes that slot first. The flags,
// last_key and a standing message change only when a reader takes a key; an
// empty poll and a look-ahead leave all of them as they were.
#pragma once

#include <cstdint>

#include "term/key_codes.h"

namespace term {

// The key state: what the last key taken was, the key a look-ahead parked,
// and how the readers are being ended. Written by get_key and key_ready
// (term/keyboard.cpp) unless a field says otherwise.
struct KeyState {
    // The last key was Alt with a letter, digit, minus, = or F-key; also set
    // by the edit loop (commands/) for the Ctrl keys that stand for Alt keys.
    uint8_t alt_flag = 0;
    // The last key was Ctrl with an F-key, PrtSc, Left, Right, End, PgDn, Home.
    uint8_t ctrl_flag = 0;
    // Code of the last key read, after folding, hot keys included; the edit
    // loop clears it when an edit starts.
    uint8_t last_key = 0;
    // The key parked by key_ready, 0 when empty; get_key takes it, end_readers
    // and end_readers_done empty it, and so do the help screens (commands/),
    // which drop the keys typed while they were shown.
    uint8_t pending_key = 0;
    uint8_t pending_alt = 0; // its Alt and Ctrl flags, which it raises when taken
    uint8_t pending_ctrl = 0;
    // See end_readers below; written by end_readers and end_readers_done.
    uint8_t readers_end = 0;
    uint8_t end_turn = 0; // the Escape of readers_end was given last
    // See below; written by the edit loop (commands/edit_loop.cpp) only.
    uint8_t look_ahead_held = 0;
    // Non-zero while key_ready's look-ahead poll runs (term/kbd_device.h).
    int kbd_peek = 0;
    // The cell of the last mouse key read from the device (keys::mouse_*),
    // 0-based, so of the parked key or else the one just taken.
    uint8_t mouse_col = 0, mouse_row = 0;
};
extern KeyState key_state;

// Set when the document was loaded again under the running readers (the
// spelling checker's hot key during an edit): each reader ends what it was
// doing, as on Escape. Meanwhile get_key gives Escape and 0 in turn (a
// waiting reader gets Escape, one that empties the keyboard stops at the 0)
// and key_ready reports Escape parked, so paints and walks stop too; keys
// typed ahead of the reload are dropped. The edit loop, back in control,
// clears it (end_readers_done) and builds its view on the reloaded text.
// (key_state.readers_end)
void end_readers();
void end_readers_done();

// While set, a look-ahead reports no key and reads none: a paint that must
// be whole before a dialogue opens is not cut short by keys typed ahead.
// (key_state.look_ahead_held)

// Reads the console once without waiting; ch and extended are both 0 when
// no key is waiting. For an extended key ch is the scan code and extended 1.
void raw_key(uint8_t& ch, uint8_t& extended);

// The next key code: the parked key first, else one from the device; 0
// when none waits (flags and last_key then unchanged) or when a hot key was
// carried out (hooks.hot_key) and its screen put back. A notice of the key
// decoder goes to the message line first, then a standing message goes when
// a key is taken (both through hooks.message). An empty poll means the caller waits for a
// key: the screen is brought up to date and the poll may block until input
// or the moment given by idle_due. Work that only checks for a key between
// two steps uses key_ready, which never presents and never waits.
uint16_t get_key();

// The same as get_key (kept for the readers that name the slot).
uint16_t take_key();

// 1 when a key waits: the parked one, or one read from the device into
// pending_key without taking it (no flag, last_key or message changes).
uint16_t key_ready();

// Waits until get_key returns a key and returns it.
uint16_t wait_key();

// Idle pacing. The editor counts empty polls to time its idle work; a poll
// stands for 100 us. idle_due(n): the next waiting poll returns after at
// most n polls' worth of time (0: at once) when no key comes first; without
// it a waiting poll blocks until input. idle_credit: the polls' worth of
// time that the waiting polls since the last call stood for (each at least 1).
constexpr uint32_t no_due = 0xFFFFFFFF;
void idle_due(uint32_t polls);
uint32_t idle_credit();

} // namespace term
