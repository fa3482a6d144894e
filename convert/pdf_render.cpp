#include "convert/pdf_render.h"

#include "convert/pdf_font.h"
#include "platform/paper.h"
#include "term/cp437.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <zlib.h>

namespace print {

namespace {

constexpr double points_per_inch = 72;
constexpr double grid_line = points_per_inch / 6;
constexpr double script_scale = 0.62;
constexpr double super_rise = 0.36; // of the font size
constexpr double sub_drop = 0.2;
constexpr std::size_t fanout = 256;      // kids of a node of the page tree
constexpr std::size_t out_chunk = 65536; // bytes gathered before the sink gets them

// Where a page's lines and glyphs go, in points from the top left corner.
struct Geometry {
    double width = 0, height = 0;
    double line = grid_line; // distance of two lines
    double size = 0;         // font size: ascent and descent fill a line
    double baseline = 0;     // from the top of a line
    double rule = 0;         // underline thickness
    double rule_drop = 0;    // underline below the baseline
};

struct Face {
    bool tried = false;
    bool ok = false;
    FontFace font;
    uint32_t num = 0;                     // its first object: font, CID font, descriptor, file, map
    std::map<uint16_t, uint32_t> unicode; // glyphs used, for the text map
};

// A node of the page tree being filled: its object number (0: none yet),
// its kids and the pages under them.
struct Node {
    uint32_t num = 0;
    std::vector<uint32_t> kids;
    uint64_t count = 0;
};

// The PDF being written: written by pdf_begin, pdf_page and pdf_end only.
struct Pdf {
    ByteSink sink{nullptr, nullptr};
    std::string out; // bytes not yet given to the sink
    uint64_t offset = 0;
    bool failed = false;
    std::FILE* offsets = nullptr; // 8 bytes an object number: where the object starts
    uint64_t offsets_at = 0;      // the temporary file's position
    std::vector<uint64_t> kept;   // the offsets when no temporary file could be made
    uint32_t objects = 0;         // object numbers handed out
    uint32_t root = 0;
    Geometry g;
    int form_lines = default_form_lines;
    std::string title;
    std::array<Face, 4> faces;
    std::vector<Node> levels; // the open node of each level, leaves first
    std::string content;      // the page being drawn
};
Pdf pdf;

void flush_out() {
    if (!pdf.out.empty() && !pdf.failed &&
        !pdf.sink.write(pdf.sink.ctx, pdf.out.data(), pdf.out.size()))
        pdf.failed = true;
    pdf.out.clear();
}

void put(const char* data, std::size_t n) {
    pdf.out.append(data, n);
    pdf.offset += n;
    if (pdf.out.size() >= out_chunk) flush_out();
}

void put(const std::string& s) {
    put(s.data(), s.size());
}

// A number with at most `decimals` decimals (1 to 6), trailing zeros left out.
std::string num_text(double v, int decimals = 3) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = v < 0;
    const long long n = std::llround((negative ? -v : v) * double(scale));
    if (n == 0) return "0";
    std::string s = negative ? "-" : "";
    s += std::to_string(n / scale);
    std::string frac = std::to_string(n % scale + scale).substr(1);
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (!frac.empty()) s += "." + frac;
    return s;
}

std::string ref(uint32_t num) {
    return std::to_string(num) + " 0 R";
}

uint32_t reserve() {
    return ++pdf.objects;
}

// Starts object num here: its offset goes into the temporary file (or,
// without one, into memory).
void begin_object(uint32_t num) {
    const uint64_t where = pdf.offset;
    if (!pdf.offsets) {
        if (pdf.kept.size() <= num) pdf.kept.resize(std::size_t(num) + 1, 0);
        pdf.kept[num] = where;
    } else {
        const uint64_t at = uint64_t(num) * 8;
        if (at != pdf.offsets_at && std::fseek(pdf.offsets, long(at), SEEK_SET) != 0)
            pdf.failed = true;
        if (std::fwrite(&where, sizeof where, 1, pdf.offsets) != 1) pdf.failed = true;
        pdf.offsets_at = at + 8;
    }
    put(std::to_string(num) + " 0 obj\n");
}

// Up to want offsets from object number first on into chunk; how many.
std::size_t read_offsets(uint32_t first, uint64_t* chunk, std::size_t want) {
    if (pdf.offsets) return std::fread(chunk, sizeof chunk[0], want, pdf.offsets);
    std::size_t n = 0;
    for (; n < want && first + n < pdf.kept.size(); ++n)
        chunk[n] = pdf.kept[first + n];
    return n;
}

void object(uint32_t num, const std::string& body) {
    begin_object(num);
    put(body);
    put("\nendobj\n", 8);
}

// A stream object, compressed when that makes it shorter.
void stream_object(uint32_t num, const std::string& data, const std::string& extra = "") {
    uLongf packed_size = compressBound(uLong(data.size()));
    std::string packed(packed_size, '\0');
    const bool pack =
        compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6) == Z_OK &&
        packed_size < data.size();
    packed.resize(pack ? packed_size : 0);
    const std::string& body = pack ? packed : data;
    begin_object(num);
    put("<</Length " + std::to_string(body.size()) + (pack ? "/Filter/FlateDecode" : "") + extra +
        ">>\nstream\n");
    put(body);
    put("\nendstream\nendobj\n");
}

