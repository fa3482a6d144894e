// Plain text, HTML and CommonMark from the document model. Every run is
// written with its attributes opened before and closed after it, so no
// mark-up spans two runs and nesting is always sound.
#include <cstring>

#include "convert/export_formats.h"
#include "convert/export_xml.h"

namespace convert {

namespace {

// Pairs one accepted spelling with its format. Several spellings may share a format.
struct FormatName {
    const char* name;
    Format format;
};

// format_named compares a lowercased name with these exactly, so a spelling with a capital letter
// here would never match.
constexpr FormatName format_names[] = {
    {"odt", fmt_odt},  {"docx", fmt_docx},   {"html", fmt_html},
    {"htm", fmt_html}, {"md", fmt_markdown}, {"markdown", fmt_markdown},
    {"txt", fmt_text}, {"text", fmt_text},   {"pdf", fmt_pdf},
};

// Only A to Z change, whatever the locale, so the bytes of UTF-8 letters pass through untouched.
std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A break asked for by the very first paragraph is ignored, or the output would open with an empty
// page.
bool page_break_first(const Document& doc, std::size_t i) {
    return doc.paras[i].page_break_before && i > 0;
}

// --- HTML ---------------------------------------------------------------

struct Tag {
    const char* open;
    const char* close;
};

// The condensed and named styles have no element of their own and get empty strings here; html_run
// writes those as a span before it would ask.
Tag user_tag(UserStyle s) {
    switch (s) {
    case style_italic: return {"<i>", "</i>"};
    case style_super: return {"<sup>", "</sup>"};
    case style_sub: return {"<sub>", "</sub>"};
    case style_condensed:
    case style_named: break;
    }
    return {"", ""};
}

void html_run(const Document& doc, const Run& run, std::string& out) {
    // Closing tags gather here, each put in front of the earlier ones, so they come out in reverse
    // order: bold and underline open as <b><u> and close as </u></b>.
    std::string close;
    if (run.attr & attr_bold) {
        out += "<b>";
        close.insert(0, "</b>");
    }
    if (run.attr & attr_underline) {
        out += "<u>";
        close.insert(0, "</u>");
    }
    for (int k = 0; k < 4; ++k) {
        if (!(run.attr & user_bits[k])) continue;
        // The class name has to be the one to_html uses for its style rule, so both take it from
        // user_style_name.
        if (doc.user_style[k] == style_named || doc.user_style[k] == style_condensed) {
            out += "<span class=\"" + user_style_name(doc, k) + "\">";
            close.insert(0, "</span>");
        } else {
            const Tag t = user_tag(doc.user_style[k]);
            out += t.open;
            close.insert(0, t.close);
        }
    }
    xml_escape(out, run.text);
    out += close;
}

// The paragraph's indents against the page's margins, in columns (ch).
void html_para_style(const Document& doc, const Paragraph& p, bool page_break, std::string& out) {
    const Ruler& base = doc.first_ruler;
    std::string style;
    // A margin outside the page's own stays at the edge of the text column.
    if (p.ruler.left > base.left)
        style += "margin-left:" + std::to_string(p.ruler.left - base.left) + "ch;";
    // A right margin of 0 or less counts as not set and adds nothing; otherwise a right margin of
    // 60 on a page of 65 gives 5ch.
    if (p.ruler.right < base.right && p.ruler.right > 0)
        style += "margin-right:" + std::to_string(base.right - p.ruler.right) + "ch;";
    // The indent counts from the paragraph's own left margin and may be negative: left 5 with a
    // first line at 1 gives -4ch, a hanging indent.
    if (p.ruler.para != no_para_column && p.ruler.para != p.ruler.left)
        style += "text-indent:" + std::to_string(p.ruler.para - p.ruler.left) + "ch;";
    if (p.centred) style += "text-align:center;";
    // Centring wins when both flags are set, as only one text-align can hold.
    if (p.justified && !p.centred) style += "text-align:justify;";
    if (page_break) style += "break-before:page;";
    // The factor 12 and the literal 0% together make 120 percent a line: spacing 2 gives 24, then
    // 240%.
    if (p.spacing > 1) style += "line-height:" + std::to_string(p.spacing * 12) + "0%;";
    if (!style.empty()) out += " style=\"" + style + "\"";
}

// --- Markdown -----------------------------------------------------------

bool ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Backslash before every ASCII punctuation character that can make
// mark-up anywhere, and before one that makes a block only at the
// paragraph's start (#, -, +, =, a list number's . or )); a space or tab at
// the start as a character reference, so that no indented code block begins.
void md_escape(std::string& out, const std::string& text, bool at_start) {
    static constexpr const char* anywhere = "\\`*_[]<>&";
    static constexpr const char* leading = "#-+=";
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (at_start && (c == ' ' || c == '\t')) {
            out += c == ' ' ? "&#32;" : "&#9;";
            continue;
        }
        // The count equals the length of out only while out holds nothing but digits, so this
        // finds a number at the very start: in 12. the full stop meets a count of 2 and a length
        // of 2 and is escaped. With other text already in out the count stays 0.
        const bool list_mark = (c == '.' || c == ')') && digits > 0 && digits == out.size();
        if (c >= '0' && c <= '9' && digits == out.size()) ++digits;
        // The tests of c matter because strchr also finds the terminating zero, so a zero byte in
        // the text would otherwise count as punctuation.
        if ((c && std::strchr(anywhere, c)) || (at_start && c && std::strchr(leading, c)) ||
            list_mark)
            out += '\\';
        at_start = false;
        out += c;
    }
}

// Here out is the paragraph's line so far, not the whole document; both the star test below and
// the list number test in md_escape depend on that.
void md_run(const Document& doc, const Run& run, bool at_start, std::string& out) {
    std::string inner = run.text;
    // Spaces at the run's edges stay outside its marks (a delimiter next to
    // a space does not open or close emphasis).
    std::size_t lead = 0;
    while (lead < inner.size() && (inner[lead] == ' ' || inner[lead] == '\t'))
        ++lead;
    std::size_t trail = 0;
    // Stopping at size minus lead keeps a run of blanks from being counted twice: all of it goes
    // to before, and after is empty.
    while (trail < inner.size() - lead &&
           (inner[inner.size() - 1 - trail] == ' ' || inner[inner.size() - 1 - trail] == '\t'))
        ++trail;
    const std::string before = inner.substr(0, lead);
    const std::string after = inner.substr(inner.size() - trail);
    inner = inner.substr(lead, inner.size() - lead - trail);
    md_escape(out, before, at_start);
    // A run without visible text gets no marks, since an empty pair of stars would show as literal
    // characters.
    if (inner.empty()) {
        md_escape(out, after, at_start && before.empty());
        return;
    }
    // Stars are used only where they are sure to work as delimiters: a letter or digit at both
    // inner edges, and no star just before, which would merge with them. Bold a followed directly
    // by italic b gives **a**<em>b</em>. Other runs, such as those with an accented letter at an
    // edge, take HTML tags. The leading blanks must already be in out for this test.
    const bool stars = ascii_alnum(inner.front()) && ascii_alnum(inner.back()) &&
                       (out.empty() || out.back() != '*');
    std::string close;
    if (run.attr & attr_bold) {
        out += stars ? "**" : "<strong>";
        close.insert(0, stars ? "**" : "</strong>");
    }
    for (int k = 0; k < 4; ++k) {
        if (!(run.attr & user_bits[k])) continue;
        switch (doc.user_style[k]) {
        case style_italic:
            out += stars ? "*" : "<em>";
            close.insert(0, stars ? "*" : "</em>");
            break;
        case style_super:
            out += "<sup>";
            close.insert(0, "</sup>");
            break;
        case style_sub:
            out += "<sub>";
            close.insert(0, "</sub>");
            break;
        case style_condensed:
        case style_named:
            out += "<span class=\"" + user_style_name(doc, k) + "\">";
            close.insert(0, "</span>");
            break;
        }
    }
    // Markdown has no underline of its own, so the HTML element is used even beside stars.
    if (run.attr & attr_underline) {
        out += "<u>";
        close.insert(0, "</u>");
    }
    // After leading blanks the line begins with a character reference, so a # here can no longer
    // start a heading and needs no backslash.
    md_escape(out, inner, at_start && before.empty());
    out += close;
    md_escape(out, after, false);
}

} // namespace

