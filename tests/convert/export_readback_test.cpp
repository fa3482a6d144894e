// Small documents written byte by byte, exported to every format and read
// back by other programs: pandoc for ODT, DOCX, HTML and CommonMark (the
// words, the paragraphs and the styles), poppler for the PDF. What each
// case expects is written from its bytes; a table says which styles each
// reader can see at all (pandoc reads ODT underlining as emphasis and no
// named character styles from it).
#include <gtest/gtest.h>

#include <algorithm>

#include "convert/export_batch.h"
#include "convert/export_formats.h"
#include "tests/convert/export_fixture.h"

namespace {

using namespace exporttest;

constexpr const char* names_mapped[4] = {"ITAL", "SUPR", "SUBS", "FOO"};
// SUPER is cut to four characters in the parameter file, as the dialogue would.
constexpr const char* names_other[4] = {"ital", "SUPER", "SUB", "COND"};

struct Case {
    const char* name;
    const char* const* user_names;
    std::string doc;
    std::vector<std::string> paras; // flattened, every style shown
    std::string text;               // the plain text export
    std::string pdf;                // the words poppler reads from the PDF
    int pdf_pages;
    std::vector<std::string> html_paras = {}; // when HTML shows more (header, footer)
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"attributes",
         names_mapped,
         "Plain " + at(0x88, "bold") + " " + at(0x81, "under") + " " + at(0x89, "both") + " " +
             at(0xA0, "ital") + " " + at(0xC0, "sup") + " " + at(0x82, "sub") + " " +
             at(0x84, "foo") + ".\r\n",
         {"Plain {b}bold {u}under {b,u}both {i}ital {sup}sup {sub}sub {FOO}foo{}."},
         "Plain bold under both ital sup sub foo.\n",
         "Plain bold under both ital sup sub foo.",
         1},
        {"attributes_other_names",
         names_other,
         at(0x88, "two words") + " " + at(0xA0, "it") + " " + at(0xC0, "up") + " " +
             at(0x82, "down") + " " + at(0x84, "narrow") + " end\r\n",
         {"{b}two words {i}it {sup}up {sub}down {COND}narrow {}end"},
         "two words it up down narrow end\n",
         "two words it up down narrow end",
         1},
        // The second ruler line carries the stash of the ruler before it in
        // its attribute bytes, as the editor leaves it.
        {"ruler_lines",
         names_mapped,
         "\x0bL----P----T----T---------R\r\nIndented text.\r\n"
         "\x8a\x0b\xfe-\xcb-\x94-\x9e--L-----T--------------R\r\nSecond ruler.\r\n",
         {"Indented text.", "Second ruler."},
         "Indented text.\nSecond ruler.\n",
         "Indented text. Second ruler.",
         1},
        {"centred_line",
         names_mapped,
         "\x0b"
         "C" +
             at(0x88, "Centred") + " Title\r\nBody.\r\n",
         {"{b}Centred {}Title", "Body."},
         "Centred Title\nBody.\n",
         "Centred Title Body.",
         1},
        {"page_break",
         names_mapped,
         "Before the break.\r\n\x0b"
         "AP\r\nAfter the break.\r\n",
         {"Before the break.", "After the break."},
         "Before the break.\n\fAfter the break.\n",
         "Before the break. After the break.",
         2},
        // The engine prints the header from the second page on, the page
        // number and the footer at the foot of every page.
        {"header_and_page_numbers",
         names_mapped,
         "\x0bH1:Quarterly Report\r\n\x0b"
         "F1:Confidential\r\n\x0bSN:7\r\nBody text.\r\n",
         {"Body text."},
         "Body text.\n",
         "Body text. -7- Confidential",
         1,
         {"Quarterly Report", "Body text.", "Confidential"}},
        {"hard_spaces_and_tabs",
         names_mapped,
         "Hard\x1dspace and\ttab.\r\n",
         {"Hard\xc2\xa0space and tab."},
         "Hard\xc2\xa0space and\ttab.\n",
         "Hard space and tab.",
         1},
        {"cp437_glyphs",
         names_mapped,
         "\x80\x82t\x80\x82 \x03 \x80\x9b \x80\xe1 \x80\xb0\x80\xc9\r\n",
         {"\xc3\xa9t\xc3\xa9 \xe2\x99\xa5 \xc2\xa2 \xc3\x9f \xe2\x96\x91\xe2\x95\x94"},
         "\xc3\xa9t\xc3\xa9 \xe2\x99\xa5 \xc2\xa2 \xc3\x9f \xe2\x96\x91\xe2\x95\x94\n",
         "\xc3\xa9t\xc3\xa9 \xe2\x99\xa5 \xc2\xa2 \xc3\x9f \xe2\x96\x91\xe2\x95\x94",
         1},
        {"empty_document", names_mapped, "\x1a", {}, "", "", 1},
        // A gap byte, a format marker inside a line, an attribute byte with
        // no character, and text after the end mark.
        {"damaged",
         names_mapped,
         std::string("Good\0 text\x0b here.\r\nTail\x88\x1aGARBAGE\r\n", 34),
         {"Good text here.", "Tail"},
         "Good text here.\nTail\n",
         // The print shows the stray marker as the editor's format glyph.
         "Good text\xc6\x92 here. Tail",
         1},
        {"soft_line_ends",
         names_mapped,
         "A wrapped \nparagraph goes \non.\r\nNext.\r\n",
         {"A wrapped paragraph goes on.", "Next."},
         "A wrapped paragraph goes on.\nNext.\n",
         "A wrapped paragraph goes on. Next.",
         1},
        {"markup_characters",
         names_mapped,
         "*not bold* _x_ <tag> & [link](x) `code` \\ end\r\n1. not a list\r\n"
         "# not a heading\r\n- not a bullet\r\n",
         {"*not bold* _x_ <tag> & [link](x) `code` \\ end", "1. not a list", "# not a heading",
          "- not a bullet"},
         "*not bold* _x_ <tag> & [link](x) `code` \\ end\n1. not a list\n# not a heading\n"
         "- not a bullet\n",
         // The print starts a line after its blanks; a leading "-" is text.
         "*not bold* _x_ <tag> & [link](x) `code` \\ end 1. not a list # not a heading - not a "
         "bullet",
         1},
    };
    return table;
}

