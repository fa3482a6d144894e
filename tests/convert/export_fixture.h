// Shared pieces of the document export tests: documents written byte by
// byte, the parameter files they print with, a private folder, and the
// independent readers (pandoc through a flattening filter, poppler).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/params.h"
#include "support/files.h"
#include "support/run.h"

namespace exporttest {

namespace fs = std::filesystem;

// Each character of word preceded by the attribute byte prefix.
inline std::string at(uint8_t prefix, const std::string& word) {
    std::string out;
    for (char c : word) {
        out += char(prefix);
        out += c;
    }
    return out;
}

// Margins 10 and 75, no paragraph indent, tabs at 20 and 30, 66-line forms
// of 54 lines, and the four user attribute names given.
inline core::Params params_named(const char* const names[4]) {
    core::Params p{};
    p.left_margin = 10;
    p.para_begin = 126;
    p.right_margin = 75;
    std::memset(p.tabs, 0xFF, sizeof p.tabs);
    p.tabs[0] = 20;
    p.tabs[1] = 30;
    p.form_size = 66;
    p.page_size = 54;
    p.line_spacing = 1;
    for (int k = 0; k < 4; ++k) {
        std::snprintf(p.user[k].name, sizeof p.user[k].name, "%s", names[k]);
        std::memset(p.user[k].set_codes, 0xFF, 21);
        std::memset(p.user[k].reset_codes, 0xFF, 21);
    }
    return p;
}

inline std::string params_bytes(const core::Params& p) {
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

// A fresh folder, removed with everything in it at the end.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& tag) {
        std::string tmpl = "/tmp/qe-" + tag + "-XXXXXX";
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// What pandoc reads from the file, one line a paragraph, through the
// flattening filter (styles in braces where they change).
inline std::string pandoc_flat(const std::string& file, const std::string& reader,
                               int* status = nullptr) {
    const std::string out =
        test::run_output({"pandoc", "-f", reader, "-t", "plain", "--lua-filter",
                          std::string(QE_SOURCE_DIR) + "/tests/convert/flat.lua", file},
                         nullptr, status);
    return out == "\n" ? "" : out; // no paragraph at all
}

// The words of a PDF as poppler reads them line by line, separated by
// single blanks.
inline std::string pdf_words(const std::string& file) {
    const std::string raw = test::run_output({"pdftotext", "-layout", file, "-"});
    std::string out;
    bool blank = true;
    for (char c : raw) {
        const bool space = c == ' ' || c == '\n' || c == '\f' || c == '\t' || c == '\r';
        if (space) {
            if (!blank) out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

inline int pdf_page_count(const std::string& file) {
    const std::string info = test::run_output({"pdfinfo", file});
    const std::size_t at_pages = info.find("Pages:");
    return at_pages == std::string::npos ? -1 : std::atoi(info.c_str() + at_pages + 6);
}

} // namespace exporttest
