// The text store's results shown to the user: the store only says what
// happened, and its callers show the messages through these.
#pragma once

#include <cstdint>

#include "text/store.h"

namespace ui {

// set_buf and its messages ("Error freeing pointer!" waits for a key): 1
// when a store was made, 0 when there is none.
uint16_t make_store();

// Shows what an insertion met: the allocation error of an unsound block
// map, then "Text buffer full -- please end edit." when nothing went in.
// True when it inserted.
bool report(text::Insert r);

// Shows the complaints of a compaction pass ("Deallocating first blk!" with
// the complaint beep, "tmp_ptr == tmp_tmp1 in text_comp()!"); returns its
// done: 1 when the pass reached the end of the text.
uint16_t report(text::Comp r);

} // namespace ui
