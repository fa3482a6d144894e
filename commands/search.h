// Search and replace: the pattern and the replacement live in
// settings.find_default and settings.repl_default and stay for the next
// command. Characters compare as bytes, exactly; attribute bytes are not
// part of them and soft line ends are skipped, so a match may run across a
// line end. The cursor and the window follow the scan.
#pragma once

#include <cstdint>

#include "text/store.h"

namespace commands {

// Asks for the pattern (and with replace 1 the replacement) on the prompt
// rows, the fields ending with key, the command's own key, and scans from the
// cursor: forward for the occurrence beginning nearest after it (the one
// beginning at the cursor is passed), backward for the one ending nearest
// before it. The cursor ends on the occurrence's first character, or on the
// replacement's. 1 when found (and replaced); 0 on Escape, an empty pattern,
// no occurrence, or a scan stopped with Escape, each with its message.
uint16_t search_fwd(uint16_t replace, uint16_t key);
uint16_t search_back(uint16_t replace, uint16_t key);

// 1 when finding and replacing all ignore letter case (A-Z as a-z); the
// one-at-a-time replacement stays exact. Written by toggle_search_case only.
extern uint8_t search_any_case;
void toggle_search_case();

// A replacement of every occurrence: the pattern and the replacement, and
// where: from the cell at from to the end byte, or with up_to_cursor to
// the cell at the save_pos mark, which no occurrence then includes.
struct Every {
    text::Pos from = 0;
    const uint8_t* pat = nullptr;
    uint16_t len = 0;
    const uint8_t* repl = nullptr;
    uint16_t repl_len = 0;
    bool any_case = false;
    bool up_to_cursor = false;
};
// Replaces the occurrences left to right, each found after the one before
// (soft line ends inside one are stepped over), as one undo step; a full
// store ends it. Returns how many; last receives the first cell of the last
// replacement (of the first with up_to_cursor), or the cell after the last
// occurrence when the replacement is empty; *full, when given, is set when
// the store filled up on the way. The block_end mark serves it.
uint32_t replace_every(const Every& e, text::Pos& last, bool* full = nullptr);
// Asks for the pattern and the replacement as the replacing search does
// ("and REPLACE ALL by: ") and replaces every occurrence from the cursor to
// the end (forward 1) or from the start up to the cursor (forward 0), one
// undo step; "12 occurrences replaced." 0 on Escape or when none is found.
uint16_t replace_all_cmd(uint16_t forward, uint16_t key);

// The scan looks for Escape once every search_poll_every characters (and
// before the first): a keyboard poll costs far more than a comparison.
constexpr uint16_t search_poll_every = 256;

// 1 when a and b designate the same cell: free bytes in front of a cell
// belong to it.
bool same_cell(text::Pos a, text::Pos b);

} // namespace commands
