// What the user hears of text from outside that a document cannot take as
// it is: a typed character beyond ASCII, a paste brought to plain text.
#pragma once

#include <cstdint>

namespace ui {

// Error tone and "Character not available: X", X the character's glyph when
// code page 437 has one, else its code point as U+XXXX.
void char_unavailable(char32_t u);

// "Paste: N characters changed, M dropped." (no tone).
void paste_changed(uint16_t changed, uint16_t dropped);

} // namespace ui
