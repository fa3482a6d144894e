// Text blocks: the first block key marks a beginning (the block_pos mark of
// the text store, which keeps designating its cell while text moves), the
// second marks the end on the character under the cursor and writes the
// block to the auxiliary document settings.cut_name; MOVE also cuts it out.
// block_marked is 1 exactly while a beginning is marked.
#pragma once

#include <cstdint>

namespace commands {

// One flag outside a record, the block commands' only state (the beginning
// itself is the mark block_pos): written by commands/blocks.cpp only.
extern uint8_t block_marked;

// move 1 MOVE, 0 COPY; either key marks a beginning. A block whose end lies
// before its beginning is the same block with the marks exchanged. When the
// block cannot be written nothing is cut and the message says so. Returns 1.
uint16_t block_cmd(uint16_t move);

// 1 when a marked beginning was cancelled ("Text Block Function
// Cancelled."); else a beep and 0, and Escape does its ordinary work.
uint16_t cancel_block();

// Forgets a marked beginning (an edit starts).
void block_reset();

} // namespace commands
