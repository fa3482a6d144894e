// The hang-up rescue's plan: the rescue file goes beside the document, so
// its names follow the document's name. The rescue itself runs in the end
// and crash handlers (term::rescue_text), which write the store's text
// (text/rescue.h) to the file platform/rescue.h names.
#pragma once

namespace docs {

// Hands the document's name (settings.doc_name) down to the rescue writer
// (platform::rescue_prepare) when it changed; cheap when the name is
// unchanged (the editor calls it every turn).
void rescue_track();

} // namespace docs
