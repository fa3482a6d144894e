// Lending the terminal to another program: while a child runs, the terminal
// is as the program found it (normal screen, cooked mode, cursor shown,
// renditions reset); afterwards it is taken over again in the same modes as
// before and the whole screen is sent anew at the next present.
#pragma once

namespace term {

// Brings the screen up to date, sends what the ANSI stream holds and gives
// the terminal back. Nothing happens when the program has no terminal.
void hand_over();
// Takes the terminal back (raw keyboard, alternate screen) and forgets what
// the terminal shows, so the next frame repaints every cell.
void take_back();

} // namespace term
