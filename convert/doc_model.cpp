// The document reader: one forward walk over the bytes, line by line. A
// line that begins with 0Bh (after an optional attribute byte, where a
// ruler line keeps its stash) is a format statement; every other line adds
// to the paragraph that its CR ends.
#include "convert/doc_model.h"

#include <cstring>

#include "print/engine.h"
#include "term/cp437.h"

namespace convert {

namespace {

constexpr uint8_t ch_tab = 0x09;
constexpr uint8_t ch_lf = 0x0A;
constexpr uint8_t ch_format = 0x0B;
constexpr uint8_t ch_cr = 0x0D;
constexpr uint8_t ch_end = 0x1A;
constexpr uint8_t ch_hard_space = 0x1D;
constexpr std::size_t max_tabs = 20;
constexpr std::size_t max_page_text = 127; // header and footer texts
constexpr int max_spacing = 3;

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

bool same_name(const std::string& name, const char* want) {
    if (name.size() != std::strlen(want)) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upper(uint8_t(name[i])) != uint8_t(want[i])) return false;
    return true;
}

// The UTF-8 of one character byte of the document.
void append_char(std::string& out, uint8_t c) {
    if (c == ch_tab) {
        out += '\t';
        return;
    }
    if (c == ch_hard_space) {
        out += "\xC2\xA0";
        return;
    }
    char u[4];
    const int n = term::cp437_utf8(c, u);
    out.append(u, std::size_t(n));
}

void add_char(std::vector<Run>& runs, uint8_t attr, uint8_t c) {
    attr &= attr_shown;
    if (runs.empty() || runs.back().attr != attr) runs.push_back(Run{attr, {}});
    append_char(runs.back().text, c);
}

// One statement line: its characters after the 0Bh with soft line ends
// and attribute bytes left out (attrs keeps each character's bits), ended
// by CR.
struct Statement {
    std::vector<uint8_t> text;
    std::vector<uint8_t> attrs;
};

struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    Document& doc;
    Ruler ruler;
    bool justify = false;
    int spacing = 1;
    bool break_due = false;
    bool numbers_seen = false;
};

uint8_t byte(const Reader& r, std::size_t i) {
    return uint8_t(r.bytes[i]);
}

// Reads the format line from r.at (on its 0Bh) up to and past its CR.
Statement read_statement(Reader& r) {
    Statement s;
    ++r.at;
    while (r.at < r.bytes.size()) {
        uint8_t attr = 0;
        uint8_t c = byte(r, r.at);
        if (c >= 0x80) {
            if (r.at + 1 >= r.bytes.size()) {
                ++r.doc.damaged_bytes;
                ++r.at;
                break;
            }
            attr = uint8_t(c & 0x7F);
            c = byte(r, ++r.at);
        }
        ++r.at;
        if (c == ch_lf) continue;
        if (c == ch_cr) break;
        s.text.push_back(c);
        s.attrs.push_back(attr);
    }
    if (r.at < r.bytes.size() && byte(r, r.at) == ch_lf) ++r.at;
    s.text.push_back(ch_cr);
    s.attrs.push_back(0);
    return s;
}

bool is_ruler(const Statement& s) {
    const uint8_t c = upper(s.text[0]);
    if (c == '-' || c == 'T') return true;
    return c == 'L' && upper(s.text[1]) != 'S';
}

void read_ruler(Reader& r, const Statement& s) {
    r.ruler.para = no_para_column;
    r.ruler.tabs.clear();
    int column = 0;
    for (std::size_t i = 0; s.text[i] != ch_cr; ++i) {
        ++column;
        switch (upper(s.text[i])) {
        case 'L': r.ruler.left = column; break;
        case 'P': r.ruler.para = column < no_para_column ? column : no_para_column; break;
        case 'R': r.ruler.right = column; break;
        case 'T':
            if (r.ruler.tabs.size() < max_tabs) r.ruler.tabs.push_back(column);
            break;
        default: break;
        }
    }
}

// The text of "H1" and "F1": after the two letters, an optional ":" or
// "," and up to five digits, to the line end, at most 127 characters.
std::string page_text(const Statement& s) {
    std::size_t i = 0;
    while (i < 2 && s.text[i] != ch_cr)
        ++i;
    if (s.text[i] == ':' || s.text[i] == ',') ++i;
    for (int d = 0; d < 5 && s.text[i] >= '0' && s.text[i] <= '9'; ++d)
        ++i;
    std::string out;
    for (std::size_t n = 0; s.text[i] != ch_cr && n < max_page_text; ++i, ++n)
        append_char(out, s.text[i]);
    return out;
}

Paragraph new_para(Reader& r) {
    Paragraph p;
    p.ruler = r.ruler;
    p.justified = r.justify;
    p.spacing = r.spacing;
    p.page_break_before = r.break_due;
    r.break_due = false;
    return p;
}

// A "C" line: the text after the C, centred unless it holds a tab or is
// wider than the margins.
void centred_line(Reader& r, const Statement& s) {
    Paragraph p = new_para(r);
    std::size_t n = 0;
    bool tab = false;
    for (std::size_t i = 1; s.text[i] != ch_cr; ++i) {
        add_char(p.runs, s.attrs[i], s.text[i]);
        tab = tab || s.text[i] == ch_tab;
        ++n;
    }
    p.centred = !tab && int(n) < r.ruler.right - r.ruler.left + 1;
    r.doc.paras.push_back(std::move(p));
}

