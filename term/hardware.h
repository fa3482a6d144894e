// The shadow screen of ANSI mode, the speaker tones, the display-adapter
// services and the critical-error handler.
#pragma once

#include <cstdint>

namespace term {

// Shadow screen: one character byte per cell, rows 0 to bottom_row, 80 a row.
extern uint16_t shadow_index;   // write index, set by goto_cell
extern uint16_t shadow_frozen;  // 1: written characters are not recorded
extern uint16_t redraw_pending; // an interrupted or scrolled text window waits
extern int16_t resume_row;      // row an interrupted redraw_text goes on from, -1 none

uint16_t alloc_shadow();
void free_shadow();
void clear_shadow();
void shadow_put(uint8_t ch);
uint8_t shadow_at(uint16_t row, uint16_t col); // a recorded character (for tests and repaint)
void shadow_scroll_up();
void shadow_scroll_down();
void redraw_text();
void redraw_screen();

void speaker_tone(uint16_t cycles, uint16_t high, uint16_t low);
void attention_tone();
void quit_tone();
void start_tone();
void completion_tone();
void error_tone();
void click_tone();

void wait_retrace();
void video_off();
void video_on();

void install_crit();

} // namespace term
