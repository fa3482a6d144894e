// ANSI mode's painter of one row: it sends only the cells the terminal does
// not show already (the shadow records what it shows), unless the row is
// forced, and once a key waits it records the rest of the row in the shadow
// only, so that typing is never held up by a slow terminal.
#pragma once

#include <cstdint>

namespace term {

class RowPainter {
  public:
    // Paints row; force sends every cell. A key already waiting makes the
    // painter quiet from the start.
    RowPainter(uint16_t row, bool force);
    // Whether shift is worth calling: neither quiet nor forced.
    bool wants_shift() const;
    // Lets the terminal move what it shows of the row sideways to where
    // chars and attrs (columns 0 to n - 1) want it (ansi_shift_row).
    void shift(const uint8_t* chars, const uint8_t* attrs, uint16_t n);
    // A look for a key before the next cell; from a key on, quiet.
    void poll();
    // Column col shows glyph in attr; a sticky cell (one with an attribute)
    // is sent even where the terminal shows it.
    void cell(uint16_t col, uint8_t glyph, uint8_t attr, bool sticky);
    // The row goes on at column 0 of another row, forced.
    void continue_on(uint16_t row);
    // Columns col to width - 1 show blanks in class 0.
    void blank_tail(uint16_t col, uint16_t width);
    uint16_t row() const { return row_; }
    // A key cut the paint short: the terminal's row is unfinished.
    bool quiet() const { return quiet_; }

  private:
    void put(uint16_t col, uint8_t attr, uint8_t glyph);
    uint16_t row_;
    bool force_;
    bool quiet_;
};

} // namespace term