// ---- The page tree ----------------------------------------------------------

void add_kid(std::size_t level, uint32_t kid, uint64_t count);

// Writes the open node of level; the root when nothing stands above it and
// no more nodes follow on its level.
void close_node(std::size_t level, bool more_follow) {
    Node node = pdf.levels[level];
    pdf.levels[level] = Node{};
    const bool has_parent = more_follow || level + 1 < pdf.levels.size();
    std::string body = "<</Type/Pages/Count " + std::to_string(node.count) + "/Kids[";
    for (std::size_t i = 0; i < node.kids.size(); ++i) {
        if (i) body += ' ';
        body += ref(node.kids[i]);
    }
    body += "]";
    uint32_t parent = 0;
    if (has_parent) {
        if (pdf.levels.size() <= level + 1) pdf.levels.emplace_back();
        if (!pdf.levels[level + 1].num) pdf.levels[level + 1].num = reserve();
        parent = pdf.levels[level + 1].num;
        body += "/Parent " + ref(parent);
    } else {
        const Geometry& g = pdf.g;
        body += "/MediaBox[0 0 " + num_text(g.width) + " " + num_text(g.height) + "]";
        body += "/Resources<</Font<<";
        for (std::size_t f = 0; f < pdf.faces.size(); ++f)
            if (pdf.faces[f].ok) body += "/F" + std::to_string(f) + " " + ref(pdf.faces[f].num);
        body += ">>>>";
        pdf.root = node.num;
    }
    object(node.num, body + ">>");
    if (has_parent) add_kid(level + 1, node.num, node.count);
}

void add_kid(std::size_t level, uint32_t kid, uint64_t count) {
    if (pdf.levels.size() <= level) pdf.levels.emplace_back();
    Node& node = pdf.levels[level];
    if (!node.num) node.num = reserve();
    node.kids.push_back(kid);
    node.count += count;
    if (node.kids.size() == fanout) close_node(level, true);
}

// ---- Drawing ----------------------------------------------------------------

double cell_width(const PageCell& c) {
    double w = points_per_inch * 100 / c.pitch;
    return (c.flags & cell_double) ? 2 * w : w;
}

bool drawn(uint8_t ch) {
    return ch != 0 && ch != ' ' && ch != 0xFF;
}

bool same_style(const PageCell& a, const PageCell& b) {
    constexpr uint16_t face = cell_bold | cell_italic | cell_super | cell_sub | cell_double;
    return (a.flags & face) == (b.flags & face) && a.pitch == b.pitch;
}

// The advance of every glyph in thousandths of an em, as the PDF states it.
int em_advance(const FontFace& f) {
    const int w = int(long(f.advance) * 1000 / f.units);
    return w > 0 ? w : 600;
}

// Cells that advance the same distance.
bool same_width(const PageCell& a, const PageCell& b) {
    return a.pitch == b.pitch && (a.flags & cell_double) == (b.flags & cell_double);
}

int face_of(const PageCell& c) {
    return ((c.flags & cell_bold) ? 1 : 0) + ((c.flags & cell_italic) ? 2 : 0);
}

