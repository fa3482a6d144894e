// The global hot keys that get_key hands up: the screen rows the program owns
// are saved and cleared, the key's program runs, and the screen comes back.
#pragma once

#include <cstdint>

namespace commands {

// Carries out the hot key code (Alt-E and Ctrl-W a second copy, Alt-Z and
// Ctrl-O the command interpreter, Shift-F2 the spelling checker). Without
// heap room for the saved rows nothing is started ("No memory for saving
// window!"). The caller's attribute and output position are the same
// afterwards. After the spelling checker the document is loaded again and
// the screen repainted from it instead of put back.
void run_hot_key(uint8_t code);

} // namespace commands
