// ANSI mode: what the terminal shows, cell by cell (character and the
// attribute byte of its rendition), as far as the program knows. The output
// primitives, the shadow repaints and the terminal scroll record what their
// bytes do, each write bracketed by view_begin and view_end; a byte anyone
// else put into the stream in between makes every row unknown, and a row is
// known again once it has been erased or painted whole. A repaint from the
// shadow then sends only the cells the terminal does not show yet.
#pragma once

#include <cstdint>

namespace term {

void view_begin(); // before a recorded write: forgets all after foreign bytes
void view_end();   // after it
void view_put(int row, int col, uint8_t ch, uint8_t attr);
void view_erase(int row, int col);            // erase to the end of the line from col
void view_clear();                            // the whole screen erased
void view_scroll(int top, int bottom, int n); // rows top-bottom move up n (n < 0: down)
// n cells inserted at col of row (n < 0: deleted), the row's cells moving
// right (left); the cells left are blank in the given attribute.
void view_shift(int row, int col, int n, uint8_t blank_attr);
void view_forget();
bool view_known(int row);
uint8_t view_ch(int row, int col);
uint8_t view_attr(int row, int col);

} // namespace term
