// A read document written in the formats people open today: ODT and DOCX
// (zip archives of XML, made with libzip), one self-contained HTML file,
// CommonMark and plain UTF-8 text. PDF goes through the print engine
// instead (print/batch.h) and is not made here.
#pragma once

#include <string>

#include "convert/doc_model.h"

namespace convert {

enum Format : int {
    fmt_none = -1,
    fmt_odt,
    fmt_docx,
    fmt_html,
    fmt_markdown,
    fmt_text,
    fmt_pdf,
};
constexpr int format_count = 6;

// The format a --to name asks for (odt, docx, html, htm, md, markdown,
// txt, text, pdf, in any case); fmt_none for any other.
Format format_named(const std::string& name);
// The format of a file name's extension; fmt_none when it names none.
Format format_of_path(const std::string& path);
// The extension an output of the format gets, with its dot.
const char* format_extension(Format f);
// The format's short name, as --to takes it.
const char* format_name(Format f);

// What a page of the exports measures: paper_a4 or paper_letter.
struct PageSetup {
    int paper = 0;
};

// Paragraphs as lines ended by LF; a forced page break as a form feed
// before its paragraph.
void to_text(const Document& doc, std::string& out);
// One HTML5 file with its style sheet inside; title may be any bytes.
void to_html(const Document& doc, const std::string& title, std::string& out);
// CommonMark: ** for bold, * for italic, <u>, <sup>, <sub> and <span> for
// the rest; the text escaped so that no character becomes mark-up.
void to_markdown(const Document& doc, std::string& out);
// The OpenDocument text and the Office Open XML archives in out. 0 with
// why filled when the archive could not be made.
int to_odt(const Document& doc, const std::string& title, const PageSetup& page, std::string& out,
           std::string& why);
int to_docx(const Document& doc, const std::string& title, const PageSetup& page, std::string& out,
            std::string& why);

} // namespace convert
