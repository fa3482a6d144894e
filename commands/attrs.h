// Print attributes: the typing attribute given to new text and the attribute
// of the character under the cursor (the attribute prompt is editor/attr_bar).
// type_attr and ext_mode hold attribute bits / 0-1 only (no 80h flag);
// shown_attr is the type_attr the prompt was last drawn for (FFh: never).
#pragma once

#include <cstdint>

#include "editor/render.h"
#include "editor/window.h"

namespace commands {

// The attribute state lives with the window and the painter, which read it
// on every move and paint.
using editor::render;
using editor::typing;

// Flips bit in type_attr: the start tone when it comes on, the completion
// tone when it goes off.
void toggle_attr(uint8_t bit);
// Every typing attribute off, with the completion tone (also when none was on).
void clear_attrs();

} // namespace commands
