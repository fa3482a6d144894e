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

// The scan looks for Escape once every search_poll_every characters (and
// before the first): a keyboard poll costs far more than a comparison.
constexpr uint16_t search_poll_every = 256;

// 1 when a and b designate the same cell: free bytes in front of a cell
// belong to it.
bool same_cell(text::Pos a, text::Pos b);

} // namespace commands
