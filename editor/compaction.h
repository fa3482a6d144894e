// The editor's idle compaction: a pass of the store's compaction that a key
// press ends.
#pragma once

#include <cstdint>

namespace editor {

// The pass reads the keyboard once every comp_poll_every byte steps (and
// before the first): a poll of the keyboard layer may sleep when no key
// waits, so polling at every byte would make a pass take minutes. A tuning
// value, not state: the program never changes it; the store tests and the
// fuzzer set it to poll at every step or at gaps of their choice.
extern uint16_t comp_poll_every;

// One compaction pass, its complaints shown: 1 when it reached the end of
// the text, 0 when a key ended it (the key is left in term::key_state.pending_key).
uint16_t comp_pass();

} // namespace editor
