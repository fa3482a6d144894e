// The message line and the fixed-width field editor.
#pragma once

#include <cstdint>

namespace ui {

void prompt(const char* text);
void clear_msg();
// Returns 1 when `terminator` ended the entry (buf holds the new text), 0 on
// Escape (buf unchanged). buf holds width + 1 bytes; the caller has placed
// the output position at the field's first cell.
uint16_t edit_field(char* buf, uint16_t width, uint16_t terminator, uint16_t low, uint16_t high,
                    uint16_t show_full);

} // namespace ui
