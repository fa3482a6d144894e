// The printed pages as UTF-8 text: each line of a page as its characters
// (overprints resolved to the character struck, code page 437 mapped to
// Unicode, blanks as spaces, trailing blanks dropped) ended by LF, the
// blank lines after a page's last text dropped, and one form feed between
// pages. Nothing else of the stream, no control byte but LF and FF.
#pragma once

#include <string>

#include "convert/page_image.h"

namespace print {

// Appends one page as text to out; a page after the first begins with its
// form feed.
void text_page(const Page& page, bool first, std::string& out);

// Appends page_image as text to out.
void render_text(std::string& out);

} // namespace print
