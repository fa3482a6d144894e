// The main menu screen: frame, banner, the nine-command menu with its
// highlight, the Y/N reader and the menu loop that runs the commands.
// menu_sel (in settings) always holds the highlighted entry, 1 to 10.
#pragma once

#include <cstdint>

namespace app {

// Loads the parameter file and sets the four glyph fields of settings from
// special_chars and the output mode.
void set_glyphs();

// The frame of the menu screen on rows W to W+14 (W = top_row), class 0.
void draw_frame();

// The header (clone marker, welcome line, parameter file and version) and the
// maker's line of the footer. The clock is drawn by the menu while it waits.
void show_banner();

// Draws the menu, lets the user choose and returns '0' to '9'.
uint16_t main_menu();

// Reads a Y/N answer: 1 yes, 0 no (N or Return), 2 Escape. When a message is
// on the message line the answer is not echoed and the first wrong key only
// beeps. cur_attr is left as found.
uint16_t ask_yes_no();

// One menu command: '0' to '9' index the table of commands. Each returns the
// value the loop looks at (see menu.cpp).
using menu_cmd = uint16_t (*)();

// Commands the menu loop runs; later work replaces the entries of commands
// that are not built yet (they return without doing anything until then).
extern menu_cmd menu_commands[10];

// Runs the menu until EXIT is chosen (and confirmed); then clears the screen.
void menu_loop();

} // namespace app
