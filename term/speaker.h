// The PC speaker's tones. Silent in ANSI mode and with -o. On the Linux
// console a real tone of the pitch and length the counts give; elsewhere the
// error and quit tones ring the terminal bell and the others stay silent.
#pragma once

#include <cstdint>

namespace term {

void speaker_tone(uint16_t cycles, uint16_t high, uint16_t low);
void attention_tone();
void quit_tone(); // in ANSI mode a BEL to standard output instead
void start_tone();
void completion_tone();
void error_tone();
void click_tone();

} // namespace term
