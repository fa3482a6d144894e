// The printed pages as a PDF, written page by page as they come: 10
// characters an inch on a grid of 6 lines an inch inside the page frame (a
// quarter inch in from the top and left edges of A4 or Letter paper, where
// a page printer's printable area begins; lines closer together only when
// the form has more lines than the frame holds), in DejaVu Sans Mono,
// embedded. Bold cells use its bold face, italic its oblique face;
// underlined cells get a line below; super- and subscripts are smaller and
// raised or lowered; double-width and condensed cells are stretched or
// narrowed to their pitch. Cells beyond the right edge of the paper are not
// drawn. What is kept between pages is bounded (a page without marks costs
// its page object and its cross-reference entry); the object offsets wait
// in a temporary file (in memory when none can be made).
#pragma once

#include "convert/page_image.h"

#include <string>

namespace print {

// The page frame's distance from the top and the left edge of the paper.
constexpr double frame_inset = 18; // points

// Starts a PDF on sink. paper is platform::paper_a4 or paper_letter; title
// (may be empty) goes into the document information; form_lines as for
// parse_pages. 1 done, 0 when it could not be started.
int pdf_begin(ByteSink sink, int paper, const char* title, int form_lines);

// Adds one page. 1 done, 0 when the font could not be found or the output
// not written (the PDF is then unusable; pdf_end still frees it).
int pdf_page(const Page& page);

// Finishes the PDF (fonts, page tree, cross-references) and frees what
// pdf_begin took. 1 when every byte was written, 0 otherwise or after a
// failed page.
int pdf_end();

// Appends page_image as a PDF to out. 1 done, 0 when it could not be made.
int render_pdf(int paper, const char* title, std::string& out);

} // namespace print
