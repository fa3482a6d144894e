// Keyboard input: one-byte key codes (extended keys as scan code | 80h), the
// Alt and Ctrl flags, the one-key push-back slot, and the global hot keys
// that get_key carries out wherever a key is read.
#pragma once

#include <cstdint>

namespace term {

extern uint8_t alt_flag;
extern uint8_t ctrl_flag;
extern uint8_t last_key;
extern uint8_t pending_key;

// Reads the console once without waiting; ch and extended are both 0 when
// no key is waiting.
void raw_key(uint8_t& ch, uint8_t& extended);
// The next key code, 0 when none (or a hot key was carried out).
uint16_t get_key();
// 1 when a key waits in pending_key (reading one into it if need be).
uint16_t key_ready();
// Waits until get_key returns a key and returns it.
uint16_t wait_key();

} // namespace term
