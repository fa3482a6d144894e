// The main menu screen: frame, banner, the nine-command menu with its
// highlight, the Y/N reader and the menu loop that runs the commands.
// menu_sel (in settings) always holds the highlighted entry, 1 to 10.
#pragma once

#include <cstdint>

namespace app {

// The frame of the menu screen on rows W to W+14 (W = top_row), class 0.
void draw_frame();

// The header (clone marker, welcome line, parameter file and version) and the
// maker's line of the footer. The clock is drawn by the menu while it waits.
void show_banner();

// Draws the menu, lets the user choose and returns '0' to '9'.
uint16_t main_menu();

// The operations that the menu commands run: the program runs the menu loop
// with menu_ops, a test with a table of its own.
struct MenuOps {
    uint16_t (*enter_doc)();                  // 0: an empty document is ready
    uint16_t (*edit_doc)(uint16_t direct);    // 0: a document is loaded
    uint16_t (*run_editor)(uint16_t reenter); // 1: enter again (Ctrl-Home)
    uint16_t (*print_job)();                  // 0: left with Escape or failed
    uint16_t (*delete_doc)();
    uint16_t (*rename_doc)();
    uint16_t (*abandon_doc)(); // 1: abandon the unsaved text
    void (*unlock_doc)(const char* name);
    void (*network_call)();
};

extern const MenuOps menu_ops;

// Runs the menu until EXIT is chosen (and confirmed); then clears the screen.
void menu_loop(const MenuOps& ops);

} // namespace app
