// The attribute prompt on bottom_row: "Use 'ALT' with Digit: " and eight
// items whose name classes show, for items 1 to 7, whether the bit is in
// type_attr and in the attribute of the character under the cursor.
#pragma once

#include <cstdint>

namespace editor {

// Draws the prompt when type_attr changed since the last drawing or force is
// 1. In extended mode nothing is drawn while no attribute is on; an attribute
// switched on ends extended mode and says how to get it back.
void show_attr_bar(uint16_t force);

} // namespace editor
