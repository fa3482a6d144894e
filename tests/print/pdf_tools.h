// Reading PDFs back with poppler's tools (pdfinfo, pdftotext, pdffonts,
// pdftoppm), and print streams converted through the program's entry.
#pragma once

#include "convert/convert.h"
#include "core/params.h"
#include "support/files.h"
#include "support/run.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace pdf_test {

// A fresh directory for one test's files; removed by the destructor.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = "/tmp/qe-pdf-XXXXXX";
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// The parameters of the sample parameter file (PCL 5 codes for its four
// user attributes).
inline core::Params sample_params() {
    core::Params p{};
    std::string bytes = test::read_file(std::string(QE_SOURCE_DIR) + "/sample/QE.PAR");
    std::memcpy(&p, bytes.data(), bytes.size() < sizeof p ? bytes.size() : sizeof p);
    return p;
}

inline std::string bytes(const char* s, std::size_t n) {
    return std::string(s, n);
}

// The stream converted with the given options; empty when conversion failed.
inline std::string convert(const std::string& stream, int kind, int form_lines = 0, int paper = 0) {
    print::ConvertOptions opt;
    opt.kind = kind;
    opt.form_lines = form_lines;
    opt.paper = paper;
    std::string out;
    if (!print::convert_stream(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), opt,
                               out))
        return "";
    return out;
}

// The stream as a PDF file in dir.
inline std::string pdf_file(const TempDir& dir, const std::string& stream, int form_lines = 0,
                            int paper = 0) {
    std::string path = dir.file("out.pdf");
    test::write_file(path, convert(stream, print::image_pdf, form_lines, paper));
    return path;
}

// A field of pdfinfo's report ("Pages", "Page size"), empty when missing.
inline std::string pdfinfo_field(const std::string& path, const std::string& field) {
    int status = -1;
    std::istringstream in(test::run_output({"pdfinfo", path}, nullptr, &status));
    if (status != 0) return "";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) {
            std::size_t at = line.find_first_not_of(' ', field.size() + 1);
            return at == std::string::npos ? "" : line.substr(at);
        }
    return "";
}

inline int pdf_pages(const std::string& path) {
    std::string pages = pdfinfo_field(path, "Pages");
    return pages.empty() ? -1 : std::atoi(pages.c_str());
}

// pdftotext -layout of one page (1 = first).
inline std::string page_text(const std::string& path, int page) {
    std::string p = std::to_string(page);
    return test::run_output({"pdftotext", "-layout", "-f", p, "-l", p, path, "-"});
}

// The lines of a text that hold something, blanks around them removed
// (pdftotext drops the page's left margin and the form feed).
inline std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\n');) {
        std::size_t a = line.find_first_not_of(" \f");
        if (a == std::string::npos) continue;
        std::size_t b = line.find_last_not_of(' ');
        out.push_back(line.substr(a, b - a + 1));
    }
    return out;
}

inline std::size_t count_of(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// A page rendered by pdftoppm in grey levels (0 black, 255 white).
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y) const { return uint8_t(pixels[std::size_t(y * width + x)]); }
    // Pixels darker than mid-grey in the rectangle.
    int dark(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1 && y < height; ++y)
            for (int x = x0; x < x1 && x < width; ++x)
                n += at(x, y) < 128;
        return n;
    }
    int dark() const { return dark(0, 0, width, height); }
    // The longest run of dark pixels in one row.
    int longest_row_run() const {
        int best = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0, run = 0; x < width; ++x) {
                run = at(x, y) < 128 ? run + 1 : 0;
                best = run > best ? run : best;
            }
        return best;
    }
};

inline Gray render(const std::string& path, int page, int dpi) {
    std::string p = std::to_string(page);
    std::string pgm =
        test::run_output({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", p, "-l", p, path});
    Gray g;
    std::istringstream in(pgm);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    if (magic != "P5" || maxval != 255) return Gray{};
    g.pixels = pgm.substr(std::size_t(in.tellg()));
    if (g.pixels.size() < std::size_t(g.width) * std::size_t(g.height)) return Gray{};
    return g;
}

} // namespace pdf_test
