#include "convert/pdf_render.h"

#include "convert/page_image.h"
#include "platform/paper.h"
#include "term/cp437.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace print {

namespace {

constexpr const char* font_family = "DejaVu Sans Mono";
constexpr double points_per_inch = 72;
constexpr double grid_line = points_per_inch / 6;
constexpr double script_scale = 0.62;
constexpr double super_rise = 0.36; // of the font size
constexpr double sub_drop = 0.2;

// Where a page's lines and glyphs go, in points.
struct Geometry {
    double width, height;
    double line;      // distance of two lines
    double size;      // font size: ascent and descent fill a line
    double baseline;  // from the top of a line
    double advance;   // advance of a glyph of size 1
    double rule;      // underline thickness
    double rule_drop; // underline below the baseline
};

struct Drawing {
    cairo_t* cr;
    cairo_font_face_t* faces[4]; // regular, bold, oblique, bold oblique
    Geometry g;
};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

double cell_width(const PageCell& c) {
    double w = points_per_inch * 100 / c.pitch;
    return (c.flags & cell_double) ? 2 * w : w;
}

bool drawn(uint8_t ch) {
    return ch != 0 && ch != ' ' && ch != 0xFF;
}

// Cells that share a face, a size and a pitch are drawn in one text run.
bool same_style(const PageCell& a, const PageCell& b) {
    constexpr uint16_t face = cell_bold | cell_italic | cell_super | cell_sub | cell_double;
    return (a.flags & face) == (b.flags & face) && a.pitch == b.pitch;
}

void set_font(Drawing& d, const PageCell& c) {
    int face = ((c.flags & cell_bold) ? 1 : 0) + ((c.flags & cell_italic) ? 2 : 0);
    cairo_set_font_face(d.cr, d.faces[face]);
    // Super- and subscripts are lower, as on a dot matrix printer, but as
    // wide as their cell, so that a word stays one word.
    double scale = (c.flags & (cell_super | cell_sub)) ? script_scale : 1;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, cell_width(c) / d.g.advance, d.g.size * scale);
    cairo_set_font_matrix(d.cr, &m);
}

double glyph_y(const Drawing& d, double top, const PageCell& c) {
    double y = top + d.g.baseline;
    if (c.flags & cell_super) y -= d.g.size * super_rise;
    if (c.flags & cell_sub) y += d.g.size * sub_drop;
    return y;
}

// Draws one run: cells [from, to) of the same style, their characters (or
// the characters struck over them when over is set) at their own places.
void draw_run(Drawing& d, const std::vector<PageCell>& cells, const std::vector<double>& xs,
              std::size_t from, std::size_t to, double top, bool over) {
    std::string utf8;
    std::vector<std::size_t> cell_of; // the cell of each character of utf8
    for (std::size_t i = from; i < to; ++i) {
        uint8_t ch = over ? cells[i].over : cells[i].ch;
        if (!drawn(ch)) continue;
        char buf[4];
        utf8.append(buf, std::size_t(term::cp437_utf8(ch, buf)));
        cell_of.push_back(i);
    }
    if (utf8.empty()) return;
    set_font(d, cells[from]);
    cairo_scaled_font_t* font = cairo_get_scaled_font(d.cr);
    cairo_glyph_t* glyphs = nullptr;
    int glyph_count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int cluster_count = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), int(utf8.size()), &glyphs,
                                         &glyph_count, &clusters, &cluster_count,
                                         &flags) != CAIRO_STATUS_SUCCESS)
        return;
    // Each cluster is one character: its glyphs move to its cell.
    int g = 0;
    for (int k = 0; k < cluster_count && k < int(cell_of.size()); ++k) {
        const PageCell& c = cells[cell_of[std::size_t(k)]];
        double x0 = g < glyph_count ? glyphs[g].x : 0;
        for (int j = 0; j < clusters[k].num_glyphs && g < glyph_count; ++j, ++g) {
            glyphs[g].x = xs[cell_of[std::size_t(k)]] + (glyphs[g].x - x0);
            glyphs[g].y = glyph_y(d, top, c);
        }
    }
    cairo_show_text_glyphs(d.cr, utf8.data(), int(utf8.size()), glyphs, glyph_count, clusters,
                           cluster_count, flags);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
}