// Case does not matter, and an unknown or empty name gives fmt_none. The name comes without its
// dot.
Format format_named(const std::string& name) {
    const std::string n = lower(name);
    for (const FormatName& f : format_names)
        if (n == f.name) return f.format;
    return fmt_none;
}

Format format_of_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: a.txt/notes has no extension, while
    // a/notes.MD is Markdown.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fmt_none;
    return format_named(path.substr(dot + 1));
}

// One extension for each format, though format_named takes several spellings; fmt_none gives an
// empty string, never null.
const char* format_extension(Format f) {
    switch (f) {
    case fmt_odt: return ".odt";
    case fmt_docx: return ".docx";
    case fmt_html: return ".html";
    case fmt_markdown: return ".md";
    case fmt_text: return ".txt";
    case fmt_pdf: return ".pdf";
    case fmt_none: break;
    }
    return "";
}

const char* format_name(Format f) {
    const char* e = format_extension(f);
    // Steps past the dot inside the string literal, so the result stays valid and is not to be
    // freed.
    return *e ? e + 1 : "none";
}

// Appends to out without clearing it. Each paragraph, the last and empty ones too, ends in a
// newline, and a form feed stands for a page break. Attributes, indents, header and footer are
// dropped.
void to_text(const Document& doc, std::string& out) {
    for (std::size_t i = 0; i < doc.paras.size(); ++i) {
        if (page_break_first(doc, i)) out += '\f';
        for (const Run& r : doc.paras[i].runs)
            out += r.text;
        out += '\n';
    }
}