void statement(Reader& r) {
    const Statement s = read_statement(r);
    if (is_ruler(s)) {
        read_ruler(r, s);
        return;
    }
    const print::Stmt kind = print::match_statement(s.text.data());
    switch (kind) {
    case print::st_ap: r.break_due = true; break;
    case print::st_sj: r.justify = true; break;
    case print::st_ej: r.justify = false; break;
    case print::st_ls: {
        // Overprinting (0) and spacing wider than triple make no sense in a
        // re-flowed document.
        const int32_t n = print::numeric_arg(s.text.data());
        r.spacing = n < 1 ? 1 : n > max_spacing ? max_spacing : int(n);
        break;
    }
    case print::st_h1: r.doc.header = page_text(s); break;
    case print::st_f1: r.doc.footer = page_text(s); break;
    case print::st_sn:
    case print::st_sc:
        if (!r.numbers_seen) r.doc.first_page_number = int(print::numeric_arg(s.text.data()));
        r.numbers_seen = true;
        r.doc.page_numbers = true;
        break;
    case print::st_c: centred_line(r, s); break;
    default: break; // paging, printer codes, comments: nothing to export
    }
}

// A text line from r.at through its CR (a paragraph ends) or its soft LF.
void text_line(Reader& r, Paragraph& p, bool& open) {
    open = true;
    while (r.at < r.bytes.size()) {
        uint8_t c = byte(r, r.at++);
        uint8_t attr = 0;
        if (c >= 0x80) {
            if (r.at >= r.bytes.size()) {
                ++r.doc.damaged_bytes;
                return;
            }
            attr = uint8_t(c & 0x7F);
            c = byte(r, r.at++);
        }
        if (c == ch_lf) return;
        if (c == ch_cr) {
            if (r.at < r.bytes.size() && byte(r, r.at) == ch_lf) ++r.at;
            r.doc.paras.push_back(std::move(p));
            open = false;
            return;
        }
        if (c == ch_format) {
            ++r.doc.damaged_bytes; // a format marker inside a line marks nothing
            continue;
        }
        add_char(p.runs, attr, c);
    }
}

bool format_line_at(const Reader& r) {
    const std::size_t n = r.bytes.size();
    if (r.at < n && byte(r, r.at) == ch_format) return true;
    return r.at + 1 < n && byte(r, r.at) >= 0x80 && byte(r, r.at + 1) == ch_format;
}

} // namespace

UserStyle user_style_of(const std::string& name) {
    if (same_name(name, "ITAL") || same_name(name, "ITA") || same_name(name, "IT"))
        return style_italic;
    // Names hold four characters, so SUPER is stored as SUPE.
    if (same_name(name, "SUPR") || same_name(name, "SUPE") || same_name(name, "SUP"))
        return style_super;
    if (same_name(name, "SUBS") || same_name(name, "SUB")) return style_sub;
    if (same_name(name, "COND")) return style_condensed;
    return style_named;
}

std::string not_a_document(const std::string& bytes) {
    struct Magic {
        const char* head;
        std::size_t n;
        const char* what;
    };
    static constexpr Magic magics[] = {
        {"%PDF-", 5, "a PDF file"},
        {"PK\x03\x04", 4, "a zip archive (ODT, DOCX, ...)"},
        {"\x7f"
         "ELF",
         4, "a program"},
        {"\x89PNG", 4, "a PNG image"},
        {"GIF8", 4, "a GIF image"},
        {"\xff\xd8\xff", 3, "a JPEG image"},
        {"%!PS", 4, "a PostScript file"},
        {"\xd0\xcf\x11\xe0", 4, "an OLE document (DOC, XLS)"},
        {"{\\rtf", 5, "an RTF document"},
    };
    for (const Magic& m : magics)
        if (bytes.size() >= m.n && bytes.compare(0, m.n, m.head, m.n) == 0)
            return std::string("it is ") + m.what + ", not a document";
    return "";
}

std::string user_style_name(const Document& doc, int k) {
    std::string out;
    for (char c : doc.user_names[std::size_t(k)])
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    if (out.empty()) out = "User" + std::to_string(k + 1);
    return out;
}

void read_document(const std::string& bytes, const core::Params& params, Document& doc) {
    doc = Document{};
    Ruler first;
    first.left = params.left_margin & 0xFF;
    first.para = params.para_begin & 0xFF;
    if (first.para > no_para_column) first.para = no_para_column;
    first.right = params.right_margin & 0xFF;
    for (std::size_t i = 0; i < max_tabs && params.tabs[i] != 0xFF; ++i)
        if (params.tabs[i] != 0) first.tabs.push_back(params.tabs[i]);
    doc.first_ruler = first;
    for (int k = 0; k < 4; ++k) {
        std::string name(params.user[k].name, strnlen(params.user[k].name, 4));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        doc.user_names[std::size_t(k)] = name;
        doc.user_style[k] = user_style_of(name);
    }
    // The document ends at its first 1Ah; 00h bytes are gaps and vanish.
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        if (uint8_t(c) == ch_end) break;
        if (c != 0) text += c;
    }
    Reader r{text, 0, doc, first};
    Paragraph p = new_para(r);
    bool open = false;
    while (r.at < text.size()) {
        if (byte(r, r.at) == ch_lf) {
            ++r.at; // a doubled line end, or the leading one
            continue;
        }
        if (!open && format_line_at(r)) {
            if (byte(r, r.at) != ch_format) ++r.at; // the ruler stash's attribute byte
            statement(r);
            continue;
        }
        if (!open) p = new_para(r);
        text_line(r, p, open);
    }
    if (open && !p.runs.empty()) doc.paras.push_back(std::move(p));
}

} // namespace convert
