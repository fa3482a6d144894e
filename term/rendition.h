// Renditions of the PC's attribute bytes: for each of the 256 bytes the SGR
// parameters that show it, prepared once per palette, and the shortest
// sequence that turns the terminal's current rendition into another one.
// Colour adapter: foreground bits 0-2 plus bright bit 3, background bits 4-6,
// blink bit 7, in the 16 terminal colours or the PC's own palette as 256-colour
// or 24-bit colours. Monochrome adapter: 07h normal, bit 3 bold, 01h
// underline, 70h reverse, bit 7 blink, 00h invisible.
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

enum class Palette : uint8_t { mono, ansi16, xterm256, rgb };

// What the terminal shows for attr on the monochrome adapter, as the byte with
// the same look whose bits are only 08h, 80h, 01h and 70h (00h shows as 07h).
uint8_t mono_look(uint8_t attr);

// Prepares the renditions of all 256 bytes for a palette (linux_bright: bright
// as bold, the Linux console's 16-colour form). Cheap to call again with the
// same arguments.
void renditions_use(Palette p, int linux_bright);
Palette renditions_palette();

// Writes into out (at least 96 bytes) the shortest SGR sequence that turns
// the rendition of byte from (-1: unknown) into that of byte to; returns its
// length, 0 when they are the same.
std::size_t sgr_change(int from, uint8_t to, char* out);
// The full sequence "\e[0;...m" of attr.
const char* sgr_full(uint8_t attr);

// The PC's 16 colours as 0xRRGGBB, and the xterm 256-colour index nearest to
// each (from the colour cube and grey ramp, never the themable first 16).
extern const uint32_t pc_rgb[16];
uint8_t xterm256_of(uint32_t rgb);

} // namespace term
