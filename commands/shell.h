// The programs the hot keys start while the program stays underneath: a
// second copy of itself (marked with -Q), the command interpreter and the
// spelling checker on the document being edited, which is written first and
// loaded again afterwards.
#pragma once

#include <cstdint>

namespace commands {

// Runs the program of a hot key (Alt-E and Ctrl-W the copy, Alt-Z and Ctrl-O
// the command interpreter, Shift-F2 the checker, only while a document
// command runs) with the terminal handed over. A program that cannot be
// started is named on the message line and a key is awaited. Returns 1 when
// the checker ran on the written document and the file can be read back, so
// the document must be loaded again (reload_checked_doc).
uint16_t run_program_key(uint16_t key);

// Loads the document again from its file; under an edit every reader then
// ends what it was doing (term::end_readers) and the edit loop sets its view
// up as at the start of an edit, else that view is painted at once.
void reload_checked_doc();

} // namespace commands
