// Whole-program runs of the print job: a working directory with a parameter
// file of small pages and the documents of a case, menu item 3 answered
// through the real dialogue, and the print image read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/params.h"
#include "support/files.h"
#include "support/headless.h"

namespace printtest {

namespace fs = std::filesystem;

// The parameters every case prints with unless it says otherwise: margins 5
// and 30, no paragraph indent, tabs at 10 and 20, a form of 12 lines with 4
// text lines, and the user codes [ ] { } ( ) < > for attributes 1 to 4.
inline core::Params small_params() {
    core::Params p{};
    p.left_margin = 5;
    p.para_begin = 126;
    p.right_margin = 30;
    std::memset(p.tabs, 0xFF, sizeof p.tabs);
    p.tabs[0] = 10;
    p.tabs[1] = 20;
    p.form_size = 12;
    p.page_size = 4;
    p.line_spacing = 1;
    const char codes[4][2] = {{'[', ']'}, {'{', '}'}, {'(', ')'}, {'<', '>'}};
    for (int k = 0; k < 4; ++k) {
        std::snprintf(p.user[k].name, sizeof p.user[k].name, "U%d", k + 1);
        std::memset(p.user[k].set_codes, 0xFF, 21);
        std::memset(p.user[k].reset_codes, 0xFF, 21);
        p.user[k].set_codes[0] = uint8_t(codes[k][0]);
        p.user[k].reset_codes[0] = uint8_t(codes[k][1]);
    }
    return p;
}

inline std::string params_bytes(const core::Params& p) {
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

// A fresh working directory with QE.PAR and the given files.
inline fs::path work_dir(const std::string& tag, const core::Params& p,
                         const std::vector<std::pair<std::string, std::string>>& files) {
    std::string tmpl = "/tmp/qe-" + tag + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    const fs::path dir = tmpl;
    test::write_file(dir / "QE.PAR", params_bytes(p));
    for (const auto& f : files)
        test::write_file(dir / f.first, f.second);
    return dir;
}

// The answers of the print dialogue.
struct Answers {
    std::string name;        // document to print ("" prints the text in memory)
    std::string copies = ""; // "" keeps the default 001
    std::string first = "";  // "" keeps 001
    std::string last = "";   // "" keeps 999
    bool pause = false;
    bool display = false;
    std::string image = "OUT.PRN"; // print to disk when not on the display; "" for the printer
};

// A number field: Del at its end clears the default, then the digits.
inline void number(std::vector<test::Step>& s, const std::string& v) {
    if (!v.empty()) {
        s.push_back(test::ext(0x53));
        s.push_back(test::keys(v));
    }
    s.push_back(test::keys("\r"));
}

// The keys from the menu's "3" to the last answer of the dialogue.
inline std::vector<test::Step> dialogue(const Answers& a) {
    std::vector<test::Step> s = {test::keys("3"), test::keys(a.name + "\r")};
    number(s, a.copies);
    number(s, a.first);
    number(s, a.last);
    s.push_back(test::keys(a.pause ? "Y" : "N"));
    s.push_back(test::keys(a.display ? "Y" : "N"));
    if (!a.display) {
        s.push_back(test::keys(a.image.empty() ? "N" : "Y"));
        if (!a.image.empty()) s.push_back(test::keys(a.image + "\r"));
    }
    return s;
}

// Leaves the program from the menu (with Y to a question about the text in
// memory). A Space first takes away the message that ends a print to disk
// (at the menu it only moves the highlight).
inline void leave(std::vector<test::Step>& s) {
    s.push_back(test::gap_ms(300));
    s.push_back(test::keys(" "));
    s.push_back(test::gap_ms(300));
    s.push_back(test::snapshot("menu"));
    s.push_back(test::keys("9"));
    s.push_back(test::gap_ms(100));
    s.push_back(test::keys("Y"));
}

inline std::string golden(const std::string& name) {
    return test::read_file(fs::path(QE_SOURCE_DIR) / "tests/print/golden" / name);
}

// Where two byte strings first differ, with both sides shown around it.
inline std::string first_difference(const std::string& want, const std::string& got) {
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    auto show = [&](const std::string& s) {
        std::string out;
        const std::size_t from = i > 40 ? i - 40 : 0;
        for (std::size_t k = from; k < s.size() && k < i + 40; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02X>", c);
                out += hex;
            } else
                out += char(c);
            if (k + 1 == i) out += "|";
        }
        return out;
    };
    return "first difference at byte " + std::to_string(i) + " (want " +
           std::to_string(want.size()) + " bytes, got " + std::to_string(got.size()) +
           ")\n want: " + show(want) + "\n  got: " + show(got);
}

} // namespace printtest
