#include "editor/compaction.h"

#include "term/keyboard.h"
#include "text/store.h"
#include "ui/store_messages.h"

namespace editor {

uint16_t comp_poll_every = 1024;

namespace {

// A look-ahead poll: it never sleeps, and the key waits in pending_key.
bool key_waits(void*) {
    return term::key_ready() != 0;
}

} // namespace

uint16_t comp_pass() {
    return ui::report(text::text_comp(text::StopTest{key_waits, nullptr, comp_poll_every}));
}

} // namespace editor
