// The console presenter: makes the terminal show screen memory rows 0-24
// and the BIOS cursor. It remembers what the terminal shows, cell by cell, so
// a frame sends only what changed, as cheaply as the terminal allows: the
// difference of renditions, relative cursor moves (or a few unchanged cells
// written over), erase to end of line, rows moved inside a scroll region,
// inserted and deleted characters for a shifted line tail. The cursor row is
// drawn first, and the cursor is hidden only around a large frame. Autowrap
// is off, so the last cell never scrolls. A monochrome adapter (vid_seg
// B000h) shows its own renditions; a colour adapter the 16 terminal colours
// or the PC's own palette (tty_info.colours).
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

// Forgets what the terminal shows: the next frame clears it and draws all.
void presenter_reset();
// The next frame rings the terminal bell.
void presenter_bell();
// The bytes that bring a terminal of cols x rows up to date; n is 0 when
// nothing changed (a frame over unchanged screen memory costs one compare).
// A terminal smaller than 80x25 gets a notice instead of the screen (once
// per size). The text stays valid until the next call.
const char* present_frame(int cols, int rows, std::size_t& n);
// The full SGR sequence with which the terminal shows attribute byte attr
// on the colour (mono 0) or the monochrome adapter.
const char* sgr_of(uint8_t attr, int mono);

// The notice for a terminal smaller than 80x25 (also ANSI mode's): clears
// the screen and says which size is needed; returns its length in out.
std::size_t small_notice(int cols, int rows, char* out, std::size_t size);

} // namespace term