void draw_underlines(Drawing& d, const std::vector<PageCell>& cells, const std::vector<double>& xs,
                     double top) {
    double y = top + d.g.baseline + d.g.rule_drop;
    std::size_t i = 0;
    while (i < xs.size()) {
        if (cells[i].ch == 0 || !(cells[i].flags & cell_underline)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < xs.size() && cells[j].ch != 0 && (cells[j].flags & cell_underline))
            ++j;
        double right = xs[j - 1] + cell_width(cells[j - 1]);
        cairo_rectangle(d.cr, xs[i], y, right - xs[i], d.g.rule);
        i = j;
    }
    cairo_fill(d.cr);
}

void draw_line(Drawing& d, const PageLine& line, double top) {
    const std::vector<PageCell>& cells = line.cells;
    // The left edge of each cell that starts on the paper.
    std::vector<double> xs;
    double x = 0;
    for (std::size_t i = 0; i < cells.size() && x < d.g.width; ++i) {
        xs.push_back(x);
        x += cell_width(cells[i]);
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t i = 0;
        while (i < xs.size()) {
            std::size_t j = i + 1;
            while (j < xs.size() && same_style(cells[j], cells[i]))
                ++j;
            draw_run(d, cells, xs, i, j, top, pass == 1);
            i = j;
        }
    }
    draw_underlines(d, cells, xs, top);
}

// The line grid and the font size for the paper and the form length.
Geometry measure(cairo_t* cr, cairo_font_face_t* regular, double width, double height,
                 int form_lines) {
    Geometry g{};
    g.width = width;
    g.height = height;
    g.line = grid_line;
    if (form_lines * g.line > g.height) g.line = g.height / form_lines;
    cairo_set_font_face(cr, regular);
    cairo_set_font_size(cr, 1);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, "M", &te);
    double tall = fe.ascent + fe.descent > 0 ? fe.ascent + fe.descent : 1;
    g.size = g.line / tall;
    g.baseline = fe.ascent * g.size;
    g.advance = te.x_advance > 0 ? te.x_advance : 0.6;
    g.rule = g.size * 0.06;
    g.rule_drop = g.size * 0.1;
    return g;
}

} // namespace

int render_pdf(int paper, const char* title, std::string& out) {
    bool letter = paper == platform::paper_letter;
    double width = letter ? 8.5 * points_per_inch : 210 / 25.4 * points_per_inch;
    double height = letter ? 11 * points_per_inch : 297 / 25.4 * points_per_inch;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append_bytes, &out, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return 0;
    }
    if (title && *title) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Quorvel");
    Drawing d{cairo_create(surface), {}, {}};
    const cairo_font_slant_t slants[4] = {CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_SLANT_NORMAL,
                                          CAIRO_FONT_SLANT_OBLIQUE, CAIRO_FONT_SLANT_OBLIQUE};
    for (int f = 0; f < 4; ++f)
        d.faces[f] = cairo_toy_font_face_create(
            font_family, slants[f], (f & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    d.g = measure(d.cr, d.faces[0], width, height, page_image.form_lines);
    cairo_set_source_rgb(d.cr, 0, 0, 0);
    for (const Page& page : page_image.pages) {
        for (std::size_t i = 0; i < page.lines.size(); ++i)
            draw_line(d, page.lines[i], double(i) * d.g.line);
        cairo_show_page(d.cr);
    }
    cairo_status_t status = cairo_status(d.cr);
    cairo_destroy(d.cr);
    for (cairo_font_face_t* f : d.faces)
        cairo_font_face_destroy(f);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // No cairo object is left: the font caches of cairo and fontconfig go
    // too, so that a PDF now and then keeps nothing for the rest of the run.
    cairo_debug_reset_static_data();
    FcFini();
    return status == CAIRO_STATUS_SUCCESS ? 1 : 0;
}

} // namespace print
