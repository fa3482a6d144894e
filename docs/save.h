// The dialogues that end work on a document: save (with its questions, the
// name entry and the lock), the editor's quit question, and the last
// question before the program drops unsaved text. Every question is a
// double-framed box in console mode and a line of text in ANSI mode.
#pragma once

#include <cstdint>

namespace docs {

// ask 1: "Save document?" first; 0: save at once. 1 when the edit may end
// (written, declined and confirmed, or an untitled text declined); 0 to stay
// (Escape at a question or the name, or the write failed with its message).
// doc_saved is 1 afterwards exactly when the document was written. Imported
// text is first saved under a name asked for (NAME.DOC offered), never over
// the file it came from.
uint16_t save_doc(uint8_t ask);

// "QUIT editing WITHOUT saving Document? (Y/N): ": 1 to leave without saving,
// 0 to stay. The message line is cleared either way.
uint16_t quit_question();

// 1 when the user gives the unsaved text up (the screen is cleared); 'n'
// (6Eh) to keep it (the menu area is cleared).
uint16_t abandon_doc();

} // namespace docs
