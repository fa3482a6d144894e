// The hang-up rescue of unsaved text: when the terminal goes away the text in
// the store is written in the document format to a rescue file beside the
// document (platform/rescue.h names it and writes it).
#pragma once

namespace docs {

// Keeps the rescue file names in step with doc_name; cheap when the name is
// unchanged (the editor calls it every turn).
void rescue_track();

// The rescue when the program is ended by a signal: removes the in-use
// markers this copy made; when the store holds changed text, writes it in
// the document format to a rescue file (removed again when it cannot take
// the whole text), gives the terminal back and says on standard error where
// the text went or why it could not. Async-signal-safe (term::hooks.hangup).
void rescue_text();

} // namespace docs
