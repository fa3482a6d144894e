// Code page 437, the PC's character set, as the terminal shows it: every one
// of the 256 codes has a glyph one column wide, the control codes 00h-1Fh and
// 7Fh included (00h shows as a space, FFh as a no-break space).
#pragma once

#include <cstdint>

namespace term {

// The glyph of a code page 437 code.
char32_t cp437_unicode(uint8_t c);
// The code whose glyph is u, -1 when none. Code points below 80h give
// themselves; a few look-alikes (Greek beta, micro sign, ohm) give their
// nearest glyph.
int cp437_from_unicode(char32_t u);
// The nearest ASCII character (20h-7Eh) for a terminal without UTF-8.
char cp437_ascii(uint8_t c);
// The glyph of c encoded in UTF-8 into out; returns its length (1 to 3).
int cp437_utf8(uint8_t c, char out[4]);

} // namespace term