// The face, loaded when first used; nullptr when it cannot be.
Face* use_face(int f) {
    Face& face = pdf.faces[std::size_t(f)];
    if (!face.tried) {
        face.tried = true;
        face.ok = load_face(f, face.font) == 1;
        if (face.ok) {
            face.num = reserve();
            for (int i = 0; i < 4; ++i)
                reserve();
        }
    }
    return face.ok ? &face : nullptr;
}

uint32_t code_point(uint8_t ch) {
    char u[4];
    const int n = term::cp437_utf8(ch, u);
    const auto b = [&](int i) { return uint32_t(uint8_t(u[i])); };
    if (n == 1) return b(0);
    if (n == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (n == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// Cells [from, to) of one style, their characters (or those struck over
// them) as one text run from the first cell's place.
bool draw_run(const std::vector<PageCell>& cells, const std::vector<double>& xs, std::size_t from,
              std::size_t to, double top, bool over) {
    const PageCell& c = cells[from];
    Face* face = use_face(face_of(c));
    if (!face) return false;
    const FontFace& f = face->font;
    const Geometry& g = pdf.g;
    const bool script = (c.flags & (cell_super | cell_sub)) != 0;
    const double sx = cell_width(c) * 1000 / em_advance(f);
    const double sy = g.size * (script ? script_scale : 1);
    double y = pdf.g.height - (top + g.baseline);
    if (c.flags & cell_super) y += g.size * super_rise;
    if (c.flags & cell_sub) y -= g.size * sub_drop;
    std::string& s = pdf.content;
    s += "BT/F" + std::to_string(face_of(c)) + " 1 Tf " + num_text(sx, 6) + " 0 0 " +
         num_text(sy, 6) + " " + num_text(xs[from]) + " " + num_text(y) + " Tm<";
    for (std::size_t i = from; i < to; ++i) {
        const uint8_t ch = over ? cells[i].over : cells[i].ch;
        const uint32_t cp = drawn(ch) ? code_point(ch) : ' ';
        const uint16_t gid = glyph_of(f, cp);
        if (gid) face->unicode.emplace(gid, cp);
        static constexpr char digits[] = "0123456789ABCDEF";
        const char hex[4] = {digits[gid >> 12], digits[(gid >> 8) & 15], digits[(gid >> 4) & 15],
                             digits[gid & 15]};
        s.append(hex, 4);
    }
    s += ">Tj ET\n";
    return true;
}

void draw_underlines(const std::vector<PageCell>& cells, const std::vector<double>& xs,
                     double top) {
    const Geometry& g = pdf.g;
    const double y = g.height - (top + g.baseline + g.rule_drop + g.rule);
    std::size_t i = 0;
    while (i < xs.size()) {
        if (cells[i].ch == 0 || !(cells[i].flags & cell_underline)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < xs.size() && cells[j].ch != 0 && (cells[j].flags & cell_underline))
            ++j;
        const double right = xs[j - 1] + cell_width(cells[j - 1]);
        pdf.content += num_text(xs[i]) + " " + num_text(y) + " " + num_text(right - xs[i]) + " " +
                       num_text(g.rule) + " re f\n";
        i = j;
    }
}

bool draw_line(const PageLine& line, double top) {
    const std::vector<PageCell>& cells = line.cells;
    std::vector<double> xs; // the left edge of each cell that starts on the paper
    double x = frame_inset;
    for (std::size_t i = 0; i < cells.size() && x < pdf.g.width; ++i) {
        xs.push_back(x);
        x += cell_width(cells[i]);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool over = pass == 1;
        std::size_t i = 0;
        while (i < xs.size()) {
            if (!drawn(over ? cells[i].over : cells[i].ch)) {
                ++i;
                continue;
            }
            // Blanks of the same width go into the run as spaces, so that a
            // line of words is one run; the run ends at its last drawn cell.
            std::size_t j = i + 1, end = i + 1;
            while (j < xs.size()) {
                const uint8_t ch = over ? cells[j].over : cells[j].ch;
                if (drawn(ch) && same_style(cells[j], cells[i]))
                    end = j + 1;
                else if (drawn(ch) || !same_width(cells[j], cells[i]))
                    break;
                ++j;
            }
            if (!draw_run(cells, xs, i, end, top, over)) return false;
            i = end;
        }
    }
    draw_underlines(cells, xs, top);
    return true;
}

// The line grid and the font size for the paper and the form length.
Geometry measure(double width, double height, int form_lines) {
    Geometry g;
    g.width = width;
    g.height = height;
    const double frame = height - 2 * frame_inset;
    if (form_lines * g.line > frame) g.line = frame / form_lines;
    // DejaVu Sans Mono's ascent and descent (0.928 and 0.236 of an em).
    const double ascent = 0.928, descent = 0.236;
    g.size = g.line / (ascent + descent);
    g.baseline = ascent * g.size;
    g.rule = g.size * 0.06;
    g.rule_drop = g.size * 0.1;
    return g;
}

// ---- Fonts and the end -------------------------------------------------------

std::string utf16_hex(uint32_t cp) {
    char buf[16];
    if (cp < 0x10000) {
        std::snprintf(buf, sizeof buf, "%04X", unsigned(cp));
    } else {
        cp -= 0x10000;
        std::snprintf(buf, sizeof buf, "%04X%04X", unsigned(0xD800 + (cp >> 10)),
                      unsigned(0xDC00 + (cp & 0x3FF)));
    }
    return buf;
}

// The map from the glyphs shown to their characters, so that text can be
// found and copied.
std::string unicode_map(const Face& face) {
    std::string s = "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
                    "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                    "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
                    "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
    std::size_t left = face.unicode.size();
    auto it = face.unicode.begin();
    while (left > 0) {
        const std::size_t n = left < 100 ? left : 100;
        s += std::to_string(n) + " beginbfchar\n";
        for (std::size_t i = 0; i < n; ++i, ++it) {
            char gid[8];
            std::snprintf(gid, sizeof gid, "%04X", unsigned(it->first));
            s += std::string("<") + gid + "><" + utf16_hex(it->second) + ">\n";
        }
        s += "endbfchar\n";
        left -= n;
    }
    return s + "endcmap CMapName currentdict/CMap defineresource pop end end\n";
}

void write_face(const Face& face) {
    const FontFace& f = face.font;
    const auto em = [&](int v) { return std::to_string(int(long(v) * 1000 / f.units)); };
    const std::string name = "/" + f.name;
    object(face.num, "<</Type/Font/Subtype/Type0/BaseFont" + name +
                         "/Encoding/Identity-H/DescendantFonts[" + ref(face.num + 1) +
                         "]/ToUnicode " + ref(face.num + 4) + ">>");
    object(face.num + 1, "<</Type/Font/Subtype/CIDFontType2/BaseFont" + name +
                             "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                             "/FontDescriptor " +
                             ref(face.num + 2) + "/DW " + std::to_string(em_advance(f)) +
                             "/CIDToGIDMap/Identity>>");
    object(face.num + 2, "<</Type/FontDescriptor/FontName" + name + "/Flags " +
                             std::string(f.italic != 0 ? "97" : "33") + "/FontBBox[" +
                             em(f.bbox[0]) + " " + em(f.bbox[1]) + " " + em(f.bbox[2]) + " " +
                             em(f.bbox[3]) + "]/ItalicAngle " + num_text(f.italic) + "/Ascent " +
                             em(f.ascent) + "/Descent " + em(f.descent) + "/CapHeight " +
                             em(f.ascent) + "/StemV 80/FontFile2 " + ref(face.num + 3) + ">>");
    std::vector<uint16_t> used;
    for (const auto& [gid, cp] : face.unicode)
        used.push_back(gid);
    const std::string file = subset_font(f, used);
    stream_object(face.num + 3, file, "/Length1 " + std::to_string(file.size()));
    stream_object(face.num + 4, unicode_map(face));
}

// A text string of the document information: literal when plain ASCII, else
// UTF-16 with its byte order mark.
std::string info_string(const std::string& text) {
    bool ascii = true;
    for (const char c : text)
        ascii = ascii && uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F;
    if (ascii) {
        std::string s = "(";
        for (const char c : text) {
            if (c == '(' || c == ')' || c == '\\') s += '\\';
            s += c;
        }
        return s + ")";
    }
    std::string s = "<FEFF";
    for (std::size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        uint32_t cp = n == 1 ? (b < 0x80 ? uint32_t(b) : 0xFFFDu) : uint32_t(b & (0x7F >> n));
        for (int k = 1; k < n && i + std::size_t(k) < text.size(); ++k)
            cp = cp << 6 | (uint8_t(text[i + std::size_t(k)]) & 0x3F);
        s += utf16_hex(cp);
        i += std::size_t(n);
    }
    return s + ">";
}

// The cross-reference table from the offsets in the temporary file.
void write_xref() {
    const uint64_t start = pdf.offset;
    put("xref\n0 " + std::to_string(pdf.objects + 1) + "\n0000000000 65535 f \n");
    if (pdf.offsets && (std::fflush(pdf.offsets) != 0 || std::fseek(pdf.offsets, 8, SEEK_SET) != 0))
        pdf.failed = true;
    uint64_t chunk[1024];
    uint32_t left = pdf.objects;
    while (left > 0 && !pdf.failed) {
        const std::size_t want = left < 1024 ? left : 1024;
        const std::size_t got = read_offsets(pdf.objects - left + 1, chunk, want);
        for (std::size_t i = got; i < want; ++i)
            chunk[i] = 0; // never written: the file ended early
        for (std::size_t i = 0; i < want; ++i) {
            char entry[24];
            std::snprintf(entry, sizeof entry, "%010llu 00000 %c \n",
                          static_cast<unsigned long long>(chunk[i]), chunk[i] ? 'n' : 'f');
            put(entry, 20);
        }
        left -= uint32_t(want);
    }
    put("trailer\n<</Size " + std::to_string(pdf.objects + 1) + "/Root " + ref(1) + "/Info " +
        ref(2) + ">>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

} // namespace

int pdf_begin(ByteSink sink, int paper, const char* title, int form_lines) {
    pdf = Pdf{};
    pdf.sink = sink;
    pdf.offsets = std::tmpfile(); // none: the offsets stay in memory
    const bool letter = paper == platform::paper_letter;
    const double width = letter ? 8.5 * points_per_inch : 210 / 25.4 * points_per_inch;
    const double height = letter ? 11 * points_per_inch : 297 / 25.4 * points_per_inch;
    pdf.form_lines = form_lines_of(form_lines);
    pdf.g = measure(width, height, pdf.form_lines);
    pdf.title = title ? title : "";
    reserve(); // 1: the catalog
    reserve(); // 2: the document information
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return pdf.failed ? 0 : 1;
}

int pdf_page(const Page& page) {
    pdf.content.clear();
    for (std::size_t i = 0; i < page.lines.size(); ++i)
        if (!draw_line(page.lines[i], frame_inset + double(i) * pdf.g.line)) {
            pdf.failed = true;
            return 0;
        }
    if (pdf.levels.empty()) pdf.levels.emplace_back();
    if (!pdf.levels[0].num) pdf.levels[0].num = reserve();
    const uint32_t num = reserve();
    std::string body = "<</Type/Page/Parent " + ref(pdf.levels[0].num);
    const uint32_t contents = pdf.content.empty() ? 0 : reserve();
    if (contents) body += "/Contents " + ref(contents);
    object(num, body + ">>");
    if (contents) stream_object(contents, pdf.content);
    add_kid(0, num, 1);
    return pdf.failed ? 0 : 1;
}

int pdf_end() {
    if (!pdf.failed) {
        for (std::size_t level = 0; level < pdf.levels.size(); ++level)
            if (pdf.levels[level].num) close_node(level, false);
        for (const Face& face : pdf.faces)
            if (face.ok) write_face(face);
        object(1, "<</Type/Catalog/Pages " + ref(pdf.root) + ">>");
        std::string info = "<<";
        if (!pdf.title.empty()) info += "/Title" + info_string(pdf.title);
        object(2, info + "/Creator(Quorvel)/Producer(qeconv)>>");
        write_xref();
        flush_out();
    }
    const bool ok = !pdf.failed;
    if (pdf.offsets) std::fclose(pdf.offsets);
    pdf = Pdf{};
    release_fonts();
    return ok ? 1 : 0;
}

namespace {

int append_to(void* ctx, const char* data, std::size_t n) {
    static_cast<std::string*>(ctx)->append(data, n);
    return 1;
}

} // namespace

int render_pdf(int paper, const char* title, std::string& out) {
    int ok = pdf_begin({append_to, &out}, paper, title, page_image.form_lines);
    for (const Page& page : page_image.pages)
        if (ok) ok = pdf_page(page);
    return pdf_end() && ok ? 1 : 0;
}

} // namespace print
