// Rulers: the margins and tab stops lines are laid out with. A ruler is 24
// bytes: left margin, paragraph-beginning column (126 = none), right margin
// and up to 20 tab columns in the order given, always ended by FFh.
// The editor keeps one per tracked window row and carries it along as the
// window moves; printing keeps print_ruler. A ruler line keeps the ruler in
// effect before it in the attribute bytes of its own cells (the stash).
#pragma once

#include <cstdint>

#include "editor/cursor.h"
#include "text/store.h"

namespace editor {

struct Ruler {
    uint8_t left;
    uint8_t para; // ruler_no_para when lines after a hard return start at left
    uint8_t right;
    uint8_t tabs[21]; // ascending tab columns, ended by ruler_tab_end
};
static_assert(sizeof(Ruler) == 24, "a ruler is 24 bytes");

constexpr uint8_t ruler_no_para = 126;
constexpr uint8_t ruler_tab_end = 0xFF;
constexpr uint16_t ruler_max_tabs = 20;

// The rulers in effect: top_ruler, pen_ruler and cur_ruler at the start of
// top_line, pen_line and line_pos; print_ruler, the ruler of printing (real
// columns, never shifted); changed, raised by read_ruler and rpmts and
// cleared by set_all and res_all. Written by editor/ (reset_rulers, the
// ruler reads, the window carrying them along; the window's page moves and
// the painter lend top_ruler the editing line's ruler for a layout and put
// it back) and by print/engine.cpp, which reads ruler lines into
// print_ruler.
struct Rulers {
    Ruler top_ruler = {0, ruler_no_para, 79, {ruler_tab_end}};
    Ruler pen_ruler = top_ruler;
    Ruler cur_ruler = top_ruler;
    Ruler print_ruler = top_ruler;
    uint8_t changed = 0;
};
extern Rulers rulers;

// 1 when the line that starts at p is a ruler line: 0Bh, then "-", "T" or
// "t", or "L"/"l" not followed by "S"/"s", read with a cursor of its own.
uint16_t is_ruler_line(text::Pos p);

// Fills the three editor rulers and print_ruler from core::params. A text
// narrower than the screen but lying right of column 79 is shifted onto the
// screen in the editor rulers (left margin 1); print_ruler keeps real columns.
// Margins entered the wrong way round (right left of left) are kept as they
// are and never shifted; the layout still puts a character on each line.
void reset_rulers();

// When the line at ruler_pos is a ruler line: writes the stash of r into it
// ("-" cells are added before the hard end of a short line), then reads its
// pattern into r. A 21st "T" and foreign characters become "?" in the text.
// It walks with a cursor of its own; `kept` (the caller's cursor) keeps
// designating its cell through save_pos and is read again afterwards.
void read_ruler(Ruler& r, text::Cursor& kept = work);

// When the line at ruler_pos is a ruler line: r becomes the ruler kept in its
// stash. A line without a complete stash leaves r as it is. `kept` as in
// read_ruler.
void rpmts(Ruler& r, text::Cursor& kept = work);

// Before the window moves down one line: read_ruler for the tracked rows that
// hold text (top_line, pen_line, line_pos); redraws the ruler rows when the
// editing line's ruler changed. `kept` as in read_ruler.
void set_all(text::Cursor& kept = work);
// After the window has moved up one line: rpmts for the same rows.
void res_all(text::Cursor& kept = work);

} // namespace editor
