// The store's text for the hang-up rescue: the bytes write_doc would write go
// to a new rescue file through platform/rescue.h. The walk keeps nothing and
// calls only async-signal-safe services, so it may run inside a signal
// handler (term::rescue_text).
#pragma once

namespace text {

// When a store exists and holds changed text that is not empty: writes that
// text in the document format to a new rescue file (platform::rescue_open)
// and returns 1; where receives the file's host path, or is left empty when
// the file could not take the whole text (the file is then removed).
// 0, with nothing written, when there is no text to rescue.
int rescue_store(char* where, unsigned where_size);

} // namespace text
