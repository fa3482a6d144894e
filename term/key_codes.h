// Key codes: one byte per key as get_key returns it. Ordinary keys give
// their character (control characters included); extended keys give their
// IBM PC scan code with bit 7 set, so the codes of Alt-9, Alt-0, Alt-minus,
// Alt-= and Ctrl-PgUp equal their scan codes.
#pragma once

#include <cstdint>

namespace term {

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

} // namespace term
