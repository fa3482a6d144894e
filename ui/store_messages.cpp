/*
 * Turns the result flags of text store operations into prompts for the user and passes a plain
 * yes-or-no result back to the caller.
 */
#include "ui/store_messages.h"

#include "term/keyboard.h"
#include "term/output.h"
#include "term/speaker.h"
#include "ui/message.h"

namespace ui {

uint16_t make_store() {
    const text::Made made = text::set_buf();
    // Independent of ok; the key wait lets this message be read before a later prompt follows.
    if (made.free_error) {
        prompt("Error freeing pointer!");
        term::wait_key();
    }
    // Takes precedence over the allocation message, but the return value still depends on ok
    // alone.
    if (made.too_small) {
        term::attention_tone();
        prompt("Text buffer too small!");
    } else if (!made.ok) {
        prompt("SYSTEM-ERROR: buffer allocation error");
    }
    return made.ok;
}

bool report(text::Insert r) {
    if (r.map_fault) prompt("Text block allocation error -- Please end edit.");
    // Both flags can be set; this prompt then comes second, without a key wait between.
    if (r.status == text::Insert::full) prompt("Text buffer full -- please end edit.");
    return bool(r);
}

uint16_t report(text::Comp r) {
    if (r.first_block) {
        term::beep();
        prompt("Deallocating first blk!");
    }
    if (r.ptrs_met) prompt("tmp_ptr == tmp_tmp1 in text_comp()!");
    return r.done;
}

} // namespace ui
