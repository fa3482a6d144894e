// The shadow screen of ANSI mode, the speaker tones, the display-adapter
// services and the critical-error handler. The shadow holds one character
// byte per cell for rows 0 to bottom_row, 80 a row, and always records what
// the output primitives sent unless it is frozen.
#pragma once

#include <cstdint>

namespace term {

// Shadow screen: one character byte per cell, rows 0 to bottom_row, 80 a row.
extern uint16_t shadow_index;   // write index, set by goto_cell
extern uint16_t shadow_frozen;  // 1: written characters are not recorded
extern uint16_t redraw_pending; // an interrupted or scrolled text window waits
extern int16_t resume_row;      // row an interrupted redraw_text goes on from, -1 none

// 1 done, 0 no memory. Every cell a space, not frozen.
uint16_t alloc_shadow();
void free_shadow();
void clear_shadow();
// Writes past the last row are dropped.
void shadow_put(uint8_t ch);
uint8_t shadow_at(uint16_t row, uint16_t col); // a recorded character; a space outside
void shadow_scroll_up();
void shadow_scroll_down();
// Repaint the text window (resuming an interrupted one) or rows top_row to
// bottom_row from the shadow; both stop at the first waiting key.
void redraw_text();
void redraw_screen();

// Silent in ANSI mode and with -o. On the Linux console a real tone of the
// pitch and length the counts give; elsewhere the error and quit tones ring
// the terminal bell and the others stay silent.
void speaker_tone(uint16_t cycles, uint16_t high, uint16_t low);
void attention_tone();
void quit_tone(); // in ANSI mode a BEL to standard output instead
void start_tone();
void completion_tone();
void error_tone();
void click_tone();
// The headless backend watches the tones here (called even when silent
// would be the result, before any sound is made; not in ANSI mode or -o).
extern void (*tone_hook)(uint16_t cycles, uint16_t high, uint16_t low);

// The colour adapter's retrace wait and video signal: nothing to wait for.
void wait_retrace();
void video_off();
void video_on();

// Nothing to install: a failing file call simply fails.
void install_crit();

} // namespace term
