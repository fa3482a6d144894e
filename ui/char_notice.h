// What the user hears of text from outside that a document cannot take as
// it is: a typed character beyond ASCII, a paste brought to plain text.
#pragma once

#include <cstdint>

#include "term/key_decode.h"

namespace ui {

// Error tone and "Character not available: X", X the character's glyph when
// code page 437 has one, else its code point as U+XXXX.
void char_unavailable(char32_t u);

// "Paste: N characters changed, M dropped." (no tone).
void paste_changed(uint16_t changed, uint16_t dropped);
// "Import: N characters changed, M dropped." (no tone).
void import_changed(uint16_t changed, uint16_t dropped);

// What get_key hands to the message line: nullptr takes a standing message
// away (clear_msg), a notice of the key decoder is shown as above.
void key_message(const term::key_notice* notice);

} // namespace ui
