// The message line and the fixed-width field editor. A message stands from
// prompt until clear_msg (which get_key calls at the next key press);
// settings.msg_shown is 1 exactly while one stands.
#pragma once

#include <cstdint>

namespace ui {

// Shows text on the message line in the message class (40 cells, a longer
// text runs on, but never past column 78). The caller's attribute and output
// position are kept.
void prompt(const char* text);

// The cells a message may take without covering other text: 60 on the frame
// line while in_doc, else 42 (up to the blank before the menu banner's
// version text). Messages made from names and numbers are made to fit it.
uint16_t msg_room();

// Takes the message away: the frame rule while a document command runs,
// blanks otherwise. The caller's attribute and output position are kept.
void clear_msg();

// Lets the user edit buf in a field of width cells (at most 60) starting at
// the output position. Returns 1 when `terminator` ended the entry (buf holds
// the new text, at most width characters), 0 on Escape (buf unchanged). buf
// holds width + 1 bytes; an initial text longer than the field is cut to it.
// Characters outside low..high are refused with a message; show_full 1 also
// explains a full field.
uint16_t edit_field(char* buf, uint16_t width, uint16_t terminator, uint16_t low, uint16_t high,
                    uint16_t show_full);

// edit_field for a text of up to size - 1 characters (buf holds size bytes,
// at most core::path_size) in a window of width cells: a longer text scrolls
// so that the cursor stays in the window.
uint16_t edit_text(char* buf, unsigned size, uint16_t width, uint16_t terminator, uint16_t low,
                   uint16_t high, uint16_t show_full);

} // namespace ui
