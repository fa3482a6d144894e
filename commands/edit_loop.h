// The editor loop: it owns the keyboard while a document is open, enters
// text keys into the store in bursts and hands every other key to its action
// through one binding table.
#pragma once

#include <cstdint>

namespace commands {

// reenter 0: edit the document in the store from its start; 1: build the
// view again around the cursor, counting pages from the start. Returns 1
// when the user pressed Ctrl-Home (enter again), else 0.
uint16_t run_editor(uint16_t reenter);
// After the document was loaded again under a running edit: the view as at
// the start of an edit (cursor and window top at the document start, page 1,
// line 1, window, ruler and status rows painted).
void restart_view();
// Before a dialogue of the edit or a hot key reads keys: a paint a key cut
// short is finished whole, keys typed ahead notwithstanding (ANSI mode; not
// while the edit loop itself waits).
void finish_cut_paints();

} // namespace commands
