// The global hot keys that get_key hands up: the screen rows the program owns
// are saved and cleared, the key's program runs, and the screen comes back.
#pragma once

#include <cstdint>

namespace commands {

// Carries out the hot key code (Alt-E and Ctrl-W a second copy, Alt-Z and
// Ctrl-O the command interpreter, Shift-F2 the spelling checker). Without
// heap room for the saved rows nothing is started ("No memory for saving
// window!"). The caller's attribute and output position are the same
// afterwards.
void run_hot_key(uint8_t code);

// The program a hot key starts, run between the screen save and restore.
// Returns 1 when the document must be reloaded afterwards (hot_key_reload
// then repaints the screen itself). Shift-F2 comes here whether or not a
// document is open; the action starts the checker only while in_doc is set.
// While it is null no program of the hot keys is part of the build: the key
// says so on the message line, and Shift-F2 outside a document does nothing.
extern uint16_t (*hot_key_action)(uint16_t key);
// Reloads the document and re-initialises the edit view after the spelling
// checker; called after the screen has been put back.
extern void (*hot_key_reload)();

} // namespace commands
