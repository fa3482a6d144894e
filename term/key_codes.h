// Key codes: one byte per key as get_key returns it, the one table of their
// names that the binding table and every reader of keys use. Ordinary keys
// give their character (control characters included); extended keys give
// their IBM PC scan code with bit 7 set, so the codes of Alt-9, Alt-0,
// Alt-minus, Alt-= and Ctrl-PgUp equal their scan codes.
#pragma once

#include <cstdint>

namespace term::keys {

// Ctrl with a letter: 01h-1Ah (08h is also Backspace, 09h Tab, 0Dh Return).
constexpr uint8_t ctrl_a = 0x01, ctrl_b = 0x02, ctrl_c = 0x03, ctrl_d = 0x04, ctrl_e = 0x05,
                  ctrl_f = 0x06, ctrl_g = 0x07;
constexpr uint8_t ctrl_h = 0x08, ctrl_i = 0x09, ctrl_j = 0x0A, ctrl_k = 0x0B, ctrl_l = 0x0C,
                  ctrl_m = 0x0D, ctrl_n = 0x0E;
constexpr uint8_t ctrl_o = 0x0F, ctrl_p = 0x10, ctrl_q = 0x11, ctrl_r = 0x12, ctrl_s = 0x13,
                  ctrl_t = 0x14, ctrl_u = 0x15;
constexpr uint8_t ctrl_v = 0x16, ctrl_w = 0x17, ctrl_x = 0x18, ctrl_y = 0x19, ctrl_z = 0x1A;
constexpr uint8_t backspace = 0x08, tab = 0x09, ctrl_enter = 0x0A, enter = 0x0D, esc = 0x1B;
constexpr uint8_t ctrl_rbracket = 0x1D, ctrl_caret = 0x1E, ctrl_underscore = 0x1F;

// Alt with a digit, minus or =, and Ctrl-PgUp: their scan codes 78h-83h, 84h.
constexpr uint8_t alt_9 = 0x80, alt_0 = 0x81, alt_minus = 0x82, alt_equals = 0x83, ctrl_pgup = 0x84;
constexpr uint8_t alt_1 = 0xF8, alt_2 = 0xF9, alt_3 = 0xFA, alt_4 = 0xFB;
constexpr uint8_t alt_5 = 0xFC, alt_6 = 0xFD, alt_7 = 0xFE, alt_8 = 0xFF;

// Alt with a letter: the scan code of the letter's key with bit 7 set.
constexpr uint8_t alt_q = 0x90, alt_w = 0x91, alt_e = 0x92, alt_r = 0x93, alt_t = 0x94;
constexpr uint8_t alt_y = 0x95, alt_u = 0x96, alt_i = 0x97, alt_o = 0x98, alt_p = 0x99;
constexpr uint8_t alt_a = 0x9E, alt_s = 0x9F, alt_d = 0xA0, alt_f = 0xA1, alt_g = 0xA2;
constexpr uint8_t alt_h = 0xA3, alt_j = 0xA4, alt_k = 0xA5, alt_l = 0xA6;
constexpr uint8_t alt_z = 0xAC, alt_x = 0xAD, alt_c = 0xAE, alt_v = 0xAF, alt_b = 0xB0;
constexpr uint8_t alt_n = 0xB1, alt_m = 0xB2;

// Function keys: plain, with Shift, with Ctrl and with Alt.
constexpr uint8_t f1 = 0xBB, f2 = 0xBC, f3 = 0xBD, f4 = 0xBE, f5 = 0xBF;
constexpr uint8_t f6 = 0xC0, f7 = 0xC1, f8 = 0xC2, f9 = 0xC3, f10 = 0xC4;
constexpr uint8_t shift_f1 = 0xD4, shift_f2 = 0xD5, shift_f3 = 0xD6, shift_f4 = 0xD7,
                  shift_f5 = 0xD8;
constexpr uint8_t shift_f6 = 0xD9, shift_f7 = 0xDA, shift_f8 = 0xDB, shift_f9 = 0xDC,
                  shift_f10 = 0xDD;
constexpr uint8_t ctrl_f1 = 0xDE, ctrl_f2 = 0xDF, ctrl_f3 = 0xE0, ctrl_f4 = 0xE1, ctrl_f5 = 0xE2;
constexpr uint8_t ctrl_f6 = 0xE3, ctrl_f7 = 0xE4, ctrl_f8 = 0xE5, ctrl_f9 = 0xE6, ctrl_f10 = 0xE7;
constexpr uint8_t alt_f1 = 0xE8, alt_f2 = 0xE9, alt_f3 = 0xEA, alt_f4 = 0xEB, alt_f5 = 0xEC;
constexpr uint8_t alt_f6 = 0xED, alt_f7 = 0xEE, alt_f8 = 0xEF, alt_f9 = 0xF0, alt_f10 = 0xF1;

// The cursor keys and their Ctrl forms.
constexpr uint8_t home = 0xC7, up = 0xC8, pgup = 0xC9, left = 0xCB, right = 0xCD;
constexpr uint8_t end = 0xCF, down = 0xD0, pgdn = 0xD1, ins = 0xD2, del = 0xD3;
constexpr uint8_t ctrl_prtsc = 0xF2, ctrl_left = 0xF3, ctrl_right = 0xF4, ctrl_end = 0xF5;
constexpr uint8_t ctrl_pgdn = 0xF6, ctrl_home = 0xF7;

// The mouse (scan codes the PC never sent): a click of the first button and
// the wheel turned up or down; the cell is in key_state.mouse_col and mouse_row.
constexpr uint8_t mouse_click = 0xB5, mouse_wheel_up = 0xB6, mouse_wheel_down = 0xB7;

} // namespace term::keys
