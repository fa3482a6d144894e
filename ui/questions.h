// The Y/N questions of the dialogues.
#pragma once

#include <cstdint>

namespace ui {

// Reads a Y/N answer: 1 yes, 0 no (N or Return), 2 Escape. When a message is
// on the message line the answer is not echoed and the first wrong key only
// beeps. cur_attr is left as found.
uint16_t ask_yes_no();

// Reads keys until Y, N or Escape; other keys beep. 1 for Y, else 0.
uint16_t yes_no_key();

} // namespace ui
