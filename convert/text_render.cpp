/*
 * Turns parsed pages into plain text. render_text walks the shared page_image and gives each page
 * to text_page, which drops the empty lines at its foot and passes the others to append_line. Text
 * is added to out, which is never cleared.
 */
#include "convert/text_render.h"

#include "convert/page_image.h"
#include "term/cp437.h"

namespace print {

namespace {

bool blank(const PageCell& c) {
    // A cell holding 0 counts as blank and comes out as a space, which keeps later characters in
    // their columns.
    return c.ch == 0 || c.ch == ' ';
}

void append_line(const PageLine& line, std::string& out) {
    std::size_t end = line.cells.size();
    while (end > 0 && blank(line.cells[end - 1]))
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        const PageCell& c = line.cells[i];
        if (blank(c)) {
            out += ' ';
            continue;
        }
        char utf8[4];
        out.append(utf8, std::size_t(term::cp437_utf8(c.ch, utf8)));
    }
    out += '\n';
}

bool empty_line(const PageLine& line) {
    for (const PageCell& c : line.cells)
        if (!blank(c)) return false;
    return true;
}

} // namespace

void text_page(const Page& page, bool first, std::string& out) {
    if (!first) out += '\f';
    std::size_t used = page.lines.size();
    while (used > 0 && empty_line(page.lines[used - 1]))
        --used;
    for (std::size_t i = 0; i < used; ++i)
        append_line(page.lines[i], out);
}

void render_text(std::string& out) {
    bool first = true;
    for (const Page& page : page_image.pages) {
        text_page(page, first, out);
        first = false;
    }
}

} // namespace print
