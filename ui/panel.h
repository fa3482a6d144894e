// Helpers of the framed dialogues: blanking a panel inside the menu frame and
// the blinking first word of a notice.
#pragma once

#include <cstdint>

namespace ui {

// Blank the main-menu area (top_row + 5 to + 11) or the name-prompt area
// (top_row + 1 to + 3) between the frame sides.
void clear_panel();
void clear_prompt_panel();

// text at (col, row): its first word blinking, the rest in class 0.
void put_blinking_word(uint16_t col, uint16_t row, const char* text);

} // namespace ui
