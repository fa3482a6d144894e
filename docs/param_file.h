// The parameter file (the 227-byte image of params) and the full-screen
// dialogue that edits the record. param_text holds the text of the field
// being edited.
#pragma once

#include <cstdint>

namespace docs {

constexpr unsigned param_size = 227;

// The text of the field in the dialogue; it holds a whole formatted list (up
// to 79 characters), of which a field shows what fits. Written by
// docs/param_file.cpp only (and tests); the dialogue keeps nothing else, so no record.
extern char param_text[81];

// Reads param_name into params (a short file fills only its first bytes).
// When the default name QE.PAR is not in the working folder, the installed
// default (platform::data_dir) is read instead, and param_note says so. A
// missing file otherwise asks for another name (saying it is missing) and,
// on Escape, offers to create one, starting from the installed default's
// values; refusing ends the program with status 0. Returns 1 when read.
uint16_t load_params();

// Once after load_params took the installed default: the message that says
// so ("Using /usr/share/quorvel/QE.PAR"); else nullptr.
const char* param_note();

// Loads the parameter file and sets the four glyph fields of settings from
// special_chars and the output mode.
void set_glyphs();

// Writes the 227 bytes of params to param_name: 1 done, 0 failed.
uint16_t save_params();

// The dialogue "*** DEFINE DOCUMENT PARAMETERS ***": 0 when left with
// Escape (in a field or at the name prompt), 1 otherwise.
uint16_t param_screen();

// One labelled field at (col, row); width 0 is a three-digit number stored
// into *low_byte, the low byte of a little-endian word of params. Returns 0 on Escape, else 1.
uint16_t param_field(uint16_t width, uint16_t col, uint16_t row, uint8_t* low_byte,
                     const char* label);

// Writes into param_text the decimal values of list, at most count of them
// and stopping at FFh, separated by ",".
void format_codes(const uint8_t* list, uint16_t count);

// Reads param_text back into list: at most count values, then FFh (list
// holds count + 1 bytes).
void parse_codes(uint8_t* list, uint16_t count);

} // namespace docs
