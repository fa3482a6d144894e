// Print attributes: the typing attribute given to new text, the attribute of
// the character under the cursor, and the attribute prompt on bottom_row.
// type_attr and ext_mode hold attribute bits / 0-1 only (no 80h flag);
// shown_attr is the type_attr the prompt was last drawn for (FFh: never).
#pragma once

#include <cstdint>

#include "editor/render.h"
#include "editor/window.h"

namespace commands {

// The typing attribute and the extended display mode live with the window
// and the painter, which read them on every move and paint.
using editor::ext_mode;
using editor::type_attr;

// Attribute bits of the items 1 to 7 of the prompt.
constexpr uint8_t attr_bold = 0x08;
constexpr uint8_t attr_undl = 0x01;
constexpr uint8_t attr_syll = 0x10;
constexpr uint8_t attr_user[4] = {0x20, 0x40, 0x02, 0x04};

// The attribute byte of the character under the cursor (0 or 80h plus bits),
// copied by the editor's idle work.
extern uint8_t cursor_attr;
extern uint8_t shown_attr;

// Flips bit in type_attr: the start tone when it comes on, the completion
// tone when it goes off.
void toggle_attr(uint8_t bit);
// Every typing attribute off, with the completion tone (also when none was on).
void clear_attrs();
// Draws the prompt when type_attr changed since the last drawing or force is
// 1. In extended mode nothing is drawn while no attribute is on; an attribute
// switched on ends extended mode and says how to get it back.
void show_attr_bar(uint16_t force);

} // namespace commands
