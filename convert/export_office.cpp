// ODT and DOCX: the XML parts written as text through xml_escape, the zip
// archive made in memory by libzip. Columns become tenths of an inch (the
// print grid is 10 characters an inch), in a fixed-pitch face of that size.
#include <zip.h>

#include <cmath>
#include <map>

#include "convert/export_formats.h"
#include "convert/export_xml.h"
#include "platform/paper.h"

namespace convert {

namespace {

// 1440 twips to the inch over 10 columns. It matches the 12-point Liberation Mono set in the
// styles, whose characters are 0.6 of the size wide: 7.2 points, or 144 twips.
constexpr int twips_per_column = 144; // a tenth of an inch
// The smallest side margin a page gets, whatever the ruler says.
constexpr double min_margin_in = 0.25;

// One file of the archive. make_zip gives libzip a pointer into data rather than a copy, so parts
// must stay unchanged until the archive is closed.
struct Part {
    const char* name;
    std::string data;
    bool stored = false; // ODT's mimetype is kept uncompressed
};

// Page width and height in inches.
double paper_width(const PageSetup& page) {
    // Any value other than paper_letter is measured as A4, here and in paper_height, so the two
    // agree.
    return page.paper == platform::paper_letter ? 8.5 : 210.0 / 25.4;
}
double paper_height(const PageSetup& page) {
    return page.paper == platform::paper_letter ? 11.0 : 297.0 / 25.4;
}

// Left and right page margins from the parameters' ruler, in inches.
double left_margin_in(const Document& doc) {
    // Columns count from 0 at the paper's left edge: column 10 starts 1.0 inch in, and column 0 is
    // moved to the minimum.
    const double m = doc.first_ruler.left / 10.0;
    return m < min_margin_in ? min_margin_in : m;
}
double right_margin_in(const Document& doc, const PageSetup& page) {
    // A ruler whose right margin is not beyond its left one has no usable width, so column 79 is
    // taken, the end of an 80-column line.
    const int right = doc.first_ruler.right > doc.first_ruler.left ? doc.first_ruler.right : 79;
    // The right column itself still holds text, hence the + 1. Column 75 on letter paper leaves
    // 8.5 - 7.6 = 0.9 inch; with the left margin at column 10 the text is 6.6 inches wide, which
    // is 66 columns.
    const double m = paper_width(page) - (right + 1) / 10.0;
    return m < min_margin_in ? min_margin_in : m;
}

// A length as ODF attributes take it, with four decimals: 0.5 gives "0.5000in". Negative values
// are allowed, and margins and indents use them.
std::string inches(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4fin", v);
    return buf;
}

// xml_escape appends to a string; this form returns the escaped text, for use inside a longer
// expression.
std::string escaped(const std::string& s) {
    std::string out;
    xml_escape(out, s);
    return out;
}

// The zip archive of the parts, in their order, into out. 0 with why on failure.
int make_zip(const std::vector<Part>& parts, std::string& out, std::string& why) {
    zip_error_t error;
    zip_error_init(&error);
    // A memory source that starts empty; libzip writes the archive into it, so no temporary file
    // is needed.
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!mem) {
        why = std::string("cannot start the archive: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return 0;
    }
    zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &error);
    if (!za) {
        // The text is copied into why before zip_error_fini, which releases what the error holds.
        // The failed open did not take over mem, so it is freed here.
        why = std::string("cannot start the archive: ") + zip_error_strerror(&error);
        zip_source_free(mem);
        zip_error_fini(&error);
        return 0;
    }
    // The open archive now owns mem, and zip_close would release it. This second reference keeps
    // the buffer alive for reading back, and it is why every path below frees mem once.
    zip_source_keep(mem);
    for (const Part& p : parts) {
        // The final 0 tells libzip not to free the data, which belongs to parts. The bytes are
        // read only in zip_close.
        zip_source_t* src = zip_source_buffer(za, p.data.data(), p.data.size(), 0);
        // A successful add hands src over to the archive. After a failed one it is still ours,
        // hence the zip_source_free in the error branch.
        const zip_int64_t at = src ? zip_file_add(za, p.name, src, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            why = std::string("cannot add ") + p.name + ": " + zip_strerror(za);
            if (src) zip_source_free(src);
            // Drops the unfinished archive together with its reference to mem; the next line then
            // drops ours.
            zip_discard(za);
            zip_source_free(mem);
            zip_error_fini(&error);
            return 0;
        }
        // Set for each entry, as the choice differs between parts. The last argument, 0, asks for
        // the default compression level.
        zip_set_file_compression(za, zip_uint64_t(at), p.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The compression and writing happen here. When it fails, za is still open and has to be
    // discarded.
    if (zip_close(za) < 0) {
        why = std::string("cannot write the archive: ") + zip_strerror(za);
        zip_discard(za);
        zip_source_free(mem);
        zip_error_fini(&error);
        return 0;
    }
    int ok = 0;
    zip_stat_t st;
    // The size is used only when libzip marks it as valid; a failure at any of these steps leaves
    // ok at 0 and leads to the message below.
    if (zip_source_stat(mem, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(mem) == 0) {
        out.resize(std::size_t(st.size));
        // A short read counts as a failure, since a cut archive loses the directory at its end.
        ok = zip_source_read(mem, out.data(), st.size) == zip_int64_t(st.size);
        zip_source_close(mem);
    }
    if (!ok) why = "cannot read the archive back from memory";
    zip_source_free(mem);
    zip_error_fini(&error);
    return ok;
}

// --- ODT ----------------------------------------------------------------

constexpr const char* odf_namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " office:version=\"1.2\"";

// The properties of one attribute mix, one for each combination in use. odt_content_xml passes
// bits that went through mapped_bits, and a user attribute that has only a name adds nothing here.
std::string odt_text_props(const Document& doc, uint8_t attr) {
    std::string p = "<style:text-properties";
    if (attr & attr_bold) p += " fo:font-weight=\"bold\"";
    if (attr & attr_underline)
        p += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
             " style:text-underline-color=\"font-color\"";
    for (int k = 0; k < 4; ++k) {
        if (!(attr & user_bits[k])) continue;
        switch (doc.user_style[k]) {
        case style_italic: p += " fo:font-style=\"italic\""; break;
        case style_super: p += " style:text-position=\"super 58%\""; break;
        case style_sub: p += " style:text-position=\"sub 58%\""; break;
        case style_condensed: p += " fo:letter-spacing=\"-0.02in\" style:text-scale=\"80%\""; break;
        case style_named: break;
        }
    }
    return p + "/>";
}

// The mapped bits of a run (everything but the attributes that only a
// named character style carries).
uint8_t mapped_bits(const Document& doc, uint8_t attr) {
    // With user attribute 0 (20h) as style_named, bold with that attribute, 28h, becomes 08h. What
    // is left selects the automatic style, and the removed bits get spans of their own in
    // odt_content_xml.
    for (int k = 0; k < 4; ++k)
        if (doc.user_style[k] == style_named) attr &= uint8_t(~user_bits[k]);
    return attr;
}

// The returned text is also the key by which odt_content_xml finds equal paragraphs, so everything
// that affects the layout has to be written into it.
std::string odt_para_props(const Document& doc, const Paragraph& p, bool page_break) {
    const Ruler& base = doc.first_ruler;
    std::string s = "<style:paragraph-properties";
    // The page margins already cover the first ruler, so only the difference is written: left
    // column 15 against 10 gives 0.5 inch. A paragraph that reaches further left than the page
    // margin gets a negative value.
    s += " fo:margin-left=\"" + inches((p.ruler.left - base.left) / 10.0) + "\"";
    // A right margin of 0 means that the ruler gives none, and the paragraph then runs to the page
    // margin.
    if (p.ruler.right > 0)
        s += " fo:margin-right=\"" + inches((base.right - p.ruler.right) / 10.0) + "\"";
    // The first line is measured from the paragraph's own left margin. A paragraph column left of
    // it gives a negative indent, which hangs the first line out.
    if (p.ruler.para != no_para_column)
        s += " fo:text-indent=\"" + inches((p.ruler.para - p.ruler.left) / 10.0) + "\"";
    // Centring wins when a paragraph is both centred and justified.
    if (p.centred)
        s += " fo:text-align=\"center\"";
    else if (p.justified)
        s += " fo:text-align=\"justify\"";
    if (page_break) s += " fo:break-before=\"page\"";
    if (p.spacing > 1) s += " fo:line-height=\"" + std::to_string(p.spacing * 100) + "%\"";
    s += "><style:tab-stops>";
    // Stops are measured from the paragraph's left margin here, unlike in docx_para: column 25
    // with the margin at 15 is 1.0 inch. Stops at or before the margin are left out.
    for (int t : p.ruler.tabs)
        if (t > p.ruler.left)
            s += "<style:tab-stop style:position=\"" + inches((t - p.ruler.left) / 10.0) + "\"/>";
    return s + "</style:tab-stops></style:paragraph-properties>";
}

// Text for a text:p or text:span: tabs as text:tab, runs of spaces (and a
// space at the start) as text:s, so that nothing collapses.
void odt_chars(const std::string& text, bool& after_space, std::string& out) {
    // The flag after_space lives with the caller, because a row of spaces may cross from one run
    // into the next. The caller sets it to true at the start of each paragraph, where a plain
    // space would be dropped.
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\t') {
            out += "<text:tab/>";
            after_space = false;
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            std::size_t n = 0;
            while (i + n < text.size() && text[i + n] == ' ')
                ++n;
            // The first space of a row can be a plain character, the others need text:s. So "a
            // b" gives one space and a count of 2, while three spaces after another space or at a
            // paragraph's start give a count of 3.
            std::size_t plain = after_space ? 0 : 1;
            if (plain) out += ' ';
            if (n > plain) out += "<text:s text:c=\"" + std::to_string(n - plain) + "\"/>";
            after_space = true;
            i += n;
            continue;
        }
        // Takes everything up to the next space or tab in one piece. Both are ASCII and do not
        // occur inside a multi-byte UTF-8 character, so no character is split.
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        xml_escape(out, std::string_view(text).substr(i, end - i));
        after_space = false;
        i = end;
    }
}

// Writes the part that holds what pages share: the font, the named styles, the page layout, the
// header and the footer. Content refers to these by name, so "Standard" and the names from
// user_style_name must stay the same in odt_content_xml.
void odt_styles_xml(const Document& doc, const PageSetup& page, std::string& out) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
    out += odf_namespaces;
    out += "><office:font-face-decls><style:font-face style:name=\"Liberation Mono\""
           " svg:font-family=\"&apos;Liberation Mono&apos;\" style:font-family-generic=\"modern\""
           " style:font-pitch=\"fixed\"/></office:font-face-decls><office:styles>"
           "<style:default-style style:family=\"paragraph\"><style:paragraph-properties"
           " style:tab-stop-distance=\"0.8in\"/><style:text-properties"
           " style:font-name=\"Liberation Mono\" fo:font-size=\"12pt\"/></style:default-style>"
           "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
           "<style:style style:name=\"Header\" style:family=\"paragraph\""
           " style:parent-style-name=\"Standard\" style:class=\"extra\"/>"
           "<style:style style:name=\"Footer\" style:family=\"paragraph\""
           " style:parent-style-name=\"Standard\" style:class=\"extra\"/>";
    // These styles carry no properties: the text looks unchanged, but its attribute remains as a
    // style that can be given a look later. The reduced name is the key, and the user's own
    // wording is shown as the display name.
    for (int k = 0; k < 4; ++k)
        if (doc.user_style[k] == style_named)
            out += "<style:style style:name=\"" + escaped(user_style_name(doc, k)) +
                   "\" style:display-name=\"" + escaped(doc.user_names[std::size_t(k)]) +
                   "\" style:family=\"text\"/>";
    out += "</office:styles><office:automatic-styles><style:page-layout style:name=\"pm1\">"
           "<style:page-layout-properties fo:page-width=\"" +
           inches(paper_width(page)) + "\" fo:page-height=\"" + inches(paper_height(page)) +
           "\" fo:margin-top=\"0.5in\" fo:margin-bottom=\"0.5in\" fo:margin-left=\"" +
           inches(left_margin_in(doc)) + "\" fo:margin-right=\"" +
           inches(right_margin_in(doc, page)) +
           "\"/></style:page-layout><style:style style:name=\"Pfoot\" style:family=\"paragraph\""
           " style:parent-style-name=\"Footer\"><style:paragraph-properties"
           " fo:text-align=\"center\"/></style:style></office:automatic-styles>"
           "<office:master-styles><style:master-page style:name=\"Standard\""
           " style:page-layout-name=\"pm1\">";
    if (!doc.header.empty()) {
        out += "<style:header><text:p text:style-name=\"Header\">";
        // Every text:p begins a new line of its own, so the flag starts as true for the header and
        // again for the footer.
        bool after_space = true;
        odt_chars(doc.header, after_space, out);
        out += "</text:p></style:header>";
    }
    // Page numbers alone are enough for a footer. When there is text as well, the number's line
    // comes first.
    if (!doc.footer.empty() || doc.page_numbers) {
        out += "<style:footer>";
        if (doc.page_numbers)
            out += "<text:p text:style-name=\"Pfoot\">-<text:page-number"
                   " text:select-page=\"current\">" +
                   std::to_string(doc.first_page_number) + "</text:page-number>-</text:p>";
        if (!doc.footer.empty()) {
            out += "<text:p text:style-name=\"Footer\">";
            bool after_space = true;
            odt_chars(doc.footer, after_space, out);
            out += "</text:p>";
        }
        out += "</style:footer>";
    }
    out += "</style:master-page></office:master-styles></office:document-styles>\n";
}

// Styles have to stand before the text in the file but are known only once the text has been
// walked. Both are therefore collected in strings and joined at the end.
void odt_content_xml(const Document& doc, std::string& out) {
    std::map<std::string, std::string> para_styles; // properties -> name
    std::string auto_styles;
    std::string body;
    // Indexed by the mapped bits, which lie within attr_shown and so are at most 6Fh.
    bool text_style_made[128] = {};
    for (std::size_t i = 0; i < doc.paras.size(); ++i) {
        const Paragraph& p = doc.paras[i];
        // A break before the very first paragraph would produce an empty page, so it is ignored.
        std::string props = odt_para_props(doc, p, p.page_break_before && i > 0);
        // Page numbers that start elsewhere than 1 are set by the first
        // paragraph, which names the page style to begin with.
        std::string master;
        if (i == 0 && doc.page_numbers && doc.first_page_number != 1) {
            // Inserted straight after the element's name, so odt_para_props has to go on beginning
            // with exactly this text. The extra property also makes the key unlike that of any
            // later paragraph, so the page style named next belongs to the first paragraph alone.
            props.insert(std::string_view("<style:paragraph-properties").size(),
                         " style:page-number=\"" + std::to_string(doc.first_page_number) + "\"");
            master = " style:master-page-name=\"Standard\"";
        }
        // The name offered is the count so far plus one: the third different set becomes P3. When
        // the properties are already known, emplace adds nothing and it->second is the earlier
        // name.
        auto [it, fresh] = para_styles.emplace(props, "P" + std::to_string(para_styles.size() + 1));
        if (fresh)
            auto_styles += "<style:style style:name=\"" + it->second +
                           "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\"" +
                           master + ">" + props + "</style:style>";
        body += "<text:p text:style-name=\"" + it->second + "\">";
        bool after_space = true;
        for (const Run& r : p.runs) {
            const uint8_t mapped = mapped_bits(doc, r.attr);
            // Counts the spans opened for this run, so that the same number is closed after its
            // text.
            int open = 0;
            // Each named attribute gets its own span around the text, so several can hold at once,
            // and the mapped style goes innermost.
            for (int k = 0; k < 4; ++k)
                if ((r.attr & user_bits[k]) && doc.user_style[k] == style_named) {
                    body +=
                        "<text:span text:style-name=\"" + escaped(user_style_name(doc, k)) + "\">";
                    ++open;
                }
            if (mapped) {
                // The bits give the style its name: bold with underline is 08h + 01h, so T9. It is
                // written the first time the mix appears and only referred to afterwards.
                if (!text_style_made[mapped]) {
                    text_style_made[mapped] = true;
                    auto_styles += "<style:style style:name=\"T" + std::to_string(mapped) +
                                   "\" style:family=\"text\">" + odt_text_props(doc, mapped) +
                                   "</style:style>";
                }
                body += "<text:span text:style-name=\"T" + std::to_string(mapped) + "\">";
                ++open;
            }
            odt_chars(r.text, after_space, body);
            for (; open > 0; --open)
                body += "</text:span>";
        }
        body += "</text:p>";
    }
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
    out += odf_namespaces;
    out += "><office:automatic-styles>" + auto_styles +
           "</office:automatic-styles><office:body><office:text>" + body +
           "</office:text></office:body></office:document-content>\n";
}

// --- DOCX ---------------------------------------------------------------

constexpr const char* w_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Stands for the r: prefix in the document part and is also the beginning of the relationship
// types, to which "/styles", "/header" and "/footer" are added.
constexpr const char* r_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

int twips(double in) {
    // Rounded, not cut off: the width of A4 is 11905.5 twips and comes out as 11906. Letter is
    // 12240 exactly.
    return int(std::lround(in * 1440));
}

// The schema fixes the order of these elements: style, bold, italic, width, underline, vertical
// position. That is why the loop only notes the width and the position, which are written after
// it.
std::string docx_run_props(const Document& doc, uint8_t attr) {
    std::string p;
    for (int k = 0; k < 4; ++k)
        if ((attr & user_bits[k]) && doc.user_style[k] == style_named) {
            // One character style per run: the first named attribute's.
            p += "<w:rStyle w:val=\"" + escaped(user_style_name(doc, k)) + "\"/>";
            break;
        }
    if (attr & attr_bold) p += "<w:b/>";
    bool cond = false;
    // Only one position can be written for a run, so when several attributes ask for one, the last
    // of them decides.
    const char* vert = nullptr;
    for (int k = 0; k < 4; ++k) {
        if (!(attr & user_bits[k])) continue;
        if (doc.user_style[k] == style_italic) p += "<w:i/>";
        if (doc.user_style[k] == style_condensed) cond = true;
        if (doc.user_style[k] == style_super) vert = "superscript";
        if (doc.user_style[k] == style_sub) vert = "subscript";
    }
    if (cond) p += "<w:w w:val=\"80\"/>";
    if (attr & attr_underline) p += "<w:u w:val=\"single\"/>";
    if (vert) p += std::string("<w:vertAlign w:val=\"") + vert + "\"/>";
    // A run with nothing to set gets no w:rPr element at all.
    return p.empty() ? p : "<w:rPr>" + p + "</w:rPr>";
}

// The run's text as w:t pieces with w:tab between them.
void docx_text(const std::string& text, std::string& out) {
    std::size_t i = 0;
    // The limit includes the size itself, so a text that ends in a tab makes one more round, finds
    // nothing and leaves by the break. "a", tab, "b" gives a piece, a w:tab and another piece.
    while (i <= text.size()) {
        const std::size_t tab = text.find('\t', i);
        const std::size_t end = tab == std::string::npos ? text.size() : tab;
        if (end > i) {
            // This attribute keeps spaces at the ends of a piece and rows of spaces, so DOCX needs
            // no counterpart to the after_space flag of ODT.
            out += "<w:t xml:space=\"preserve\">";
            xml_escape(out, std::string_view(text).substr(i, end - i));
            out += "</w:t>";
        }
        if (tab == std::string::npos) break;
        out += "<w:tab/>";
        i = tab + 1;
    }
}

// The children of w:pPr are written in the order the schema asks for: page break, tabs, spacing,
// indents, alignment. A new property has to go in at its own place.
void docx_para(const Document& doc, const Paragraph& p, bool page_break, std::string& out) {
    const Ruler& base = doc.first_ruler;
    out += "<w:p><w:pPr>";
    if (page_break) out += "<w:pageBreakBefore/>";
    std::string tabs;
    // Positions count from the page margin here and not from the paragraph's: column 25 with a
    // base of 10 is 15 * 144 = 2160. Stops at or before the paragraph's left margin are still left
    // out.
    for (int t : p.ruler.tabs)
        if (t > p.ruler.left)
            tabs += "<w:tab w:val=\"left\" w:pos=\"" +
                    std::to_string((t - base.left) * twips_per_column) + "\"/>";
    if (!tabs.empty()) out += "<w:tabs>" + tabs + "</w:tabs>";
    // With the rule "auto", 240 stands for one line, so double spacing is 480.
    if (p.spacing > 1)
        out +=
            "<w:spacing w:line=\"" + std::to_string(p.spacing * 240) + "\" w:lineRule=\"auto\"/>";
    out +=
        "<w:ind w:left=\"" + std::to_string((p.ruler.left - base.left) * twips_per_column) + "\"";
    if (p.ruler.right > 0)
        out +=
            " w:right=\"" + std::to_string((base.right - p.ruler.right) * twips_per_column) + "\"";
    // A first line to the left of the margin is written as w:hanging with a positive number:
    // paragraph column 10 with the margin at 15 gives 720.
    if (p.ruler.para != no_para_column) {
        const int d = (p.ruler.para - p.ruler.left) * twips_per_column;
        out += d >= 0 ? " w:firstLine=\"" + std::to_string(d) + "\""
                      : " w:hanging=\"" + std::to_string(-d) + "\"";
    }
    out += "/>";
    if (p.centred)
        out += "<w:jc w:val=\"center\"/>";
    else if (p.justified)
        out += "<w:jc w:val=\"both\"/>";
    out += "</w:pPr>";
    for (const Run& r : p.runs) {
        out += "<w:r>" + docx_run_props(doc, r.attr);
        docx_text(r.text, out);
        out += "</w:r>";
    }
    out += "</w:p>";
}

// A paragraph without a ruler, for the header and the footer text; it stays at the page margins.
std::string docx_text_para(const std::string& text, bool centre) {
    std::string out = "<w:p>";
    if (centre) out += "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
    out += "<w:r>";
    docx_text(text, out);
    return out + "</w:r></w:p>";
}

// Builds every part of the package. A part is known in up to four places: the content types, the
// relationships, the part itself and the reference in w:sectPr. They must agree, or a word
// processor may refuse the file.
void docx_parts(const Document& doc, const std::string& title, const PageSetup& page,
                std::vector<Part>& parts) {
    // These two flags decide in all those places whether a header and a footer exist. Test them
    // rather than the document's fields, so that no reference is left without its part.
    const bool header = !doc.header.empty();
    const bool footer = !doc.footer.empty() || doc.page_numbers;
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types"
        " xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\""
        " ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
        "vnd.openxmlformats-package.core-properties+xml\"/>";
    if (header)
        types += "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
    if (footer)
        types += "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
    types += "</Types>\n";
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back(
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships"
         " xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
         "</Relationships>\n"});
    parts.push_back({"docProps/core.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/"
                     "2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/"
                     "1.1/\"><dc:title>" +
                         escaped(title) + "</dc:title></cp:coreProperties>\n"});
    // The ids are fixed: rId1 for the styles, rId2 for the header, rId3 for the footer. The footer
    // keeps rId3 when there is no header, because w:sectPr names it so.
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                       std::string(r_ns) + "/styles\" Target=\"styles.xml\"/>";
    if (header)
        rels += "<Relationship Id=\"rId2\" Type=\"" + std::string(r_ns) +
                "/header\" Target=\"header1.xml\"/>";
    if (footer)
        rels += "<Relationship Id=\"rId3\" Type=\"" + std::string(r_ns) +
                "/footer\" Target=\"footer1.xml\"/>";
    parts.push_back({"word/_rels/document.xml.rels", rels + "</Relationships>\n"});