void to_html(const Document& doc, const std::string& title, std::string& out) {
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    xml_escape(out, title);
    // The text column is as wide as the first ruler, both ends counted: margins 1 and 65 give
    // 65ch. A width of 10 or less falls back to 80. The pre-wrap rule keeps runs of spaces, and
    // min-height keeps empty paragraphs visible as blank lines.
    out += "</title>\n<style>\n"
           "body { font-family: \"Liberation Mono\", \"DejaVu Sans Mono\", monospace; "
           "max-width: " +
           std::to_string(doc.first_ruler.right - doc.first_ruler.left + 1 > 10
                              ? doc.first_ruler.right - doc.first_ruler.left + 1
                              : 80) +
           "ch; margin: 2em auto; padding: 0 1em; }\n"
           "p { white-space: pre-wrap; margin: 0; min-height: 1.2em; }\n"
           "header, footer { color: #555; margin: 1em 0; }\n"
           "</style>\n";
    // Only condensed styles get a rule; a named style keeps its class in the body without one.
    for (int k = 0; k < 4; ++k)
        if (doc.user_style[k] == style_condensed)
            out += "<style>." + user_style_name(doc, k) +
                   " { font-stretch: condensed; font-size: 85%; }</style>\n";
    out += "</head>\n<body>\n";
    if (!doc.header.empty()) {
        out += "<header>";
        xml_escape(out, doc.header);
        out += "</header>\n";
    }
    for (std::size_t i = 0; i < doc.paras.size(); ++i) {
        const Paragraph& p = doc.paras[i];
        // The tag stays open so that html_para_style can add its attribute.
        out += "<p";
        html_para_style(doc, p, page_break_first(doc, i), out);
        out += ">";
        for (const Run& r : p.runs)
            html_run(doc, r, out);
        out += "</p>\n";
    }
    if (!doc.footer.empty()) {
        out += "<footer>";
        xml_escape(out, doc.footer);
        out += "</footer>\n";
    }
    out += "</body>\n</html>\n";
}

// Indents, alignment, line spacing, header and footer are not written.
void to_markdown(const Document& doc, std::string& out) {
    bool first = true;
    for (std::size_t i = 0; i < doc.paras.size(); ++i) {
        const Paragraph& p = doc.paras[i];
        // Stays true for a paragraph with no runs as well as for one of spaces and tabs only.
        bool blank = true;
        for (const Run& r : p.runs)
            for (char c : r.text)
                blank = blank && (c == ' ' || c == '\t');
        // Comes before the blank test, so a break on an empty paragraph is not lost. Clearing
        // first makes the next paragraph write an empty line, which ends the HTML block; without
        // it that text would be read as part of the block.
        if (page_break_first(doc, i)) {
            out += first ? "" : "\n";
            out += "<div style=\"break-before:page\"></div>\n";
            first = false;
        }
        // Markdown has no empty paragraph: blank lines only separate.
        if (blank) continue;
        if (!first) out += "\n";
        first = false;
        // Built apart from out so that an empty line means the paragraph's start. Leading runs
        // without text leave it empty, and the next run still counts as the start.
        std::string line;
        for (const Run& r : p.runs)
            md_run(doc, r, line.empty(), line);
        out += line + "\n";
    }
}

} // namespace convert
