// The console presenter: makes the terminal show screen memory rows 0-24
// and the BIOS cursor. It remembers every cell it has sent, so a frame sends
// only what changed: cursor moves, one full SGR per change of rendition and
// the characters as UTF-8 glyphs (nearest ASCII without UTF-8). The cursor
// stays hidden while a frame draws; autowrap is off, so the last cell never
// scrolls. A monochrome adapter (vid_seg B000h) shows its own renditions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

// Forgets what the terminal shows: the next frame clears it and draws all.
void presenter_reset();
// The next frame rings the terminal bell.
void presenter_bell();
// The bytes that bring a terminal of cols x rows up to date; n is 0 when
// nothing changed. A terminal smaller than 80x25 gets a notice instead of
// the screen (once per size). The text stays valid until the next call.
const char* present_frame(int cols, int rows, std::size_t& n);
// The full SGR sequence with which the terminal shows attribute byte attr
// on the colour (mono 0) or the monochrome adapter.
const char* sgr_of(uint8_t attr, int mono);

} // namespace term