    // The size is given in half points, so 24 is 12 points, the same as in the ODT styles.
    std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<w:styles xmlns:w=\"" +
                         std::string(w_ns) +
                         "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts"
                         " w:ascii=\"Liberation Mono\" w:hAnsi=\"Liberation Mono\""
                         " w:cs=\"Liberation Mono\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
                         "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\""
                         " w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>";
    // The style id has to be the one docx_run_props writes, so both take it from user_style_name.
    // The visible name is the user's own, or the id when that is empty.
    for (int k = 0; k < 4; ++k)
        if (doc.user_style[k] == style_named)
            styles +=
                "<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"" +
                escaped(user_style_name(doc, k)) + "\"><w:name w:val=\"" +
                escaped(doc.user_names[std::size_t(k)].empty() ? user_style_name(doc, k)
                                                               : doc.user_names[std::size_t(k)]) +
                "\"/></w:style>";
    parts.push_back({"word/styles.xml", styles + "</w:styles>\n"});

    const std::string hf_head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    if (header)
        parts.push_back({"word/header1.xml", hf_head + "<w:hdr xmlns:w=\"" + w_ns + "\">" +
                                                 docx_text_para(doc.header, false) + "</w:hdr>\n"});
    if (footer) {
        std::string f = hf_head + "<w:ftr xmlns:w=\"" + w_ns + "\">";
        // The field shows the current page, and the number inside is what stands there until the
        // field is worked out. The line is centred between hyphens, as in the ODT footer.
        if (doc.page_numbers)
            f += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>-</w:t></w:r>"
                 "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>" +
                 std::to_string(doc.first_page_number) +
                 "</w:t></w:r></w:fldSimple><w:r><w:t>-</w:t></w:r></w:p>";
        if (!doc.footer.empty()) f += docx_text_para(doc.footer, false);
        parts.push_back({"word/footer1.xml", f + "</w:ftr>\n"});
    }

    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"" +
                       std::string(w_ns) + "\" xmlns:r=\"" + r_ns + "\"><w:body>";
    // As in ODT, a break before the first paragraph is dropped, since it would leave an empty
    // page.
    for (std::size_t i = 0; i < doc.paras.size(); ++i)
        docx_para(doc, doc.paras[i], doc.paras[i].page_break_before && i > 0, body);
    // As the last child of w:body, this section applies to the whole document. The references come
    // first in it, then the page size, the margins and the numbering.
    body += "<w:sectPr>";
    if (header) body += "<w:headerReference w:type=\"default\" r:id=\"rId2\"/>";
    if (footer) body += "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>";
    // The top and bottom margins are 720 twips, the half inch of the ODT layout; the header and
    // footer start 360 twips, a quarter inch, from the paper's edge.
    body += "<w:pgSz w:w=\"" + std::to_string(twips(paper_width(page))) + "\" w:h=\"" +
            std::to_string(twips(paper_height(page))) + "\"/><w:pgMar w:top=\"720\" w:right=\"" +
            std::to_string(twips(right_margin_in(doc, page))) + "\" w:bottom=\"720\" w:left=\"" +
            std::to_string(twips(left_margin_in(doc))) +
            "\" w:header=\"360\" w:footer=\"360\" w:gutter=\"0\"/>";
    // Written only when the numbering starts elsewhere, as it starts at 1 by itself.
    if (doc.page_numbers && doc.first_page_number != 1)
        body += "<w:pgNumType w:start=\"" + std::to_string(doc.first_page_number) + "\"/>";
    body += "</w:sectPr></w:body></w:document>\n";
    parts.push_back({"word/document.xml", body});
}

} // namespace

