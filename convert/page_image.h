// The print stream as the printed pages: what a printer would have put on
// paper from the raw bytes the print engine writes (text, CR, LF, FF,
// backspace, printer escape codes). Pages hold lines of cells, one cell per
// printing column; a character struck again on its own cell is bold, an
// underscore struck with it underlines it. Escape codes of the common dot
// matrix language and of PCL 5 set the cells' flags; other escape sequences
// are skipped whole (their length is known), never drawn.
// Pages are handed on one at a time as they end (parse_pages), so memory
// stays that of one page whatever the length of the stream; a page keeps
// at most max_columns cells a line and max_page_cells cells in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "print/disk.h"

namespace print {

// Flags of a cell, from the strikes and the printer state when struck.
constexpr uint16_t cell_bold = 0x01;      // struck twice, or printed in bold
constexpr uint16_t cell_underline = 0x02; // an underscore struck with it, or underlining on
constexpr uint16_t cell_italic = 0x04;
constexpr uint16_t cell_super = 0x08;
constexpr uint16_t cell_sub = 0x10;
constexpr uint16_t cell_double = 0x20; // double width

// Character pitches in hundredths of characters per inch.
constexpr uint16_t pitch_pica = 1000;      // 10 per inch, the page grid
constexpr uint16_t pitch_elite = 1200;     // 12 per inch
constexpr uint16_t pitch_condensed = 1714; // 17.14 per inch (pica condensed)

// One printing column. ch 0 means nothing was struck there (a blank the
// head passed over); a struck space is ' '. over is a second, different
// character struck on the same cell (0 = none), drawn on top of ch.
struct PageCell {
    uint8_t ch = 0;
    uint8_t over = 0;
    uint16_t flags = 0;
    uint16_t pitch = pitch_pica; // the pitch of the first strike
};

struct PageLine {
    std::vector<PageCell> cells;
};

struct Page {
    std::vector<PageLine> lines; // lines the paper moved over; trailing ones may be empty
};

// Strikes beyond these are dropped (the head still moves).
constexpr std::size_t max_columns = 32768;
constexpr std::size_t max_page_cells = std::size_t(1) << 20;

// Where the print stream comes from: read puts up to cap bytes into buf and
// returns how many, 0 at the end of the stream, less than 0 when it failed.
struct ByteSource {
    long (*read)(void* ctx, uint8_t* buf, std::size_t cap);
    void* ctx;
};

// Where converted bytes go: write takes n bytes and returns 1, or 0 when
// they could not be written.
struct ByteSink {
    int (*write)(void* ctx, const char* data, std::size_t n);
    void* ctx;
};

// A stream held in memory, for a ByteSource with read_memory.
struct MemoryInput {
    const uint8_t* at;
    std::size_t left;
};
long read_memory(void* ctx, uint8_t* buf, std::size_t cap);

// Receives each page as it ends, in order; 1 to go on, 0 to stop.
using PageFn = int (*)(const Page& page, void* ctx);

// Parses the stream of src page by page. A page ends at a form feed or when
// form_lines lines (1 or more; other values take the default) have been fed;
// a form feed right after such an automatic page end does not feed a blank
// page, and a page that nothing reached after the last form feed is not
// handed on. Empty input gives one blank page. 1 done, 0 when page_fn
// stopped it, -1 when src failed. Truncated escape sequences end with the
// input.
int parse_pages(ByteSource src, int form_lines, PageFn page_fn, void* ctx);

// The form lines parse_pages uses for form_lines.
int form_lines_of(int form_lines);

struct PageImage {
    std::vector<Page> pages; // at least one page after parse_stream
    int form_lines = default_form_lines;
};

// The converter's parsed pages: written by convert/page_image.cpp only
// (parse_stream, clear_page_image); the page writers read it.
extern PageImage page_image;

// Parses n bytes of a print stream into page_image, all pages at once (for
// the tests; the converter goes page by page).
void parse_stream(const uint8_t* data, std::size_t n, int form_lines);

// Frees the pages.
void clear_page_image();

} // namespace print
