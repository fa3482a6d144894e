// The text store's internals: the block links and raw byte
// writes. Only the store itself and the tests that check its chains use
// them; everything else goes through text/store.h.
#pragma once

#include <cstdint>

#include "text/store.h"

namespace text {

void set_byte(Pos p, uint8_t b);
Pos link_prev(Pos block);
Pos link_next(Pos block);
void set_link_prev(Pos block, Pos to);
void set_link_next(Pos block, Pos to);

// alloc_block returns an all-zero block now in use, or 0: the store is full,
// or the map disagrees with the counters (then *map_fault is set).
// free_block returns the block holding p.
Pos alloc_block(bool* map_fault = nullptr);
void free_block(Pos p);

} // namespace text
