// The mouse in the editor: a click in the text window puts the cursor on the
// character clicked (the editing line moves there as after Up and Down), and
// the wheel moves the window as Up and Down do.
#pragma once

#include <cstdint>

namespace commands {

// The click at the cell key_state.mouse_col, mouse_row (term/keyboard.h): on
// a text row the window moves down to it and the cursor goes to that column
// (or the end of a shorter line); anywhere else it does nothing.
void mouse_click();
// One turn of the wheel: the window one line up or down, as Up or Down.
void mouse_wheel(bool up);

} // namespace commands
