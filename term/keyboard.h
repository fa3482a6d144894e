// Keyboard input: one-byte key codes (extended keys as scan code | 80h), the
// Alt and Ctrl flags, the one-key push-back slot, and the global hot keys
// that get_key carries out wherever a key is read.
// The four state bytes change only when a key arrives (get_key) or a reader
// empties pending_key; an empty poll leaves all of them as they were.
#pragma once

#include <cstdint>

namespace term {

extern uint8_t alt_flag; // the last key was Alt with a letter, digit, minus, = or F-key
extern uint8_t
    ctrl_flag;           // the last key was Ctrl with an F-key, PrtSc, Left, Right, End, PgDn, Home
extern uint8_t last_key; // code of the last key read, after folding, hot keys included
extern uint8_t pending_key; // key_ready's push-back slot, 0 when empty

// Key codes that the program's key tables and dialogues name.
namespace keys {
constexpr uint8_t backspace = 0x08, tab = 0x09, ctrl_enter = 0x0A, enter = 0x0D, esc = 0x1B;
constexpr uint8_t ctrl_d = 0x04, ctrl_g = 0x07, ctrl_o = 0x0F, ctrl_s = 0x13, ctrl_w = 0x17;
constexpr uint8_t ctrl_x = 0x18, ctrl_z = 0x1A, ctrl_rbracket = 0x1D, ctrl_caret = 0x1E;
constexpr uint8_t alt_9 = 0x80, alt_0 = 0x81, alt_minus = 0x82, alt_equals = 0x83;
constexpr uint8_t ctrl_pgup = 0x84;
constexpr uint8_t alt_e = 0x92, alt_a = 0x9E, alt_h = 0xA3, alt_z = 0xAC;
constexpr uint8_t f1 = 0xBB, f9 = 0xC3, f10 = 0xC4;
constexpr uint8_t home = 0xC7, up = 0xC8, pgup = 0xC9, left = 0xCB, right = 0xCD;
constexpr uint8_t end = 0xCF, down = 0xD0, pgdn = 0xD1, ins = 0xD2, del = 0xD3;
constexpr uint8_t shift_f1 = 0xD4, shift_f2 = 0xD5, shift_f5 = 0xD8;
constexpr uint8_t ctrl_f1 = 0xDE, alt_f1 = 0xE8, alt_f10 = 0xF1;
constexpr uint8_t ctrl_prtsc = 0xF2, ctrl_left = 0xF3, ctrl_right = 0xF4, ctrl_end = 0xF5;
constexpr uint8_t ctrl_pgdn = 0xF6, ctrl_home = 0xF7, alt_1 = 0xF8, alt_8 = 0xFF;
} // namespace keys

// Reads the console once without waiting; ch and extended are both 0 when
// no key is waiting. For an extended key ch is the scan code and extended 1.
void raw_key(uint8_t& ch, uint8_t& extended);

// The next key code, 0 when none waits (flags and last_key then unchanged)
// or when a hot key was carried out and its screen put back.
uint16_t get_key();

// 1 when a key waits in pending_key (reading one into it if need be).
uint16_t key_ready();

// Waits until get_key returns a key and returns it (pending_key is not read).
uint16_t wait_key();

// The program a hot key starts (Alt-E and Ctrl-W a second copy, Alt-Z and
// Ctrl-O the command interpreter, Shift-F2 the spelling checker), run between
// the screen save and restore of get_key. Returns 1 when the document must be
// reloaded afterwards (hot_key_reload then repaints the screen itself).
// Shift-F2 comes here whether or not a document is open; the action starts
// the checker only while in_doc is set. Null: nothing is started, only the
// save and restore happen. The caller's attribute and output position are
// the same afterwards.
extern uint16_t (*hot_key_action)(uint16_t key);
// Reloads the document and re-initialises the edit view after the spelling
// checker; called after the screen has been put back.
extern void (*hot_key_reload)();

} // namespace term
