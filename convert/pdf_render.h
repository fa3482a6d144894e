// The printed pages as a PDF drawn with cairo: one PDF page per printed
// page, 10 characters an inch on a grid of 6 lines an inch from the top
// left corner of A4 or Letter paper (lines closer together only when the
// form has more lines than the paper holds), in DejaVu Sans Mono. Bold
// cells use its bold face, italic its oblique face; underlined cells get a
// line below; super- and subscripts are smaller and raised or lowered;
// double-width and condensed cells are stretched or narrowed to their
// pitch. Cells beyond the right edge of the paper are not drawn.
#pragma once

#include <string>

namespace print {

// Appends page_image as a PDF to out. paper is platform::paper_a4 or
// paper_letter; title (may be empty) goes into the document information.
// 1 done, 0 when cairo failed (out then holds no usable PDF).
int render_pdf(int paper, const char* title, std::string& out);

} // namespace print
