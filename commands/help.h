// Help screens: plain text files HELPttpp.TXT shown ten rows at a time in a
// framed box over the current screen. The box keeps the place the user
// moved it to for the rest of the run.
#pragma once

#include <cstdint>

#include "ui/rect.h"

namespace commands {

// The help box and whether it has been placed yet (at the first help call,
// from top_row); a move changes it for the rest of the run. Written by
// commands/help.cpp only (the help tests place it afresh).
struct HelpView {
    ui::rect box;
    uint8_t placed = 0;
};
extern HelpView help_view;

// Asks "Would you like some "Help"? " and, on Y, shows the help file of topic
// and page page by page until it ends or Escape. A missing file only shows a
// message. The caller's cur_attr is kept.
void help(uint16_t topic, uint16_t page);

// Builds the file name help() looks for first: help_path, a backslash and
// HELPttpp.TXT, or the bare name when help_path is empty. out holds 40 bytes.
void help_file_name(char* out, uint16_t topic, uint16_t page);

} // namespace commands
