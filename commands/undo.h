// Undo and redo of the editor: the text store's history steps back and
// forth, and the window follows the cursor to the change as after an edit.
#pragma once

#include <cstdint>

namespace commands {

// Undoes (redoes) the last step; "UNDO: Nothing more to undo!" (and a
// beep) when there is none, saying so when older steps were let go to keep
// the history's bound. 1 when a step was undone (redone).
uint16_t undo_cmd();
uint16_t redo_cmd();

// Before a change from logical offset from on that may move the cursor
// anywhere: the window moves up until its editing line begins before from
// (or is the first line), so the lines it shows are not part of the change.
void window_before(uint32_t from);
// After such a change, with edit_pos set: the window moves down to the
// cursor's line and the window is painted again.
void window_to_cursor();

// The editor's keys for these commands and for replace all and the letter
// case of searches: actions of the binding table, each given its key.
void act_undo(uint8_t key);
void act_redo(uint8_t key);
void act_replace_all(uint8_t key);
void act_replace_all_back(uint8_t key);
void act_search_case(uint8_t key);

} // namespace commands
