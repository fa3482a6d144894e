// The hang-up rescue of unsaved text: when the terminal goes away the text in
// the store is written in the document format to a rescue file beside the
// document (platform/rescue.h names it and writes it).
#pragma once

namespace docs {

// Keeps the rescue file names in step with doc_name; cheap when the name is
// unchanged (the editor calls it every turn).
void rescue_track();

// The hang-up rescue: when the store holds changed text, writes it in the
// document format to a rescue file, removes the in-use marker of an open
// document, gives the terminal back and says on standard error where the
// text went. Async-signal-safe (it is term::hooks.hangup).
void rescue_text();

} // namespace docs