int to_odt(const Document& doc, const std::string& title, const PageSetup& page, std::string& out,
           std::string& why) {
    std::vector<Part> parts;
    // ODF wants this entry first and uncompressed, so that the file type can be read at a fixed
    // place near the start of the archive. Other parts have to be added after it.
    parts.push_back({"mimetype", "application/vnd.oasis.opendocument.text", true});
    // The manifest lists the parts by hand, so a part added below needs an entry here as well.
    parts.push_back({"META-INF/manifest.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest"
                     " xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
                     " manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\""
                     " manifest:version=\"1.2\""
                     " manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                     "<manifest:file-entry manifest:full-path=\"content.xml\""
                     " manifest:media-type=\"text/xml\"/><manifest:file-entry"
                     " manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                     "<manifest:file-entry manifest:full-path=\"meta.xml\""
                     " manifest:media-type=\"text/xml\"/></manifest:manifest>\n"});
    Part content{"content.xml", {}};
    odt_content_xml(doc, content.data);
    parts.push_back(std::move(content));
    Part styles{"styles.xml", {}};
    odt_styles_xml(doc, page, styles.data);
    parts.push_back(std::move(styles));
    parts.push_back({"meta.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<office:document-meta") +
                                     odf_namespaces + "><office:meta><dc:title>" + escaped(title) +
                                     "</dc:title></office:meta></office:document-meta>\n"});
    // parts lives until this call returns, which covers the time in which libzip reads from its
    // strings.
    return make_zip(parts, out, why);
}

int to_docx(const Document& doc, const std::string& title, const PageSetup& page, std::string& out,
            std::string& why) {
    std::vector<Part> parts;
    // Unlike for ODT, no part needs to be stored uncompressed, so all of them are deflated.
    docx_parts(doc, title, page, parts);
    return make_zip(parts, out, why);
}

} // namespace convert
