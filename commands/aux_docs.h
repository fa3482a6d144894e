// The auxiliary and input documents inserted at the cursor, the name prompt
// every file dialogue uses, and the change of the document, auxiliary and
// parameter file names. input_name keeps the last input document name.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace commands {

// The last input document name, offered again by the next read_input_doc.
// A name field of its own, not part of a record: written by read_input_doc's
// name prompt only.
extern char input_name[core::path_size];

// "ENTER Name of KIND Document: " and the name edited in place (a buffer of
// size bytes, shown 29 cells wide and scrolled; 20h-7Ah, ended by Return; a
// full field explains itself). 1 when a name was entered (an @-name is
// resolved), 0 on Escape (name unchanged).
uint16_t ask_doc_name(const char* kind, char* name, unsigned size = 30);

// Inserts the auxiliary document (asking for another name while it is
// missing) or an input document at the cursor, locked for the length of the
// insertion. Both return 0.
uint16_t insert_aux();
uint16_t read_input_doc();

// Asks for the current document's new name (locking it when it changed),
// then the auxiliary and the parameter file names; the parameter file must
// exist and is loaded at once.
void change_names();

// "Current Auxiliary Document: NAME" on the message line until the next key.
void show_aux_name();

} // namespace commands