struct Reader {
    convert::Format format;
    const char* pandoc_reader;
    const char* file;
};

constexpr Reader readers[] = {
    {convert::fmt_odt, "odt", "out.odt"},
    {convert::fmt_docx, "docx+styles", "out.docx"},
    {convert::fmt_html, "html", "out.html"},
    {convert::fmt_markdown, "commonmark", "out.md"},
};

// A style as the reader of the format shows it: "" when it cannot show it.
std::string seen_as(convert::Format f, const std::string& style) {
    const bool named = style == "FOO" || style == "COND";
    if (f == convert::fmt_odt) {
        if (style == "u") return "i";
        if (named) return "";
    }
    if (f == convert::fmt_docx && style == "COND") return ""; // a scale, not a style
    return style;
}

// The expected paragraph with every brace group mapped by seen_as, groups
// that no longer change the styles left out, as the filter would write it.
std::string expected_for(convert::Format f, const std::string& para) {
    std::string out;
    std::string shown;
    for (std::size_t i = 0; i < para.size();) {
        if (para[i] != '{') {
            out += para[i++];
            continue;
        }
        const std::size_t end = para.find('}', i);
        std::vector<std::string> styles;
        for (std::size_t s = i + 1; s < end;) {
            std::size_t comma = para.find(',', s);
            if (comma == std::string::npos || comma > end) comma = end;
            const std::string mapped = seen_as(f, para.substr(s, comma - s));
            if (!mapped.empty()) styles.push_back(mapped);
            s = comma + 1;
        }
        std::sort(styles.begin(), styles.end());
        styles.erase(std::unique(styles.begin(), styles.end()), styles.end());
        std::string key;
        for (const std::string& s : styles)
            key += (key.empty() ? "" : ",") + s;
        if (key != shown) out += "{" + key + "}";
        shown = key;
        i = end + 1;
    }
    return out;
}

std::string lines(const std::vector<std::string>& paras, convert::Format f) {
    std::string out;
    for (const std::string& p : paras)
        out += expected_for(f, p) + "\n";
    return out;
}

std::string exported(const Case& c, convert::Format f) {
    const core::Params params = params_named(c.user_names);
    convert::PageSetup page;
    std::string out, why, note;
    EXPECT_EQ(convert::export_bytes(c.doc, f, params, page, c.name, ".", out, why, note), 1)
        << c.name << ": " << why;
    return out;
}

TEST(ExportReadBack, PandocReadsTheWordsStylesAndParagraphs) {
    Folder dir("export-readback");
    for (const Case& c : cases())
        for (const Reader& r : readers) {
            const std::string file = dir.file(r.file);
            test::write_file(file, exported(c, r.format));
            int status = -1;
            const std::string got = pandoc_flat(file, r.pandoc_reader, &status);
            EXPECT_EQ(status, 0) << c.name << " as " << r.file;
            const bool html_more = r.format == convert::fmt_html && !c.html_paras.empty();
            EXPECT_EQ(got, lines(html_more ? c.html_paras : c.paras, r.format))
                << c.name << " as " << r.file;
        }
}

TEST(ExportReadBack, PlainTextIsOneLineAParagraph) {
    for (const Case& c : cases())
        EXPECT_EQ(exported(c, convert::fmt_text), c.text) << c.name;
}

TEST(ExportReadBack, PopplerReadsThePrintedWordsAndPages) {
    Folder dir("export-pdf");
    for (const Case& c : cases()) {
        const std::string file = dir.file("out.pdf");
        test::write_file(file, exported(c, convert::fmt_pdf));
        EXPECT_EQ(pdf_words(file), c.pdf) << c.name;
        EXPECT_EQ(pdf_page_count(file), c.pdf_pages) << c.name;
    }
}

// The header stands on the pages after the first; a bold word is struck
// twice, which the page converter draws in the bold face.
TEST(ExportReadBack, PdfHeaderOnLaterPagesAndBoldFace) {
    Folder dir("export-pdf2");
    Case c = cases()[5];
    c.doc = "\x0bH1:Quarterly Report\r\n\x0bSN:1\r\nPage one " + at(0x88, "strong") +
            ".\r\n\x0b"
            "AP\r\nPage two.\r\n";
    const std::string file = dir.file("out.pdf");
    test::write_file(file, exported(c, convert::fmt_pdf));
    EXPECT_EQ(pdf_words(file), "Page one strong. -1- Quarterly Report Page two. -2-");
    EXPECT_EQ(pdf_page_count(file), 2);
    const std::string fonts = test::run_output({"pdffonts", file});
    EXPECT_NE(fonts.find("Bold"), std::string::npos) << fonts;
}

} // namespace
