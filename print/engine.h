// The page engine: format statements, the printing of one line with
// justification, user codes and overprinting, and the pieces that end a page
// (page numbers, footer, form fill, pause, header). Every output byte leaves
// through emit, which knows the destination and the page range.
#pragma once

#include <cstdint>

namespace print {

// The statements of a format line, in the order their names are matched.
enum Stmt : uint8_t {
    st_sl,
    st_sc,
    st_vm,
    st_sn,
    st_en,
    st_ec,
    st_sj,
    st_ej,
    st_fs,
    st_ps,
    st_gs,
    st_pa,
    st_ap,
    st_comment,
    st_ls,
    st_f1,
    st_h1,
    st_ruler,
    st_pc,
    st_cd,
    st_c,
    st_invalid
};

// The statement that text names. text is the format line after its 0Bh with
// soft line ends left out, ended by CR or 1Ah.
Stmt match_statement(const uint8_t* text);

// The numeric argument of a statement (text as for match_statement): an
// optional ":" or "," after the first two characters, then up to 5 digits.
// 1 without a separator or with a character other than a digit before the
// line end, 0 for an empty argument or when the document ends after a digit.
int32_t numeric_arg(const uint8_t* text);

// A key when one waits, else 0, without waiting or updating the screen.
uint16_t poll_key();

// The start values of the engine for a new copy.
void reset_copy();

// Lays out the line at line_pos, prints it or carries out its statement,
// and moves line_pos to the line after it.
void print_line();

// Ends the page: the rest of its lines, number, footer, form fill, pause and,
// unless last, the next page's top. At the end of a pass (last 1) a page
// that nothing was printed on is not output at all (printer codes met on it
// still go out), and a message kept for the pass (the first invalid
// statement, a chain that came back to one of its documents) stays on the
// screen until a key.
void page_break(uint16_t last);

// Releases one output byte to the display, the print-image bytes or the
// printer, inside the page range only.
void emit(uint8_t ch);

// One byte for the print-image bytes or the printer, whatever the range.
void send_byte(uint8_t ch);

// The display's output position: column 0 of row bottom_row - 3.
void home_output();

} // namespace print
