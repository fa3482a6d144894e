// The name prompt of the print dialogues: "ENTER Name of KIND Document: " on
// the name-prompt line, for the print-image file and a missing continuation.
#pragma once

#include <cstdint>

namespace print {

// Edits name (30 bytes: at most 29 characters, 20h to 7Ah) at column 1 of
// input_row after the label, then blanks the line. 1 when Return ended it
// (an @-name is resolved), 0 on Escape.
uint16_t ask_doc_name(const char* kind, char* name);

} // namespace print
